// The signals that end a program, as a table: each one sent by the program
// to itself at a chosen moment of writing its files (through the file layer,
// as a real signal that the real signal thread receives), in a child of the
// test. A run's set of three files: before its journal is on the disk the
// temporary files go and the earlier files stay; after, the commit
// finishes and the new files stand; either way the program ends by the
// signal. An export of zoomqt-decode's (SIGPIPE too): its temporary file goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/stopsignals.h"
#include "coding/codingstage.h"
#include "files/atomicwrite.h"
#include "files/outputcommit.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;

enum class moment { write, keep, journal, journalflush, rename, journalremove };

// The system's files, but the program signals itself at one moment and goes
// on once its signal thread has the signal.
class signallingfiles final : public filesystem {
 public:
  signallingfiles(moment when, int signal, pendingoutputs& pending) : when(when), signal(signal), pending(pending) {}
  bool examine(const std::string& name, outputtarget& target) override { return real.examine(name, target); }
  bool resolve(const std::string& name, std::string* path) override { return real.resolve(name, path); }
  std::FILE* create(const std::string& path) override {
    if (path.find(JOURNALFILE) != std::string::npos) at(moment::journal);
    return real.create(path);
  }
  bool setmode(std::FILE* f, unsigned mode) override { return real.setmode(f, mode); }
  bool setowner(std::FILE* f, unsigned owner, unsigned group) override { return real.setowner(f, owner, group); }
  unsigned effectiveuser() override { return real.effectiveuser(); }
  bool ownerof(const std::string& path, unsigned* owner) override { return real.ownerof(path, owner); }
  std::FILE* open(const std::string& name) override { return real.open(name); }
  bool write(std::FILE* f, const void* data, std::size_t size) override {
    at(moment::write);
    return real.write(f, data, size);
  }
  bool flush(std::FILE* f) override {
    if (journalopen) at(moment::journalflush);
    return real.flush(f);
  }
  bool close(std::FILE* f) override { return real.close(f); }
  bool read(const std::string& path, std::vector<unsigned char>& bytes) override { return real.read(path, bytes); }
  bool rename(const std::string& from, const std::string& to) override {
    at(moment::rename);
    return real.rename(from, to);
  }
  bool link(const std::string& from, const std::string& to) override {
    at(moment::keep);
    return real.link(from, to);
  }
  bool placenew(const std::string& from, const std::string& to) override { return real.placenew(from, to); }
  bool remove(const std::string& path) override {
    if (path.find(JOURNALFILE) != std::string::npos) at(moment::journalremove);
    return real.remove(path);
  }
  bool syncdirectory(const std::string& path) override { return real.syncdirectory(path); }
  bool list(const std::string& dir, std::vector<std::string>& names) override { return real.list(dir, names); }
  lockstate lock(const std::string& dir, filetoken* token) override { return real.lock(dir, token); }
  void unlock(filetoken token) override { real.unlock(token); }
  filetoken claim(std::FILE* f) override { return real.claim(f); }
  void unclaim(filetoken token) override { real.unclaim(token); }
  claimstate claimed(const std::string& path) override { return real.claimed(path); }
  bool journalopen = false;

 private:
  void at(moment now) {
    if (now == moment::journal) journalopen = true;
    if (now != when || sent) return;
    sent = true;
    kill(getpid(), signal);
    // Until the signal thread has it; a signal thread that never says so
    // shows in the outcome, not as a test that never ends.
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending.stopping.load() == 0 && std::chrono::steady_clock::now() < giveup) std::this_thread::yield();
  }
  filesystem& real = stdiofilesystem();
  moment when;
  int signal;
  pendingoutputs& pending;
  bool sent = false;
};

std::string textin(const fs::path& p) { return testkit::readtext(p); }

