// The output commit between real processes: runs at once in one directory
// leave one run's whole set; a run killed (SIGKILL) at any step of its
// files, each step found as a change to the directory's names, leaves the
// next start of zoomqt-decode or zoomqt-frames the earlier set or the new
// one and nothing else; a recovery beside a live run leaves its files.
// zoomqt-decode's signals remove an export's temporary file. Run as root:
// a run in a user's directory leaves files the user can replace, and
// zoomqt-decode as another user reads a commit cut short as it was left.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "coding/codingstage.h"
#include "testkit/runprogram.h"
#include "testkit/syntheticruns.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;

const std::string framesprogram = ZOOMQT_FRAMES_PROGRAM;
const std::string decodeprogram = ZOOMQT_DECODE_PROGRAM;
const std::vector<std::string> outputs{STREAMFILE, KEYFRAMEFILE, SIZEFILE};

testkit::programsetup quiet() {
  testkit::programsetup setup;
  setup.output = "/dev/null";
  return setup;
}

using runset = std::vector<std::string>;  // the three files' bytes

runset setin(const fs::path& dir) {
  runset set;
  for (const std::string& name : outputs) set.push_back(fs::exists(dir / name) ? testkit::readtext(dir / name) : "-");
  return set;
}

std::vector<std::string> namesin(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The set zoomqt-frames leaves for its first n frames, made once.
const runset& framesof(int n) {
  static std::map<int, runset> made;
  auto [it, fresh] = made.try_emplace(n);
  if (fresh) {
    const testkit::tempdir dir;
    EXPECT_EQ(testkit::runprogram(framesprogram, {std::to_string(n)}, dir.str(), quiet()), 0);
    it->second = setin(dir.path());
  }
  return it->second;
}

void putearlier(const fs::path& dir) {
  for (const std::string& name : outputs) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(("the earlier " + name).c_str(), f);
    std::fclose(f);
  }
}

runset earlierset() {
  runset set;
  for (const std::string& name : outputs) set.push_back("the earlier " + name);
  return set;
}

// Eight short runs at once, of one and of two frames (their sets tell them
// apart), their commits as close together as can be; without the
// directory's lock about one round in twenty ended in a mix, and some runs
// in "No such file or directory".
TEST(CommitProcesses, RunsAtOnceInOneDirectoryLeaveOneRunsWholeSetAndNothingElse) {
  const std::vector<runset> sets{framesof(1), framesof(2)};
  const testkit::tempdir dir;
  for (int round = 0; round < 10; ++round) {
    std::vector<testkit::started> runs;
    for (int i = 0; i < 8; ++i)
      runs.push_back(testkit::startprogram(framesprogram, {std::to_string(1 + i % 2)}, dir.str(), quiet()));
    for (const auto& run : runs) EXPECT_EQ(testkit::waitprogram(run), 0) << "round " << round;
    EXPECT_NE(std::find(sets.begin(), sets.end(), setin(dir.path())), sets.end()) << "round " << round << ": a mix";
    EXPECT_EQ(namesin(dir.path()), outputs) << "round " << round;
  }
}

// Changes to one directory's names, as inotify tells them: a creation, a
// file closed after writing, a rename into or out of it, a removal.
class directorywatch {
 public:
  explicit directorywatch(const fs::path& dir, std::uint32_t changes = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                                                       IN_MOVED_TO | IN_DELETE)
      : fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    inotify_add_watch(fd, dir.c_str(), changes);
  }
  ~directorywatch() { close(fd); }
  directorywatch(const directorywatch&) = delete;
  directorywatch& operator=(const directorywatch&) = delete;
  // Waits for n more changes; false when a second passes without one (the
  // program has ended).
  bool waitfor(int n) {
    while (seen < n) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
      alignas(inotify_event) char buffer[4096];
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
          ++seen;
    }
    return true;
  }

 private:
  int fd;
  int seen = 0;
};

struct killcase {
  int change;   // killed right after the run's change-th change to the directory; 0: after delay
  int delayms;  // for a kill at a moment of the clock
  bool decodenext;  // the next start: zoomqt-decode, else zoomqt-frames itself
};

void PrintTo(const killcase& k, std::ostream* os) {
  *os << (k.change > 0 ? "change " + std::to_string(k.change) : std::to_string(k.delayms) + " ms")
      << (k.decodenext ? ", then zoomqt-decode" : ", then zoomqt-frames");
}

class KilledRun : public ::testing::TestWithParam<killcase> {};

