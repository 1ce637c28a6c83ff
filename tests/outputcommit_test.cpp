// The commit of a set of output files under the file layer: a failure
// injected at each of its steps leaves the earlier files byte for byte and
// no temporary file, on a file system with hard links and on one without;
// a program asked to stop backs out before the journal is on the disk and
// finishes after; two programs commit one at a time, and a rollback never
// touches the other's files; a long wait for the lock is said once.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "files/atomicwrite.h"
#include "files/outputcommit.h"
#include "testkit/buildlimits.h"
#include "testkit/memoryfilesystem.h"

namespace zoomqt {
namespace {

using testkit::failpoint;
using testkit::memoryfilesystem;
using call = failpoint::call;

constexpr int COMMITFRAMES = 2;  // every coding point, and a short run

std::vector<unsigned char> earlier(const std::string& name) {
  const std::string text = "the earlier " + name;
  return {text.begin(), text.end()};
}

const std::vector<std::string> outputs{STREAMFILE, KEYFRAMEFILE, SIZEFILE};

// A run in a directory that holds the files of a run before it.
struct rerun {
  explicit rerun(std::optional<failpoint> fail, bool withearlier = true, bool links = true) : files(std::move(fail)) {
    files.links = links;
    files.modes = links;  // the file system without links (vfat) keeps no modes either
    if (withearlier)
      for (const std::string& name : outputs) files.put(name, earlier(name));
    run.coding.files = &files;
    setupscreen(run.screen);
    ::testing::internal::CaptureStderr();
    result = zoomsequence(run, COMMITFRAMES);
    err = ::testing::internal::GetCapturedStderr();
  }
  memoryfilesystem files;
  zoomrun run;
  std::int16_t result = 0;
  std::string err;
};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputCommit, AGoodRunReplacesTheEarlierFilesAndLeavesNothingElse) {
  for (const bool links : {true, false}) {
    const rerun r(std::nullopt, true, links);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.files.names(), sorted(outputs));
    EXPECT_EQ(r.files.contents(KEYFRAMEFILE).size(), KEYFRAMEBYTES);
    EXPECT_EQ(r.files.contents(SIZEFILE).size(), 2u * (COMMITFRAMES - 1));
    EXPECT_NE(r.files.contents(STREAMFILE), earlier(STREAMFILE));
  }
}

struct commitfault {
  const char* file;
  call what;
  long index;
};

void PrintTo(const commitfault& f, std::ostream* os) {
  *os << f.file << " call " << static_cast<int>(f.what) << " #" << f.index;
}

std::string stepname(call c) {
  switch (c) {
    case call::open: return "create";
    case call::write: return "write";
    case call::flush: return "flush";
    case call::close: return "close";
    case call::keep: return "keep";
    case call::rename: return "rename";
    case call::syncdirectory: return "syncdirectory";
    case call::remove: return "remove";
    case call::read: return "read";
  }
  return "?";
}

class RunCommitFails : public ::testing::TestWithParam<commitfault> {};

TEST_P(RunCommitFails, LeavesTheEarlierFilesAndNoTemporary) {
  const commitfault& f = GetParam();
  for (const bool links : {true, false}) {
    for (const bool withearlier : {true, false}) {
      if (!links && !withearlier) continue;  // nothing to keep: the same steps as with links
      const rerun r(failpoint{f.file, f.what, f.index}, withearlier, links);
      const std::string where = std::string(links ? "with" : "without") + " links, " +
                                (withearlier ? "over earlier files" : "over none");
      // A copy of an earlier file is made only where there are no links.
      const bool copying = (f.index == 1 && f.what != call::syncdirectory) || f.what == call::read;
      if ((copying && (links || !withearlier)) || (f.what == call::keep && !withearlier)) {
        EXPECT_EQ(r.result, 0) << where << ": that step is not taken";
        continue;
      }
      EXPECT_EQ(r.result, -1) << where;
      if (!testkit::NOSTDERRCAPTURE) {
        EXPECT_EQ(r.err, "zoomqt: " + std::string(f.file) + ": " + std::strerror(EIO) + "\n") << where;
      }
      EXPECT_EQ(r.files.strayCalls, 0);
      if (!withearlier) {
        EXPECT_EQ(r.files.names(), std::vector<std::string>{}) << where << ": a first run that fails leaves no file";
        continue;
      }
      EXPECT_EQ(r.files.names(), sorted(outputs)) << where;
      for (const std::string& name : outputs) EXPECT_EQ(r.files.contents(name), earlier(name)) << name << ", " << where;
    }
  }
  if (testkit::NOSTDERRCAPTURE) GTEST_SKIP() << testkit::NOSTDERRCAPTURE << " (the line zoomqt prints)";
}