void writetext(const fs::path& p, const std::string& text) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::vector<std::string> namesin(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs work in a child of the test in directory dir; answers the signal
// that ended it, or 0 when it ended some other way.
template <typename Work>
int signalthatended(const fs::path& dir, Work work) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(2);
    work();
    _exit(3);  // the signal did not end it
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

const std::vector<std::string> outputs{STREAMFILE, KEYFRAMEFILE, SIZEFILE};

struct runsignal {
  int signal;
  moment when;
  bool committed;  // the signal came after the decision: the new files stand
};

std::string momentname(moment m) {
  switch (m) {
    case moment::write: return "write";
    case moment::keep: return "keep";
    case moment::journal: return "journal";
    case moment::journalflush: return "journalflush";
    case moment::rename: return "rename";
    case moment::journalremove: return "journalremove";
  }
  return "?";
}

void PrintTo(const runsignal& r, std::ostream* os) { *os << sigabbrev_np(r.signal) << " at " << momentname(r.when); }

class RunSignalled : public ::testing::TestWithParam<runsignal> {};

TEST_P(RunSignalled, EndsByTheSignalWithOneWholeSetAndNoTemporary) {
  const runsignal& r = GetParam();
  const testkit::tempdir dir;
  for (const std::string& name : outputs) writetext(dir / name, "earlier " + name);
  const int ended = signalthatended(dir.path(), [&r] {
    codingstage c;
    signallingfiles files(r.when, r.signal, c.pending);
    c.files = &files;
    const stopsignals stop(c.pending);
    for (outputfile* f : {&c.stream, &c.sizes, &c.keyframe}) {
      f->open(files, f == &c.stream ? STREAMFILE : f == &c.sizes ? SIZEFILE : KEYFRAMEFILE, &c.pending);
      const std::string text = "new " + f->name();
      f->write(text.data(), text.size());
      f->finish();
    }
    outputfile* const set[] = {&c.stream, &c.keyframe, &c.sizes};
    commitoutputs(files, set, &c.pending, JOURNALFILE);
    for (;;) pause();  // the signal thread ends the program
  });
  EXPECT_EQ(ended, r.signal);
  EXPECT_EQ(namesin(dir.path()), outputs) << "no temporary file, second name or journal";
  for (const std::string& name : outputs)
    EXPECT_EQ(textin(dir / name), (r.committed ? "new " : "earlier ") + name) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RunSignalled,
    ::testing::Values(runsignal{SIGINT, moment::write, false}, runsignal{SIGTERM, moment::write, false},
                      runsignal{SIGHUP, moment::write, false}, runsignal{SIGTERM, moment::keep, false},
                      runsignal{SIGTERM, moment::journal, false}, runsignal{SIGINT, moment::journalflush, false},
                      runsignal{SIGTERM, moment::rename, true}, runsignal{SIGHUP, moment::rename, true},
                      runsignal{SIGTERM, moment::journalremove, true}),
    [](const auto& info) { return std::string(sigabbrev_np(info.param.signal)) + "_" + momentname(info.param.when); });

struct exportsignal {
  int signal;
  moment when;
};

void PrintTo(const exportsignal& e, std::ostream* os) { *os << sigabbrev_np(e.signal) << " at " << momentname(e.when); }

class ExportSignalled : public ::testing::TestWithParam<exportsignal> {};

// As zoomqt-decode sets it up: SIGPIPE too, while a temporary file exists.
TEST_P(ExportSignalled, RemovesItsTemporaryFileAndEndsByTheSignal) {
  const exportsignal& e = GetParam();
  const testkit::tempdir dir;
  writetext(dir / "sheet.png", "earlier");
  const int ended = signalthatended(dir.path(), [&e] {
    pendingoutputs pending;
    signallingfiles files(e.when, e.signal, pending);
    const stopsignals stop(pending, true);
    writefileatomically("sheet.png", {1, 2, 3}, &pending, files);
    for (;;) pause();
  });
  EXPECT_EQ(ended, e.signal);
  EXPECT_EQ(namesin(dir.path()), std::vector<std::string>{"sheet.png"});
  EXPECT_EQ(textin(dir / "sheet.png"), e.when == moment::rename ? std::string("\x01\x02\x03") : "earlier");
}

INSTANTIATE_TEST_SUITE_P(Moments, ExportSignalled,
                         ::testing::Values(exportsignal{SIGINT, moment::write}, exportsignal{SIGTERM, moment::write},
                                           exportsignal{SIGHUP, moment::write}, exportsignal{SIGPIPE, moment::write},
                                           exportsignal{SIGPIPE, moment::rename}),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) + "_" + momentname(info.param.when);
                         });

// Outside an export's temporary file SIGPIPE is left as it was: a write to
// a closed pipe ends the program at once.
TEST(ExportSignalled, OutsideATemporaryFileABrokenPipeEndsTheProgramAsBefore) {
  const testkit::tempdir dir;
  const int ended = signalthatended(dir.path(), [] {
    pendingoutputs pending;
    const stopsignals stop(pending, true);
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    close(ends[0]);
    const char byte = 1;
    (void)!::write(ends[1], &byte, 1);
    std::abort();  // not reached: the write raised SIGPIPE
  });
  EXPECT_EQ(ended, SIGPIPE);
}

}  // namespace
}  // namespace zoomqt
