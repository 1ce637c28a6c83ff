// zoomqt-view's exports of screen files that are damaged, or whose writer
// was killed in the middle of a publication: each ends with one line and
// status 1, never with a torn copy taken as whole, and never waits for a
// writer that is gone; a writer that is there is waited for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "screenfile/screenfileio.h"
#include "testkit/pngfixtures.h"
#include "testkit/runprogram.h"
#include "view/frameexport.h"

namespace zoomqt {
namespace {

// Generous: a bound on an ending that must come, never a timing.
constexpr std::chrono::seconds ENDS{120};

class ViewerHostileScreen : public testkit::ViewerPng {
 protected:
  // A screen file of two finished frames whose writer has ended, as bytes.
  void SetUp() override {
    ViewerPng::SetUp();
    {
      graphics g;
      ASSERT_TRUE(drawshared(path, g));
      g.store->publisher()->progress(progresspoint::frameend);
    }
    good = testkit::readtext(path);
  }

  void write(const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

  // The viewer with these arguments to its end, within the bound.
  std::optional<int> viewwithin(const std::vector<std::string>& args, std::string* said) {
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, args, dir);
    const auto status = testkit::waitprogramwithin(p, ENDS);
    *said = testkit::readtext(p.output);
    if (!status) return std::nullopt;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
  }

  std::string path = dir + "/screen";
  std::string good;
};

// A writer killed in the middle of a publication leaves the state at
// drawing and the generation odd.
void killedinpublication(std::string& b) {
  b[screenfield::state] = SCREENDRAWING;
  b[screenfield::generation] |= 1;
}

TEST_F(ViewerHostileScreen, EachExportEndsWithOneLineAndNoTornCopyTakenAsWhole) {
  const std::string file = "screen file " + path;
  struct hostile {
    const char* what;
    std::function<void(std::string&)> spoil;
    std::vector<std::string> exports;
    int status;
    std::string says;
  } cases[] = {
      {"writer killed in a publication: the live screen", killedinpublication, {"--png", "now.png"}, 1,
       file + ": its writer ended in the middle of a publication; now.png may be incomplete"},
      {"writer killed in a publication: all 44 frames", killedinpublication, {"--frames", "out"}, 1,
       "the screen file holds 2 of 44 frame-end screens; 2 written"},
      {"writer killed in a publication: a GIF of all 44", killedinpublication, {"--gif", "z.gif"}, 1,
       "the screen file holds 2 of 44 frame-end screens; no GIF written"},
      {"writer killed in a publication: the frames it finished", killedinpublication,
       {"--frames", "out", "--range", "1-2"}, 0, "wrote out/screen-01.png .. out/screen-02.png (2 frames)"},
      {"slot layout", [](std::string& b) { b[screenfield::slotsize + 2] ^= 1; }, {"--frames", "out"}, 1,
       "cannot read " + file + ": damaged: the header's screen layout is not this format's"},
      {"palette out of range", [](std::string& b) { b[screenfield::palette + 3 * 9] = 64; }, {"--png", "now.png"}, 1,
       "cannot read " + file + ": damaged: palette entry 9 has a component above 63"},
      {"slot 2 stamped by another run", [](std::string& b) { b[slotat(1) + screenfield::slotstamp] ^= 2; },
       {"--gif", "z.gif", "--range", "1-2"}, 1, "cannot read the screen of frame 2"},
      {"cut short", [](std::string& b) { b.resize(SCREENSLOTOFFSET); }, {"--frames", "out"}, 1,
       "cannot read " + file + ": cut short: the file has 790528 bytes, a screen file has 35573760"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.spoil(bad);
    write(bad);
    std::vector<std::string> args{"--screen", path};
    args.insert(args.end(), c.exports.begin(), c.exports.end());
    std::string said;
    EXPECT_EQ(viewwithin(args, &said), c.status) << said;
    EXPECT_EQ(said, "zoomqt-view: " + c.says + "\n");
  }
  // The torn copy goes out all the same, as the file holds it.
  expectscreen(dir + "/now.png");
}

// A writer that is there publishes nothing while it is paused, or stopped
// in the middle of a publication: the frames wait for it. Once it is gone,
// the wait ends at once with what the file holds.
TEST_F(ViewerHostileScreen, AWriterThatIsThereIsWaitedForAndOneThatIsGoneIsNot) {
  struct held {
    const char* what;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"paused", [](std::string& b) { b[screenfield::state] = SCREENDRAWING; }},
      {"stopped in a publication", killedinpublication},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.spoil(bad);
    write(bad);
    auto writer = std::make_unique<screenfilehandle>();  // the writer's locks, and nothing written
    bool created = false;
    std::string why;
    ASSERT_TRUE(writer->openwriter(path, &created, &why)) << why;
    const auto p = testkit::startprogram(ZOOMQT_VIEW_PROGRAM, {"--screen", path, "--frames", "out"}, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // time to look at the file, often
    int status = 0;
    EXPECT_EQ(waitpid(p.pid, &status, WNOHANG), 0) << "the viewer stopped waiting for a writer that is there";
    writer.reset();  // the writer ends
    const auto ended = testkit::waitprogramwithin(p, ENDS);
    ASSERT_TRUE(ended) << "still waiting for a writer that is gone";
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 1) << *ended;
    EXPECT_EQ(testkit::readtext(p.output), "zoomqt-view: the screen file holds 2 of 44 frame-end screens; 2 written\n");
  }
}

}  // namespace
}  // namespace zoomqt