// Every step of the run's files and of their commit (outputcommit.h): the
// files' own steps, keeping each earlier file (a link, or a copy: created,
// read from, flushed and closed as the second of its file's), the
// journal's writing, the directory's flush after the journal (#0) and
// after the renames (#1), each rename, and the removal of the journal.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, RunCommitFails,
    ::testing::Values(commitfault{STREAMFILE, call::open, 0}, commitfault{SIZEFILE, call::open, 0},
                      commitfault{KEYFRAMEFILE, call::open, 0}, commitfault{STREAMFILE, call::write, 0},
                      commitfault{SIZEFILE, call::write, 0}, commitfault{KEYFRAMEFILE, call::write, 0},
                      commitfault{STREAMFILE, call::flush, 0}, commitfault{SIZEFILE, call::flush, 0},
                      commitfault{KEYFRAMEFILE, call::flush, 0}, commitfault{STREAMFILE, call::close, 0},
                      commitfault{SIZEFILE, call::close, 0}, commitfault{KEYFRAMEFILE, call::close, 0},
                      commitfault{STREAMFILE, call::keep, 0}, commitfault{KEYFRAMEFILE, call::keep, 0},
                      commitfault{SIZEFILE, call::keep, 0}, commitfault{SIZEFILE, call::open, 1},
                      commitfault{SIZEFILE, call::read, 0}, commitfault{STREAMFILE, call::flush, 1},
                      commitfault{KEYFRAMEFILE, call::close, 1}, commitfault{JOURNALFILE, call::open, 0},
                      commitfault{JOURNALFILE, call::write, 0}, commitfault{JOURNALFILE, call::flush, 0},
                      commitfault{JOURNALFILE, call::close, 0}, commitfault{STREAMFILE, call::syncdirectory, 0},
                      commitfault{STREAMFILE, call::rename, 0}, commitfault{KEYFRAMEFILE, call::rename, 0},
                      commitfault{SIZEFILE, call::rename, 0}, commitfault{STREAMFILE, call::syncdirectory, 1},
                      commitfault{JOURNALFILE, call::remove, 0}),
    [](const auto& info) {
      return std::string(info.param.file).substr(7) + "_" + stepname(info.param.what) + std::to_string(info.param.index);
    });

// Past the commit point (the journal's removal) nothing fails the commit:
// the new files stand, and a second name that stays is the next start's.
TEST(OutputCommit, NothingAfterTheCommitPointFailsIt) {
  for (const failpoint& after : {failpoint{STREAMFILE, call::syncdirectory, 2},
                                 failpoint{std::string(STREAMFILE) + ".old-", call::remove, 0}}) {
    const rerun r(after);
    EXPECT_EQ(r.result, 0) << after.file;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.files.contents(STREAMFILE), earlier(STREAMFILE));
  }
}

