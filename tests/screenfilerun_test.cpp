// Whole runs of the built program on a screen file: the run's files never
// depend on the screen file, whether it is cut short under the running
// program or cannot be taken at set-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/programrun.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"
#include "screenfile/screenreader.h"
#include "testkit/builtprograms.h"
#include "testkit/recordedsums.h"
#include "testkit/memoryfilesystem.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

namespace fs = std::filesystem;

const char* const OUTPUTS[] = {"ZOOMQT.005", "ZOOMQT.006", "ZOOMQT.007"};
using testkit::referencesums;

bool recordedsums(const std::string& dir) { return testkit::haverecordedsums(dir, referencesums); }

// The real program with its screen file cut to nothing under it while it
// draws: the run ends well with the recorded files and one line said, and a
// reader of the file learns it was cut short, without any signal.
TEST(ScreenFileRun, CutShortUnderTheWriterTheRunGoesOnAndSaysSoOnce) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  const std::string screen = dir + "/screen";
  const auto p = testkit::startprogram(ZOOMQT_PROGRAM, {}, dir, testkit::onscreen(screen));
  screenreader reader;
  std::string why;
  for (int i = 0; i < 20000 && !reader.isopen(); ++i)
    if (!reader.open(screen, &why)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_TRUE(reader.isopen()) << why;
  kill(p.pid, SIGSTOP);
  const int framesbefore = reader.finishedframes();
  screensnapshot s;
  reader.snapshot(s);
  fs::resize_file(screen, 0);
  kill(p.pid, SIGCONT);
  const int status = testkit::waitprogram(p);

  EXPECT_LT(framesbefore, FRAMECOUNT) << "the file was cut while the run still drew";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(recordedsums(dir));
  EXPECT_EQ(testkit::readtext(p.output),
            "zoomqt: screen file " + screen + " was cut short; the run goes on without it\n");
  EXPECT_FALSE(reader.snapshot(s));
  EXPECT_TRUE(reader.failure().rfind("cut short", 0) == 0) << reader.failure();
}

// Set-up refuses a screen file it must not take: status 255, one line,
// before any output file, and the file (or the earlier run's files) left
// exactly as they were.
TEST(ScreenFileRun, SetUpRefusesAFileItMustNotTakeAndWritesNothing) {
  const testkit::tempdir scratch;
  const std::string dir = scratch.str();
  const auto first = testkit::startprogram(ZOOMQT_PROGRAM, {}, dir);
  ASSERT_EQ(testkit::waitprogram(first), 0);
  ASSERT_TRUE(recordedsums(dir));
  std::string document(2 << 20, '\0');
  for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<char>(i * 2654435761u >> 13);
  std::ofstream(dir + "/doc.bin", std::ios::binary) << document;
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);

  struct refusal {
    std::string screen;
    std::string says;
  };
  auto expectrefused = [&](const refusal& c) {
    const auto p = testkit::startprogram(ZOOMQT_PROGRAM, {}, dir, testkit::onscreen(c.screen));
    EXPECT_EQ(testkit::waitprogram(p), 255) << c.screen;
    EXPECT_EQ(testkit::readtext(p.output), c.says + "\n") << c.screen;
  };
  const refusal outputs[] = {
      {"ZOOMQT.005", "zoomqt: screen file ZOOMQT.005: is one of the run's output files"},
      {dir + "/ZOOMQT.007", "zoomqt: screen file " + dir + "/ZOOMQT.007: is one of the run's output files"},
  };
  for (const auto& c : outputs) {
    expectrefused(c);
    EXPECT_TRUE(recordedsums(dir)) << c.screen << ": the earlier run's files stay";
  }
  for (const char* name : OUTPUTS) fs::remove(dir + "/" + name);
  const refusal others[] = {
      {"doc.bin", "zoomqt: screen file doc.bin: not a zoomqt screen file (left as it was)"},
      {"fifo", "zoomqt: screen file fifo: not a regular file"},
      {"ZOOMQT.006", "zoomqt: screen file ZOOMQT.006: is one of the run's output files"},
  };
  for (const auto& c : others) {
    expectrefused(c);
    for (const char* name : OUTPUTS) EXPECT_FALSE(fs::exists(dir + "/" + name)) << c.screen << ": " << name;
  }
  EXPECT_EQ(testkit::readtext(dir + "/doc.bin"), document) << "left byte for byte";
  EXPECT_TRUE(fs::is_fifo(dir + "/fifo"));
}

}  // namespace
}  // namespace zoomqt