TEST_P(KilledRun, TheNextStartFindsTheEarlierSetOrTheNewOneAndNothingElse) {
  const killcase& k = GetParam();
  const runset fresh = framesof(2);
  const testkit::tempdir dir;
  putearlier(dir.path());
  directorywatch watch(dir.path());
  const testkit::started run = testkit::startprogram(framesprogram, {"2"}, dir.str(), quiet());
  if (k.change > 0) watch.waitfor(k.change);
  else std::this_thread::sleep_for(std::chrono::milliseconds(k.delayms));
  kill(run.pid, SIGKILL);
  testkit::waitprogram(run);
  if (k.decodenext) {
    // It repairs before it reads; what it finds is what is there after.
    testkit::runprogram(decodeprogram, {"--check", "."}, dir.str(), quiet());
    const runset found = setin(dir.path());
    EXPECT_TRUE(found == earlierset() || found == fresh) << "a mix: " << found[0].size() << " " << found[2].size();
  } else {
    EXPECT_EQ(testkit::runprogram(framesprogram, {"2"}, dir.str(), quiet()), 0);
    EXPECT_EQ(setin(dir.path()), fresh);
  }
  EXPECT_EQ(namesin(dir.path()), outputs);
}

std::vector<killcase> killcases() {
  std::vector<killcase> cases;
  // A run changes the names 21 times: its three temporary files made (3)
  // and closed (3), then its commit: three links (3), the journal made and
  // closed (2), three renames out of and into their names (6), the
  // journal's removal (1) and the links' (3).
  for (int change = 1; change <= 21; ++change) cases.push_back({change, 0, change % 4 != 0});
  for (const int ms : {2, 5, 10, 20, 40}) cases.push_back({0, ms, ms != 10});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledRun, ::testing::ValuesIn(killcases()), [](const auto& info) {
  const killcase& k = info.param;
  return (k.change > 0 ? "change" + std::to_string(k.change) : "after" + std::to_string(k.delayms) + "ms") +
         (k.decodenext ? "_decode" : "_frames");
});