// A name that is a directory is found when its file is opened, before any
// earlier file is touched.
TEST(OutputCommit, ADirectoryInTheWayEndsTheRunBeforeAnythingIsReplaced) {
  for (const std::string& blocked : outputs) {
    memoryfilesystem files;
    for (const std::string& name : outputs)
      if (name != blocked) files.put(name, earlier(name));
    files.directories.insert(blocked);
    zoomrun run;
    run.coding.files = &files;
    setupscreen(run.screen);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(zoomsequence(run, COMMITFRAMES), -1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (!testkit::NOSTDERRCAPTURE) {
      EXPECT_EQ(said, "zoomqt: " + blocked + ": " + std::strerror(EISDIR) + "\n");
    }
    for (const std::string& name : outputs) {
      if (name != blocked) {
        EXPECT_EQ(files.contents(name), earlier(name)) << blocked << " blocked";
      }
    }
    EXPECT_EQ(files.names().size(), 2u) << blocked << " blocked";
  }
  if (testkit::NOSTDERRCAPTURE) GTEST_SKIP() << testkit::NOSTDERRCAPTURE << " (the line zoomqt prints)";
}

// One export: the same steps, the same guarantee.
class ExportFails : public ::testing::TestWithParam<call> {};

TEST_P(ExportFails, LeavesTheEarlierFileAndNoTemporary) {
  memoryfilesystem files(failpoint{"out.gif", GetParam(), 0});
  files.put("out.gif", earlier("out.gif"));
  try {
    writefileatomically("out.gif", {1, 2, 3}, files);
    ADD_FAILURE() << "the failure was not reported";
  } catch (const outputerror& e) {
    EXPECT_EQ(std::string(e.what()), std::string("out.gif: ") + std::strerror(EIO));
  }
  EXPECT_EQ(files.names(), std::vector<std::string>{"out.gif"});
  EXPECT_EQ(files.contents("out.gif"), earlier("out.gif"));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ExportFails,
                         ::testing::Values(call::open, call::write, call::flush, call::close, call::keep, call::rename,
                                           call::syncdirectory),
                         [](const auto& info) { return stepname(info.param); });

TEST(ExportCommit, ReplacesTheEarlierFileWhole) {
  for (const bool links : {true, false}) {
    memoryfilesystem files;
    files.links = links;
    files.put("out.gif", earlier("out.gif"));
    writefileatomically("out.gif", {1, 2, 3}, files);
    EXPECT_EQ(files.names(), std::vector<std::string>{"out.gif"});
    EXPECT_EQ(files.contents("out.gif"), (std::vector<unsigned char>{1, 2, 3}));
  }
}

// ---- Stopping ---------------------------------------------------------------

// The three files of a set written to their temporary files, ready to commit.
struct readyset {
  readyset(memoryfilesystem& fs, const std::string& tag) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      files[i].open(fs, outputs[i].c_str(), &pending);
      const std::string text = tag + " " + outputs[i];
      files[i].write(text.data(), text.size());
      files[i].finish();
    }
  }
  commitresult commit(memoryfilesystem& fs) {
    outputfile* const set[] = {&files[0], &files[1], &files[2]};
    return commitset(fs, set, &pending, JOURNALFILE);
  }
  pendingoutputs pending;
  outputfile files[3];
};

std::vector<unsigned char> textof(const std::string& text) { return {text.begin(), text.end()}; }

struct stopat {
  const char* file;
  call what;
  long index;
  bool committed;  // the signal came after the decision
};

void PrintTo(const stopat& s, std::ostream* os) { *os << s.file << " call " << static_cast<int>(s.what) << " #" << s.index; }

class CommitStopped : public ::testing::TestWithParam<stopat> {};

