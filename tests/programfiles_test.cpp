// The built program as a process in a directory of its own: over an
// earlier run's files it leaves the reference files, and a file it cannot
// write ends it with status 255 and one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/zoomsequence.h"
#include "testkit/builtprograms.h"
#include "testkit/recordedsums.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

using testkit::tempdir;

using testkit::program;
using testkit::referencesums;

// Over an earlier run's files: ZOOMQT.006 a link into another directory
// (the file it leads to is replaced) and ZOOMQT.005 with modes of its own
// (kept); nothing else is left beside them.
TEST(Program, LeavesTheReferenceFiles) {
  tempdir dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / KEYFRAMEFILE) << "earlier";
  fs::create_symlink(fs::path("elsewhere") / KEYFRAMEFILE, dir / KEYFRAMEFILE);
  std::ofstream(dir / STREAMFILE) << "earlier";
  const fs::perms modes = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir / STREAMFILE, modes);
  const int status = testkit::runprogram(program, {}, dir.str(), testkit::outputsapart("out.txt", "err.txt"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testkit::readtext(dir / "out.txt"), "");
  EXPECT_EQ(testkit::readtext(dir / "err.txt"), "");
  EXPECT_EQ(std::filesystem::file_size(dir / "ZOOMQT.006"), KEYFRAMEBYTES);
  EXPECT_EQ(std::filesystem::file_size(dir / "ZOOMQT.007"), 2u * CODEDFRAMES);
  EXPECT_TRUE(testkit::haverecordedsums(dir.str(), referencesums));
  EXPECT_TRUE(fs::is_symlink(dir / KEYFRAMEFILE));
  EXPECT_EQ(fs::file_size(dir / "elsewhere" / KEYFRAMEFILE), KEYFRAMEBYTES);
  EXPECT_EQ(fs::status(dir / STREAMFILE).permissions(), modes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 6) << "the three files, out.txt, err.txt, elsewhere";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator{}), 1);
}

struct blockedfile {
  const char* name;
  bool devfull;  // else a directory takes the name
  const char* reason;
};

void PrintTo(const blockedfile& b, std::ostream* os) { *os << b.name << (b.devfull ? " on /dev/full" : " a directory"); }

class ProgramCannotWrite : public ::testing::TestWithParam<blockedfile> {};

TEST_P(ProgramCannotWrite, EndsWith255AndSaysWhy) {
  const blockedfile& b = GetParam();
  tempdir dir;
  if (b.devfull)
    std::filesystem::create_symlink("/dev/full", dir / b.name);
  else
    std::filesystem::create_directory(dir / b.name);
  const int status = testkit::runprogram(program, {}, dir.str(), testkit::outputsapart("out.txt", "err.txt"));
  EXPECT_EQ(status, 255);
  EXPECT_EQ(testkit::readtext(dir / "out.txt"), "");
  EXPECT_EQ(testkit::readtext(dir / "err.txt"), "zoomqt: " + std::string(b.name) + ": " + b.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Blocked, ProgramCannotWrite,
                         ::testing::Values(blockedfile{"ZOOMQT.005", true, "No space left on device"},
                                           blockedfile{"ZOOMQT.007", true, "No space left on device"},
                                           blockedfile{"ZOOMQT.005", false, "Is a directory"},
                                           blockedfile{"ZOOMQT.006", false, "Is a directory"},
                                           blockedfile{"ZOOMQT.007", false, "Is a directory"}),
                         [](const auto& info) {
                           return "file" + std::string(info.param.name).substr(7) +
                                  (info.param.devfull ? "_devfull" : "_directory");
                         });

}  // namespace
}  // namespace zoomqt
