// Whole-file writes on real files: what is replaced, what is written in
// place, and what a planted name can no longer do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "files/atomicwrite.h"
#include "testkit/buildlimits.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;
using testkit::readfile;
using testkit::tempdir;
using bytes = std::vector<std::uint8_t>;

// Runs the two writers on real names, mostly inside a tempdir, then checks the contents, the kind
// and mode of the name, and the number of directory entries, which gives away a temporary file
// left behind. Tests that capture standard output swap descriptor 1 and put it back before they
// compare, so their own reports reach the usual place. The bytes here include a 0, which would
// show a write that stops at a terminator.
const bytes picture{'G', 'I', 'F', '8', '9', 'a', 0, 1, 2, 255};

// A failed ASSERT in here only returns from this helper; the calling test carries on without the
// file.
void writetext(const fs::path& p, const std::string& text) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::vector<unsigned char> asfile(const bytes& b) { return {b.begin(), b.end()}; }

// Counts direct children only, without "." and "..": a subdirectory is one entry whatever it
// holds.
long entries(const fs::path& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator{}); }

// lstat looks at the name itself, not at what a link leads to. The result includes the file type
// bits, so callers mask with 07777 for permissions alone; it is 0 if the call fails, as st starts
// zeroed.
unsigned modeof(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

TEST(AtomicWrite, ReplacesARegularFileWholeAndLeavesNothingBeside) {
  tempdir dir;
  // Longer than the 10 bytes of picture, so overwriting without truncation would leave a visible
  // tail.
  writetext(dir / "out.gif", "an earlier export, longer than the new one by far");
  writefileatomically((dir / "out.gif").string(), picture);
  EXPECT_EQ(readfile(dir / "out.gif"), asfile(picture));
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(AtomicWrite, ADirectoryInTheWayIsRefusedAndStays) {
  tempdir dir;
  fs::create_directories(dir / "b.bin" / "inside");
  try {
    writefileatomically((dir / "b.bin").string(), bytes{1});
    ADD_FAILURE() << "no failure reported";
  } catch (const outputerror& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "b.bin").string() + ": Is a directory");
  }
  EXPECT_TRUE(fs::is_directory(dir / "b.bin" / "inside"));
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(AtomicWrite, KeepsThePermissionBitsOfTheFileItReplaces) {
  tempdir dir;
  // One name serves all three modes, so each pass starts from the file the last one left. The
  // execute bits of 0755 would not come from an ordinary create, which asks for 0666.
  for (const unsigned mode : {0600u, 0640u, 0755u}) {
    writetext(dir / "out.png", "earlier");
    fs::permissions(dir / "out.png", static_cast<fs::perms>(mode));
    writefileatomically((dir / "out.png").string(), picture);
    EXPECT_EQ(modeof(dir / "out.png") & 07777, mode);
    EXPECT_EQ(readfile(dir / "out.png"), asfile(picture));
  }
  // A new file gets what fopen would give it.
  const mode_t mask = umask(022);
  // The umask belongs to the whole process, so it is fixed at 022 just for this call and then put
  // back: 0666 without 022 is the 0644 expected below.
  writefileatomically((dir / "new.png").string(), picture);
  umask(mask);
  EXPECT_EQ(modeof(dir / "new.png") & 07777, 0644u);
}

TEST(AtomicWrite, ALinkedNameReplacesTheFileItLeadsTo) {
  tempdir dir;
  fs::create_directory(dir / "elsewhere");
  writetext(dir / "elsewhere" / "real.gif", "earlier");
  // A relative link target counts from the link's own directory, not from the process's current
  // one, so the writer has to resolve it that way to reach the file.
  fs::create_symlink("elsewhere/real.gif", dir / "out.gif");
  writefileatomically((dir / "out.gif").string(), picture);
  EXPECT_TRUE(fs::is_symlink(dir / "out.gif"));
  EXPECT_EQ(readfile(dir / "elsewhere" / "real.gif"), asfile(picture));
  EXPECT_EQ(entries(dir / "elsewhere"), 1);
  // A link to nothing yet: the file appears where it points.
  fs::create_symlink("elsewhere/later.gif", dir / "later.gif");
  writefileatomically((dir / "later.gif").string(), picture);
  EXPECT_EQ(readfile(dir / "elsewhere" / "later.gif"), asfile(picture));
}

// The temporary name of old was the target's name and the process id: a
// link planted there made the export overwrite whatever it pointed to.
TEST(AtomicWrite, APlantedLinkBesideTheTargetRedirectsNothing) {
  tempdir dir;
  writetext(dir / "victim", "not to be touched");
  const std::string target = (dir / "out.gif").string();
  for (const std::string& planted : {target + ".part" + std::to_string(getpid()), target + ".part-"})
    fs::create_symlink(dir / "victim", planted);
  writefileatomically(target, picture);
  EXPECT_EQ(testkit::readtext(dir / "victim"), "not to be touched");
  EXPECT_EQ(readfile(target), asfile(picture));
  EXPECT_TRUE(fs::is_symlink(target + ".part" + std::to_string(getpid())));
  // The victim, the two planted links and out.gif: a further temporary file would make five.
  EXPECT_EQ(entries(dir.path()), 4);
}

// As root a rename would have turned /dev/null into a regular file; as
// another user it would have failed.
TEST(AtomicWrite, ADeviceIsWrittenInPlaceNeverReplaced) {
  // Type and permission bits together, so the comparison after the write catches a replaced device
  // as well as a changed mode.
  const unsigned before = modeof("/dev/null");
  ASSERT_TRUE(S_ISCHR(before));
  writefileatomically("/dev/null", picture);
  EXPECT_EQ(modeof("/dev/null"), before);
}

TEST(AtomicWrite, DevStdoutOnAPipeIsWrittenInPlace) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  int pipeends[2];
  ASSERT_EQ(pipe(pipeends), 0);
  std::vector<unsigned char> received;
  // The reader runs beside the writer and collects until read gives 0, which happens only when no
  // descriptor for the write end is left open.
  std::thread reader([&] {
    unsigned char buffer[256];
    for (ssize_t n; (n = read(pipeends[0], buffer, sizeof buffer)) > 0;) received.insert(received.end(), buffer, buffer + n);
  });
  // Text still in stdio's buffer would otherwise be flushed into the pipe later and be received
  // with the picture.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(pipeends[1], STDOUT_FILENO);
  // Descriptor 1 is now the only write end; this extra one, left open, would keep the reader
  // waiting forever.
  close(pipeends[1]);
  writefileatomically("/dev/stdout", picture);
  dup2(saved, STDOUT_FILENO);  // the pipe's last writer is gone: the reader ends
  close(saved);
  reader.join();
  close(pipeends[0]);
  EXPECT_EQ(received, asfile(picture));
}