// The stop is asked for at the moment of one call of the commit, as the
// signal thread would ask it (pendingoutputs::stopping).
TEST_P(CommitStopped, BacksOutBeforeTheDecisionAndFinishesAfterIt) {
  const stopat& s = GetParam();
  memoryfilesystem fs;
  for (const std::string& name : outputs) fs.put(name, earlier(name));
  readyset set(fs, "new");
  failpoint moment{s.file, s.what, s.index};
  moment.first = [&set] { set.pending.stopping = 15; };
  moment.fails = false;
  fs.arm(moment);
  const commitresult result = set.commit(fs);
  EXPECT_EQ(result, s.committed ? commitresult::committed : commitresult::stopped);
  std::vector<std::string> left;
  for (const outputfile& f : set.files)
    if (!f.temporary().empty()) left.push_back(f.temporary());
  for (const std::string& name : outputs)
    EXPECT_EQ(fs.contents(name), s.committed ? textof("new " + name) : earlier(name)) << name;
  if (s.committed) {
    EXPECT_EQ(fs.names(), sorted(outputs));
    EXPECT_EQ(left, std::vector<std::string>{});
  } else {
    // The temporary files wait for the signal thread, which removes them.
    EXPECT_EQ(left.size(), 3u);
    std::vector<std::string> all = outputs;
    all.insert(all.end(), left.begin(), left.end());
    EXPECT_EQ(fs.names(), sorted(all)) << "no journal and no second name";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CommitStopped,
    ::testing::Values(stopat{STREAMFILE, call::keep, 0, false}, stopat{JOURNALFILE, call::open, 0, false},
                      stopat{JOURNALFILE, call::flush, 0, false}, stopat{STREAMFILE, call::syncdirectory, 0, false},
                      stopat{STREAMFILE, call::rename, 0, true}, stopat{SIZEFILE, call::rename, 0, true},
                      stopat{JOURNALFILE, call::remove, 0, true}),
    [](const auto& info) {
      return std::string(info.param.file).substr(7) + "_" + stepname(info.param.what) + std::to_string(info.param.index);
    });

// ---- Two programs -----------------------------------------------------------

// Run B's commit, started on a thread of its own at the moment of one of
// run A's calls; that moment lasts until B waits for A's lock (or, were
// there none, has committed in between).
struct secondcommit {
  secondcommit(memoryfilesystem& fs, readyset& b, failpoint moment) : fs(fs) {
    moment.first = [this, &fs, &b] {
      thread = std::thread([this, &fs, &b] {
        result = b.commit(fs);
        done = true;
      });
      while (fs.busylocks.load() == 0 && !done) std::this_thread::yield();
    };
    fs.arm(std::move(moment));
  }
  ~secondcommit() { join(); }
  void join() {
    if (thread.joinable()) thread.join();
  }
  // B waited for A and its set stands whole, with nothing left beside it.
  void expectafter() {
    join();
    EXPECT_GT(fs.busylocks.load(), 0) << "B waited for A";
    EXPECT_EQ(result, commitresult::committed);
    for (const std::string& name : outputs) EXPECT_EQ(fs.contents(name), textof("B " + name)) << name;
    EXPECT_EQ(fs.names(), sorted(outputs));
  }
  memoryfilesystem& fs;
  std::thread thread;
  commitresult result = commitresult::stopped;
  std::atomic<bool> done{false};
};

// A's last rename fails while B waits: A puts its earlier files back (and
// removes its temporary files) before B commits, never over B's files.
TEST(CommitLock, ARollbackNeverTouchesAnotherRunsCommit) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  memoryfilesystem fs;
  for (const std::string& name : outputs) fs.put(name, earlier(name));
  readyset a(fs, "A"), b(fs, "B");
  secondcommit other(fs, b, failpoint{SIZEFILE, call::rename, 0});
  EXPECT_THROW(a.commit(fs), outputerror);
  other.expectafter();
}

// B starts its commit while A is between its renames: both commits are
// whole, one after the other.
TEST(CommitLock, TwoCommitsAtOnceGoOneAfterTheOther) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  memoryfilesystem fs;
  for (const std::string& name : outputs) fs.put(name, earlier(name));
  readyset a(fs, "A"), b(fs, "B");
  failpoint between{KEYFRAMEFILE, call::rename, 0};
  between.fails = false;
  secondcommit other(fs, b, between);
  try {
    EXPECT_EQ(a.commit(fs), commitresult::committed);
  } catch (const outputerror& e) {
    ADD_FAILURE() << "A failed: " << e.what();
  }
  other.expectafter();
}

TEST(CommitLock, AWaitIsSaidOnceWhenItLastsAndNotOtherwise) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  memoryfilesystem fs;
  readyset set(fs, "new");
  std::vector<std::string> told;
  set.pending.waiting = [&told](const std::string& dir) { told.push_back(dir); };
  EXPECT_EQ(set.commit(fs), commitresult::committed);
  EXPECT_EQ(told, std::vector<std::string>{}) << "no one else held the lock";

  readyset later(fs, "later");
  later.pending.waitnotice = std::chrono::milliseconds{0};
  later.pending.waiting = [&](const std::string& dir) { told.push_back(dir); };
  const filetoken another = fs.holdlock();
  const int before = fs.busylocks.load();
  std::atomic<bool> done{false};
  std::thread committing([&] {
    EXPECT_EQ(later.commit(fs), commitresult::committed);
    done = true;
  });
  // After its first try the wait has lasted its notice: said before the second.
  while (fs.busylocks.load() < before + 3 && !done) std::this_thread::yield();
  EXPECT_FALSE(done) << "it did not wait for the lock";
  EXPECT_EQ(fs.contents(STREAMFILE), textof("new " + std::string(STREAMFILE))) << "nothing changes while it waits";
  fs.unlock(another);
  committing.join();
  EXPECT_EQ(told, std::vector<std::string>{"."});
  EXPECT_EQ(fs.contents(STREAMFILE), textof("later " + std::string(STREAMFILE)));
}

// ---- What a new file keeps -----------------------------------------------------

struct inheritance {
  const char* name;
  unsigned user, owner, directoryowner, mode;
  bool replaced;
  keptattributes kept;
};

