// The viewer's window as a state machine, without a display: a screen file
// written by hand moment by moment and keys pressed go in; the titles and
// pictures the window is given, the requests left in the file and the
// lines said come out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pacerequests.h"
#include "testkit/handwrittenscreen.h"
#include "testkit/tempdir.h"
#include "view/watcher.h"

namespace zoomqt {
namespace {

using enum viewerkey;

constexpr std::int32_t WRITER = 4242;  // the writer's process id in every file
constexpr int BLACK = -1;              // no picture: the window shows black
constexpr int MIXED = -2;              // a picture that is not one flat value

int pictureof(const screensnapshot* screen) {
  if (!screen) return BLACK;
  for (const std::uint8_t p : screen->pixels)
    if (p != screen->pixels.front()) return MIXED;
  return screen->pixels.front();
}

// A window that records what it is given and hands over the keys it was
// told to, as if pressed since the last refresh.
class scriptedwindow final : public screenwindow {
 public:
  struct shown {
    std::string title;
    int picture;
  };
  bool show(const screensnapshot* screen, const std::string& title, bool, std::vector<viewerkey>& keys) override {
    shows.push_back({title, pictureof(screen)});
    keys.insert(keys.end(), next.begin(), next.end());
    next.clear();
    return true;
  }
  std::vector<viewerkey> next;
  std::vector<shown> shows;
};

// The writer's process and the viewer's own run, as the test says.
class toldwriter final : public writerwatch {
 public:
  std::optional<int> ended() override { return endstatus; }
  bool present(const screenreader&, const screensnapshot& s) override { return running.count(s.writerpid) > 0; }
  std::optional<int> endstatus;  // a wait status
  std::set<std::int32_t> running{WRITER};
};

// Everything a turn can see change.
struct world {
  testkit::handwrittenscreen& file;
  toldwriter& writer;
  viewerclock::time_point& now;
};

// One turn: what changes before it, the keys pressed since the last one,
// and what the window is given.
struct turncase {
  std::function<void(world&)> change;
  std::vector<viewerkey> keys;
  std::string title;  // "FILE" stands for the screen file's path
  int picture;
  std::optional<std::uint32_t> request = std::nullopt;  // the file's request word after the turn
};

struct watchcase {
  const char* what;
  bool ownrun;
  bool paced;
  std::vector<turncase> turns;
  // The file's request word once the watcher has left (none: cut short).
  std::optional<std::uint32_t> afterleave;
  std::string out, err;      // all it said, "FILE" for the path
};

std::string withpath(std::string text, const std::string& path) {
  for (std::size_t at; (at = text.find("FILE")) != std::string::npos;) text.replace(at, 4, path);
  return text;
}

std::string readback(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

const auto nothing = [](world&) {};
auto published(std::uint8_t picture) {
  return [=](world& w) {
    if (!std::filesystem::exists(w.file.name()) || std::filesystem::file_size(w.file.name()) == 0)
      w.file.create(WRITER);
    w.file.publish(picture);
  };
}
auto finished(int k, std::uint8_t slot, std::uint8_t live) {
  return [=](world& w) {
    w.file.finishframe(k, slot);
    w.file.publish(live);
  };
}

TEST(Watcher, TitlesPicturesRequestsAndLinesTurnByTurn) {
  const watchcase cases[] = {
      {"the viewer's own run from its empty file to its end", true, true,
       {
           {[](world& w) { w.file.createempty(); }, {}, "zoomqt-view: frame 1 of 44, starting", BLACK},
           {[](world& w) { w.file.create(WRITER); }, {}, "zoomqt-view: frame 1 of 44, starting", 0},
           {published(5), {}, "zoomqt-view: frame 1 of 44, drawing", 5},
           {finished(0, 10, 6), {}, "zoomqt-view: frame 2 of 44, drawing", 6},
           {nothing, {previous}, "zoomqt-view: frame 1 of 44 at its end, drawing", 10},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44 at its end, paused", 10, PACEPAUSE},
           {nothing, {next}, "zoomqt-view: frame 2 of 44, paused", 6},
           {nothing, {pause}, "zoomqt-view: frame 2 of 44, drawing", 6, PACERUN},
           {nothing, {fullspeed}, "zoomqt-view: frame 2 of 44, drawing at full speed", 6, PACEFULLSPEED},
           {[](world& w) {
              w.file.finishframe(1, 11);
              w.file.publish(7, SCREENENDED);
              w.writer.endstatus = 0;
            },
            {}, "zoomqt-view: frame 2 of 44, ended with status 0", 7},
           {nothing, {first}, "zoomqt-view: frame 1 of 44 at its end, ended with status 0", 10},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44 at its end, ended with status 0", 10, PACEFULLSPEED},
       },
       PACEFULLSPEED, "zoomqt-view: zoomqt ended with status 0\n", ""},
      {"the viewer's own run at full speed takes no requests", true, false,
       {
           {published(3), {}, "zoomqt-view: frame 1 of 44, drawing", 3},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44, drawing", 3, PACERUN},
           {nothing, {fullspeed}, "zoomqt-view: frame 1 of 44, drawing", 3, PACERUN},
           {[](world& w) { w.writer.endstatus = 255 << 8; }, {}, "zoomqt-view: frame 1 of 44, ended with status 255",
            3},
       },
       PACERUN, "zoomqt-view: zoomqt ended with status 255\n", ""},
      {"a file that is not there yet, its writer, then its writer killed", false, true,
       {
           {nothing, {}, "zoomqt-view: no frame of 44 yet, waiting for FILE", BLACK},
           {[](world& w) { w.file.createempty(); }, {}, "zoomqt-view: no frame of 44 yet, waiting for FILE", BLACK},
           {published(3), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 3},
           {finished(0, 30, 4), {}, "zoomqt-view: frame 2 of 44, drawing (FILE)", 4},
           {[](world& w) { w.writer.running.clear(); }, {}, "zoomqt-view: frame 2 of 44, writer gone (FILE)", 4},
           {nothing, {pause}, "zoomqt-view: frame 2 of 44, writer gone (FILE)", 4, PACERUN},
           {nothing, {previous}, "zoomqt-view: frame 1 of 44 at its end, writer gone (FILE)", 30},
       },
       PACERUN, "", ""},
      {"a file cut short keeps its last picture and says so once", false, true,
       {
           {published(7), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 7},
           {finished(0, 20, 8), {}, "zoomqt-view: frame 2 of 44, drawing (FILE)", 8},
           {[](world& w) { w.file.cut(1000); }, {}, "zoomqt-view: frame 2 of 44, cut short (FILE)", 8},
           {nothing, {}, "zoomqt-view: frame 2 of 44, cut short (FILE)", 8},
           {nothing, {previous}, "zoomqt-view: frame 1 of 44 at its end, cut short (FILE)", 8},
           {[](world& w) { w.now += std::chrono::seconds(5); }, {}, "zoomqt-view: frame 1 of 44 at its end, cut short (FILE)", 8},
       },
       std::nullopt, "",
       "zoomqt-view: screen file FILE: cut short: the file has 1000 bytes, a screen file has 35573760\n"},
      {"a file cut short in the middle of its pixels", false, true,
       {
           {published(9), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 9},
           {[](world& w) {
              w.file.publish(12);
              w.file.cut(SCREENPIXELOFFSET + SCREENPIXELCOUNT / 2);
            },
            {}, "zoomqt-view: frame 1 of 44, cut short (FILE)", 9},
       },
       std::nullopt, "",
       "zoomqt-view: screen file FILE: cut short: the file has 397312 bytes, a screen file has 35573760\n"},
      {"a pause this viewer asked for is lifted when it leaves", false, true,
       {
           {published(1), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44, paused (FILE)", 1, PACEPAUSE},
       },
       PACERUN, "", ""},
      {"a pause lifted meanwhile by another watcher is left alone", false, true,
       {
           {published(1), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44, paused (FILE)", 1, PACEPAUSE},
           {[](world& w) { w.file.setrequest(PACEFULLSPEED); }, {}, "zoomqt-view: frame 1 of 44, drawing at full speed (FILE)", 1},
       },
       PACEFULLSPEED, "", ""},
      {"a pause another watcher asked for stays", false, true,
       {
           {[](world& w) {
              w.file.create(WRITER);
              w.file.publish(2);
              w.file.setrequest(PACEPAUSE);
            },
            {}, "zoomqt-view: frame 1 of 44, paused (FILE)", 2},
       },
       PACEPAUSE, "", ""},
      {"a resumed pause is not lifted again", false, true,
       {
           {published(1), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44, paused (FILE)", 1, PACEPAUSE},
           {nothing, {pause}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1, PACERUN},
           {[](world& w) { w.file.setrequest(PACEPAUSE); }, {}, "zoomqt-view: frame 1 of 44, paused (FILE)", 1},
       },
       PACEPAUSE, "", ""},
      {"the picture is copied when the writer publishes, and once a second", false, true,
       {
           {published(1), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {[](world& w) { w.file.overwritequietly(2); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {[](world& w) { w.now += std::chrono::milliseconds(900); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)",
            1},
           {[](world& w) { w.now += std::chrono::milliseconds(200); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)",
            2},
           {published(3), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 3},
       },
       PACERUN, "", ""},
      {"a copy taken while the writer publishes is not shown", false, true,
       {
           {published(1), {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {[](world& w) { w.file.startpublishing(2); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {[](world& w) { w.now += std::chrono::seconds(2); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 1},
           {[](world& w) { w.file.donepublishing(2); }, {}, "zoomqt-view: frame 1 of 44, drawing (FILE)", 2},
       },
       PACERUN, "", ""},
      {"a file that is no screen file is refused once and waited on", false, true,
       {
           {[](world& w) { std::ofstream(w.file.name()) << "not a screen"; }, {},
            "zoomqt-view: no frame of 44 yet, waiting for FILE", BLACK},
           {nothing, {}, "zoomqt-view: no frame of 44 yet, waiting for FILE", BLACK},
       },
       PACERUN, "", "zoomqt-view: cannot read screen file FILE: not a zoomqt screen file\n"},
  };
  for (const watchcase& c : cases) {
    SCOPED_TRACE(c.what);
    const testkit::tempdir scratch;
    testkit::handwrittenscreen file(scratch.str() + "/screen");
    toldwriter writer;
    viewerclock::time_point now{};
    world w{file, writer, now};
    scriptedwindow window;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    {
      watcher watching(window, writer,
                       {.path = file.name(), .ownrun = c.ownrun, .paced = c.paced, .out = out, .err = err,
                        .now = [&] { return now; }});
      ASSERT_TRUE(c.turns.front().keys.empty()) << "keys are pressed between turns";
      for (std::size_t t = 0; t < c.turns.size(); ++t) {
        SCOPED_TRACE("turn " + std::to_string(t));
        const turncase& turn = c.turns[t];
        turn.change(w);
        window.next = t + 1 < c.turns.size() ? c.turns[t + 1].keys : std::vector<viewerkey>{};
        ASSERT_TRUE(watching.turn());
        ASSERT_EQ(window.shows.size(), t + 1);
        EXPECT_EQ(window.shows.back().title, withpath(turn.title, file.name()));
        EXPECT_EQ(window.shows.back().picture, turn.picture);
        if (turn.request) {
          EXPECT_EQ(file.request(), *turn.request);
        }
      }
      watching.leave();
      if (c.afterleave) {
        EXPECT_EQ(file.request(), *c.afterleave) << "left behind";
      }
    }
    EXPECT_EQ(readback(out), withpath(c.out, file.name()));
    EXPECT_EQ(readback(err), withpath(c.err, file.name()));
    std::fclose(out);
    std::fclose(err);
  }
}

// A window that asks to close ends the turns.
TEST(Watcher, AWindowClosedEndsTheTurns) {
  class closingwindow final : public screenwindow {
   public:
    bool show(const screensnapshot*, const std::string&, bool, std::vector<viewerkey>&) override { return false; }
  } window;
  toldwriter writer;
  const testkit::tempdir scratch;
  watcher watching(window, writer, {.path = scratch.str() + "/screen"});
  EXPECT_FALSE(watching.turn());
  EXPECT_EQ(watching.seen().phase, runphase::waiting);
}

}  // namespace
}  // namespace zoomqt
