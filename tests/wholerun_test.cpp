// Whole runs of the program as real processes: one on a shared screen, one
// without, side by side, and a second writer started on the first one's
// screen while it draws.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/setupscreen.h"
#include "display/pane.h"
#include "screenfile/screenreader.h"
#include "testkit/runprogram.h"
#include "testkit/tempdir.h"

namespace zoomqt {
namespace {

const char* const OUTPUTS[] = {"ZOOMQT.005", "ZOOMQT.006", "ZOOMQT.007"};

struct wholeruns {
  testkit::tempdir sharedscratch, privatescratch, secondscratch;
  std::string shareddir = sharedscratch.str(), privatedir = privatescratch.str(), seconddir = secondscratch.str();
  std::string screen;
  int sharedstatus = -1, privatestatus = -1, secondstatus = -1;
  std::string secondsaid;
  bool secondstartedwhiledrawing = false;

  wholeruns() {
    screen = shareddir + "/screen";
    const auto first = testkit::startprogram(ZOOMQT_PROGRAM, {}, shareddir, testkit::onscreen(screen));
    const auto plain = testkit::startprogram(ZOOMQT_PROGRAM, {}, privatedir);
    // Once the first run draws, a second one on the same screen. The first
    // is held still meanwhile, so it cannot end before the second tries,
    // however fast it runs.
    screenreader reader;
    std::string why;
    for (int i = 0; i < 6000 && !reader.isopen(); ++i)
      if (!reader.open(screen, &why)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(first.pid, SIGSTOP);
    secondstartedwhiledrawing = reader.isopen() && reader.state() == SCREENDRAWING;
    const auto second = testkit::startprogram(ZOOMQT_PROGRAM, {}, seconddir, testkit::onscreen(screen));
    secondstatus = testkit::waitprogram(second);
    secondsaid = testkit::readtext(second.output);
    kill(first.pid, SIGCONT);
    sharedstatus = testkit::waitprogram(first);
    privatestatus = testkit::waitprogram(plain);
  }
};

void expectsameoutput(const wholeruns& r) {
  EXPECT_EQ(r.sharedstatus, 0);
  EXPECT_EQ(r.privatestatus, 0);
  for (const char* name : OUTPUTS) {
    const std::string shared = testkit::readtext(r.shareddir + "/" + name);
    EXPECT_FALSE(shared.empty()) << name;
    EXPECT_EQ(shared, testkit::readtext(r.privatedir + "/" + name)) << name;
  }
}

void expectsecondrefused(const wholeruns& r) {
  EXPECT_TRUE(r.secondstartedwhiledrawing);
  EXPECT_EQ(r.secondstatus, 255);
  EXPECT_NE(r.secondsaid.find("zoomqt: screen file " + r.screen + ": in use by another program"),
            std::string::npos)
      << r.secondsaid;
  for (const char* name : OUTPUTS) EXPECT_FALSE(std::filesystem::exists(r.seconddir + "/" + name)) << name;
}

// The final screen, checked against what the system's own operations draw:
// the set-up's palette and palette bar, the label of the last frame, and the
// end-of-frame copy and enlargement of the current frame.
void expectfinalscreen(const wholeruns& r) {
  screensnapshot s;
  std::string why;
  ASSERT_EQ(readscreenfile(r.screen, s, &why), screencopy::whole) << why;
  EXPECT_EQ(s.state, SCREENENDED);

  graphics expected;
  setupscreen(expected);
  for (int k = 1; k < 256; ++k) {
    EXPECT_EQ(s.palette[k].red, expected.palette[k].red) << k;
    EXPECT_EQ(s.palette[k].green, expected.palette[k].green) << k;
    EXPECT_EQ(s.palette[k].blue, expected.palette[k].blue) << k;
  }
  auto at = [&](int x, int y) { return s.pixels[std::size_t{SCREENWIDTH} * y + x]; };
  for (int y = 0; y <= 511; ++y)
    for (int x = 1000; x <= 1023; ++x) ASSERT_EQ(at(x, y), getpixel(expected, x, y)) << x << "," << y;

  for (std::int16_t y = 0; y < 10; ++y)
    for (std::int16_t x = 0; x < 30; ++x) putpixel(expected, x, y, 0);
  outtextxy(expected, 0, 0, "44");
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(at(x, y), getpixel(expected, x, y)) << x << "," << y;

  auto pane = [&](int x, int y, std::uint8_t p) { return at(paneoriginx(p) + x, paneoriginy(p) + y); };
  for (int x = 0; x < FRAMESIZE; ++x)
    for (int y = 0; y < FRAMESIZE; ++y) {
      ASSERT_EQ(pane(x, y, PREVIOUSPANE), pane(x, y, CURRENTPANE)) << x << "," << y;
      ASSERT_EQ(pane(x, y, PREDICTIONPANE), pane(x / 2 + 48, y / 2 + 48, CURRENTPANE)) << x << "," << y;
    }
}

// One pair of whole runs serves all three checks.
TEST(WholeRun, SharedScreenChangesNoOutputRefusesASecondWriterAndKeepsTheFinalScreen) {
  const wholeruns r;
  {
    SCOPED_TRACE("output files with and without a shared screen");
    expectsameoutput(r);
  }
  {
    SCOPED_TRACE("second writer on the same screen");
    expectsecondrefused(r);
  }
  {
    SCOPED_TRACE("final screen in the file");
    expectfinalscreen(r);
  }
}

}  // namespace
}  // namespace zoomqt