void PrintTo(const inheritance& i, std::ostream* os) { *os << i.name; }

class NewFile : public ::testing::TestWithParam<inheritance> {};

TEST_P(NewFile, KeepsAModeOrOwnerOnlyFromAFileOfTheUserOrTheDirectorysOwner) {
  const inheritance& i = GetParam();
  outputtarget t;
  t.what = i.replaced ? outputtarget::kind::regular : outputtarget::kind::absent;
  t.mode = i.mode;
  t.owner = i.owner;
  t.group = i.owner + 5;
  t.directoryowner = i.directoryowner;
  t.directorygroup = i.directoryowner + 7;
  const keptattributes k = attributesfor(t, i.user);
  EXPECT_EQ(k.mode, i.kept.mode);
  if (k.mode) {
    EXPECT_EQ(k.modebits, i.kept.modebits);
  }
  EXPECT_EQ(k.owner, i.kept.owner);
  if (k.owner) {
    EXPECT_EQ(k.uid, i.kept.uid);
    EXPECT_EQ(k.gid, i.kept.gid);
  }
  // The same through a whole export on a file system that keeps them, and
  // one that keeps none, where the file goes without and nothing fails.
  for (const bool modes : {true, false}) {
    memoryfilesystem fs;
    fs.user = i.user;
    fs.directoryowner = i.directoryowner;
    fs.directorygroup = i.directoryowner + 7;
    fs.modes = modes;
    if (i.replaced) fs.put("out.png", earlier("out.png"), i.owner, i.mode);
    writefileatomically("out.png", {1, 2}, fs);
    const auto a = fs.attributesof("out.png");
    EXPECT_EQ(a.mode, modes && i.kept.mode ? i.kept.modebits : 0644u) << (modes ? "modes" : "no modes");
    EXPECT_EQ(a.owner, modes && i.kept.owner ? i.kept.uid : i.user) << (modes ? "modes" : "no modes");
  }
}

// User 1000 owns the directory; 1001 is another user; 0 is root. fopen's
// mode here is 0644 (a umask of 022).
INSTANTIATE_TEST_SUITE_P(
    Owners, NewFile,
    ::testing::Values(inheritance{"own_file", 1000, 1000, 1000, 0600, true, {true, 0600, false, 0, 0}},
                      inheritance{"planted_0666", 1000, 1001, 1000, 0666, true, {false, 0, false, 0, 0}},
                      inheritance{"own_file_elsewhere", 1001, 1001, 1000, 0640, true, {true, 0640, false, 0, 0}},
                      inheritance{"new_file", 1000, 0, 1000, 0, false, {false, 0, false, 0, 0}},
                      inheritance{"root_over_owners", 0, 1000, 1000, 0600, true, {true, 0600, true, 1000, 1005}},
                      inheritance{"root_over_planted", 0, 1001, 1000, 0666, true, {false, 0, true, 1000, 1007}},
                      inheritance{"root_new_file", 0, 0, 1000, 0, false, {false, 0, true, 1000, 1007}},
                      inheritance{"root_at_home", 0, 0, 0, 0600, true, {true, 0600, true, 0, 5}},
                      inheritance{"root_new_at_home", 0, 0, 0, 0, false, {false, 0, false, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Long names -----------------------------------------------------------------

// The temporary name is the target's and 22 more characters: cut, where
// that would pass the file system's 255, to the target's own length.
TEST(OutputCommit, NamesUpToTheFileSystemsLimitWork) {
  for (const std::size_t length : {200u, 233u, 234u, 240u, 254u, 255u, 256u}) {
    for (const bool over : {false, true}) {
      memoryfilesystem fs;
      const std::string name = std::string(length - 4, 'n') + ".gif";
      if (over && length <= 255) fs.put(name, earlier("it"));
      try {
        writefileatomically(name, {7, 8, 9}, fs);
        EXPECT_LE(length, 255u);
        EXPECT_EQ(fs.names(), std::vector<std::string>{name}) << length;
        EXPECT_EQ(fs.contents(name), (std::vector<unsigned char>{7, 8, 9})) << length;
      } catch (const outputerror& e) {
        EXPECT_GT(length, 255u) << e.what();
        EXPECT_EQ(std::string(e.what()), name + ": " + std::strerror(ENAMETOOLONG));
        EXPECT_EQ(fs.names(), std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
}  // namespace zoomqt