// A paced run holds its temporary files for about three seconds: a
// recovery in its directory meanwhile removes only what a killed run left.
TEST(CommitProcesses, ARecoveryBesideALiveRunLeavesItsFiles) {
  const testkit::tempdir dir;
  putearlier(dir.path());
  const std::string dead = std::string(STREAMFILE) + ".part-00000000000000aa";
  std::fclose(std::fopen((dir / dead).c_str(), "wb"));
  testkit::programsetup paced = quiet();
  paced.set = {{"ZOOMQT_PACE", "3"}};
  const testkit::started run = testkit::startprogram(framesprogram, {"3"}, dir.str(), paced);
  std::vector<std::string> live;
  const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (live.size() < 2 && std::chrono::steady_clock::now() < giveup) {
    live.clear();
    for (const std::string& name : namesin(dir.path()))
      if (name.find(".part-") != std::string::npos && name != dead) live.push_back(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(live.size(), 2u) << "the run's stream and size files, and its key frame's once frame 0 is drawn";
  testkit::runprogram(decodeprogram, {"--check", "."}, dir.str(), quiet());
  EXPECT_FALSE(fs::exists(dir / dead)) << "a killed run's temporary file";
  for (const std::string& name : live) EXPECT_TRUE(fs::exists(dir / name)) << name << ", the live run's";
  EXPECT_EQ(testkit::waitprogram(run), 0);
  EXPECT_EQ(setin(dir.path()), framesof(3));
  EXPECT_EQ(namesin(dir.path()), outputs);
}

// ---- zoomqt-decode's signals ---------------------------------------------------

class DecodeSignalled : public ::testing::TestWithParam<int> {};

// The signal is sent the moment the export's temporary file appears; its
// bytes take a few milliseconds to reach the disk. Should the signal come
// after the commit anyway, the export is whole: that try is done again.
TEST_P(DecodeSignalled, RemovesTheExportsTemporaryFileAndEndsByTheSignal) {
  const int signal = GetParam();
  const testkit::tempdir dir;
  writefiles(shiftingrun(), dir.path());
  fs::create_directory(dir / "out");
  const std::vector<std::string> args{"--gif", "out/zoom.gif", "--scale", "2", "."};
  for (int attempt = 0; attempt < 5; ++attempt) {
    directorywatch watch(dir / "out", IN_CREATE);
    const testkit::started p = testkit::startprogram(decodeprogram, args, dir.str(), quiet());
    watch.waitfor(1);
    kill(p.pid, signal);
    EXPECT_EQ(testkit::waitprogram(p), 128 + signal);
    const std::vector<std::string> left = namesin(dir / "out");
    if (left == std::vector<std::string>{"zoom.gif"}) {
      fs::remove(dir / "out" / "zoom.gif");  // came after the commit: whole, and no temporary file beside it
      continue;
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << "the temporary file stays";
    return;
  }
  GTEST_SKIP() << "skipped: the signal never came while the temporary file was there";
}

INSTANTIATE_TEST_SUITE_P(BySignal, DecodeSignalled, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// ---- Other users ------------------------------------------------------------------

constexpr unsigned NOBODY = 65534;

// The same program as the user nobody.
std::vector<std::string> asnobody(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{"--reuid=" + std::to_string(NOBODY), "--regid=" + std::to_string(NOBODY),
                               "--clear-groups", program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

struct stat statof(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Root's run in nobody's directory: each new file is nobody's, with the
// mode of the file it replaces when that was nobody's too, else fopen's;
// a file another user (65533) planted gives nothing. nobody's next run
// then replaces them all.
TEST(CommitProcesses, ARootRunInAUsersDirectoryLeavesFilesTheUserCanReplace) {
  if (geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  if (testkit::runprogram("setpriv", {"--help"}, "/", quiet()) != 0) GTEST_SKIP() << "skipped: needs setpriv";
  const testkit::tempdir scratch;
  const fs::path dir = scratch / "home";
  fs::create_directory(dir);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.c_str(), NOBODY, NOBODY), 0);
  putearlier(dir);
  ASSERT_EQ(chown((dir / STREAMFILE).c_str(), NOBODY, NOBODY), 0);
  ASSERT_EQ(chmod((dir / STREAMFILE).c_str(), 0600), 0);
  ASSERT_EQ(chown((dir / KEYFRAMEFILE).c_str(), NOBODY - 1, NOBODY - 1), 0);
  ASSERT_EQ(chmod((dir / KEYFRAMEFILE).c_str(), 0666), 0);
  fs::remove(dir / SIZEFILE);
  const mode_t mask = umask(022);
  EXPECT_EQ(testkit::runprogram(framesprogram, {"2"}, dir.string(), quiet()), 0);
  umask(mask);
  struct expected {
    const char* name;
    unsigned mode;
  };
  for (const expected& e : {expected{STREAMFILE, 0600}, expected{KEYFRAMEFILE, 0644}, expected{SIZEFILE, 0644}}) {
    const struct stat st = statof(dir / e.name);
    EXPECT_EQ(st.st_uid, NOBODY) << e.name;
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.name;
  }
  EXPECT_EQ(setin(dir), framesof(2));
  EXPECT_EQ(testkit::runprogram("setpriv", asnobody(framesprogram, {"3"}), dir.string(), quiet()), 0);
  EXPECT_EQ(setin(dir), framesof(3));
  EXPECT_EQ(namesin(dir), outputs);
}

// A commit of root's cut short (killed after its first rename, before the
// journal's removal):
// nobody's zoomqt-decode leaves it as it is and reads the earlier set, a
// sound run, saying so; root's repairs it.
TEST(CommitProcesses, ZoomqtDecodeAsAnotherUserReadsACommitCutShortAsItWasLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "skipped: needs root";
  if (testkit::runprogram("setpriv", {"--help"}, "/", quiet()) != 0) GTEST_SKIP() << "skipped: needs setpriv";
  const testkit::tempdir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (int attempt = 0; attempt < 5; ++attempt) {
    writefiles(sparserun(), dir.path());
    for (const std::string& name : outputs) chmod((dir / name).c_str(), 0644);
    directorywatch watch(dir.path());
    const testkit::started run = testkit::startprogram(framesprogram, {"2"}, dir.str(), quiet());
    watch.waitfor(13);  // six for the temporary files, three links, the journal's two, the first rename's two
    kill(run.pid, SIGKILL);
    testkit::waitprogram(run);
    if (!fs::exists(dir / JOURNALFILE)) {
      testkit::runprogram(decodeprogram, {"--check"}, dir.str(), quiet());  // past the journal: try again
      continue;
    }
    const std::vector<std::string> before = namesin(dir.path());
    const testkit::tempdir elsewhere;
    const testkit::programsetup apart = testkit::outputsapart("/dev/null", (elsewhere / "errors").string());
    EXPECT_EQ(testkit::runprogram("setpriv", asnobody(decodeprogram, {"--check", dir.str()}), "/", apart), 0);
    EXPECT_EQ(testkit::readtext(elsewhere / "errors"),
              "zoomqt-decode: " + dir.str() +
                  ": a commit of the run's files there was cut short and is not undone (" + dir.str() + "/" +
                  JOURNALFILE + ": another user's; left for its owner to undo); reading the earlier files where it kept them\n");
    EXPECT_EQ(namesin(dir.path()), before) << "left as it was";
    EXPECT_EQ(testkit::runprogram(decodeprogram, {"--check"}, dir.str(), quiet()), 0) << "root repairs: the earlier run";
    EXPECT_EQ(namesin(dir.path()), outputs);
    return;
  }
  GTEST_SKIP() << "skipped: the kill never came between the journal's writing and its removal";
}

}  // namespace
}  // namespace zoomqt