TEST(AtomicWrite, AFifoIsWrittenInPlaceForItsReader) {
  if (testkit::NOTHREADS) GTEST_SKIP() << testkit::NOTHREADS;
  tempdir dir;
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<unsigned char> received;
  // Opening a FIFO blocks until the other end is opened too, so reading and writing need two
  // threads. readfile returns when the writer closes its end.
  std::thread reader([&] { received = readfile(fifo); });
  writefileatomically(fifo.string(), picture);
  reader.join();
  EXPECT_EQ(received, asfile(picture));
  EXPECT_TRUE(S_ISFIFO(modeof(fifo)));
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(AtomicWrite, ADashIsStandardOutput) {
  tempdir dir;
  const fs::path captured = dir / "stdout";
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int fd = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  writefileatomically(STANDARDOUTPUT, picture);
  // Must come before descriptor 1 is restored: bytes still buffered in stdout would go to the real
  // output and be absent from the captured file.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(readfile(captured), asfile(picture));
  // The dash must not have been taken as the name of a file in the current directory.
  EXPECT_FALSE(fs::exists(fs::current_path() / "-"));
}

TEST(AtomicWrite, AFileThatCannotBeOpenedForWritingIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  tempdir dir;
  writetext(dir / "kept.png", "read only");
  fs::permissions(dir / "kept.png", fs::perms::owner_read);
  // A rename needs write permission on the directory only, and would succeed here. The refusal
  // therefore has to come from the file's own permissions.
  EXPECT_THROW(writefileatomically((dir / "kept.png").string(), picture), outputerror);
  EXPECT_EQ(testkit::readtext(dir / "kept.png"), "read only");
}

// The temporary file's name is the target's and 22 more characters: where
// that passes the file system's limit it is cut to the target's length.
TEST(AtomicWrite, NamesUpToTheFileSystemsLimitWork) {
  if (testkit::NOLONGNAMES) GTEST_SKIP() << testkit::NOLONGNAMES;
  tempdir dir;
  const long limit = pathconf(dir.str().c_str(), _PC_NAME_MAX);
  if (limit <= 0 || limit > 1024) GTEST_SKIP() << "skipped: this file system gives no name limit";
  const auto n = static_cast<std::size_t>(limit);
  // With a limit of 255 these are 233, 234, 254, 255 and 256. Adding 22 to 233 just fits and
  // adding it to 234 is one too many; 256 is too long for the target itself.
  for (const std::size_t length : {n - 22, n - 21, n - 1, n, n + 1}) {
    const std::string name = std::string(length - 4, 'n') + ".png";
    // The second pass finds the file the first one wrote. For the length past the limit both
    // passes fail, and the directory stays empty.
    for (const bool over : {false, true}) {
      try {
        writefileatomically((dir / name).string(), picture);
        EXPECT_LE(length, n);
        EXPECT_EQ(readfile(dir / name), asfile(picture)) << length;
        EXPECT_EQ(entries(dir.path()), 1) << length << (over ? ", over an earlier file" : "");
      } catch (const outputerror& e) {
        // An outputerror is right only for the name past the limit; for a shorter one this check
        // fails and prints the message.
        EXPECT_GT(length, n) << e.what();
        EXPECT_EQ(std::string(e.what()), (dir / name).string() + ": " + std::strerror(ENAMETOOLONG));
        EXPECT_EQ(entries(dir.path()), 0);
      }
    }
    // Each length starts in an empty directory, since the entry counts above would include the
    // file of the length before. The path is made again under the same name, so tempdir still
    // removes it.
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
  }
}

TEST(FreshName, TakesTheFirstFreeNumberAndNeverReplaces) {
  if (testkit::NOHARDLINKS) GTEST_SKIP() << testkit::NOHARDLINKS;
  tempdir dir;
  const std::string prefix = (dir / "shot-").string();
  writetext(dir / "shot-002.png", "taken");
  // With 002 taken, the first call gets 001 and the second passes over 001 and 002 to 003, so
  // numbering fills gaps and does not continue from the highest number.
  EXPECT_EQ(writeunderfreshname(prefix, ".png", picture), prefix + "001.png");
  EXPECT_EQ(writeunderfreshname(prefix, ".png", picture), prefix + "003.png");
  EXPECT_EQ(testkit::readtext(dir / "shot-002.png"), "taken");
  EXPECT_EQ(readfile(dir / "shot-003.png"), asfile(picture));
  EXPECT_EQ(entries(dir.path()), 3);
}

}  // namespace
}  // namespace zoomqt
