// The program's output files as another program sees them: an earlier run's
// files survive a run that fails or is interrupted. (Program.LeavesTheReferenceFiles
// follows a linked name and keeps a file's permission bits.)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "coding/codingstage.h"
#include "testkit/builtprograms.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;
using testkit::readtext;

using testkit::program;
// Its long run gives the interrupt test time to see a temporary file and send a signal before the
// run ends.
const std::string slowprogram = ZOOMQT_REFERENCE_PROGRAM;  // the literal renderer: seconds to run
const std::vector<std::string> outputs{STREAMFILE, KEYFRAMEFILE, SIZEFILE};
constexpr const char* OUTPUT = ".program-output";  // startprogram's stdout and stderr

// The text holds the file's own name, so contents that ended up under another output's name would
// fail the comparison too.
std::string earlier(const std::string& name) { return "the earlier " + name + "\n"; }

// A failed ASSERT_NE returns from this helper only; the calling test records the failure and goes
// on.
void writetext(const fs::path& p, const std::string& text) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void putearlier(const std::string& dir) {
  for (const std::string& name : outputs) writetext(fs::path(dir) / name, earlier(name));
}

// Directory iteration has no set order, so the names are sorted, and a list compared with them
// must be in sorted order too. OUTPUT is left out because it comes from the test's own capture,
// not from the program.
std::vector<std::string> namesin(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename() != OUTPUT) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void expectearlier(const std::string& dir) {
  for (const std::string& name : outputs) EXPECT_EQ(readtext(fs::path(dir) / name), earlier(name)) << name;
}

bool anytemporary(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
  return false;
}

TEST(OutputFiles, AnEarlierRunSurvivesASizeFileThatCannotBeReplaced) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  putearlier(dir);
  // putearlier left a regular file under this name, and create_directory would throw on it.
  fs::remove(fs::path(dir) / SIZEFILE);
  fs::create_directory(fs::path(dir) / SIZEFILE);
  const auto p = testkit::startprogram(program, {}, dir);
  EXPECT_EQ(testkit::waitprogram(p), 255);
  EXPECT_EQ(readtext(p.output), "zoomqt: ZOOMQT.007: Is a directory\n");
  // expectearlier would not do here, as it also reads SIZEFILE, now a directory.
  for (const char* name : {STREAMFILE, KEYFRAMEFILE}) EXPECT_EQ(readtext(fs::path(dir) / name), earlier(name));
  EXPECT_EQ(namesin(dir), (std::vector<std::string>{STREAMFILE, KEYFRAMEFILE, SIZEFILE}));
}

class Interrupted : public ::testing::TestWithParam<int> {};

TEST_P(Interrupted, LeavesTheEarlierFilesAndNoTemporary) {
  const int signal = GetParam();
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  putearlier(dir);
  const auto p = testkit::startprogram(slowprogram, {}, dir);
  const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls until a name with ".part-" shows that the run has begun writing, so the signal lands in
  // the middle of its work. The limit keeps a run that makes no such file from hanging the test.
  while (!anytemporary(dir) && std::chrono::steady_clock::now() < giveup)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(anytemporary(dir)) << "the run never started its files";
  kill(p.pid, signal);
  // SIGINT is 2, so 130 is expected; SIGTERM, 15, gives 143 and SIGHUP, 1, gives 129.
  EXPECT_EQ(testkit::waitprogram(p), 128 + signal);
  EXPECT_EQ(readtext(p.output), "");
  expectearlier(dir);
  EXPECT_EQ(namesin(dir), (std::vector<std::string>{STREAMFILE, KEYFRAMEFILE, SIZEFILE}));
}

// sigabbrev_np drops the "SIG" prefix, so the cases end in INT, TERM and HUP instead of an index.
INSTANTIATE_TEST_SUITE_P(BySignal, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace zoomqt
