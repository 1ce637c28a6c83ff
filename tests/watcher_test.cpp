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
#include "testkit/pngread.h"
#include "testkit/tempdir.h"
#include "view/watcher.h"

namespace zoomqt {
namespace {

using enum viewerkey;

// Goes into the files these tests create and into toldwriter's default set of running processes,
// so a file's writer counts as alive until a turn clears that set.
constexpr std::int32_t WRITER = 4242;  // the writer's process id in every file
// Both markers are negative so that they can't collide with a pixel value, which is 0 to 255. A
// window given a screen full of 0 therefore differs from one given no screen, as in the first
// case, where an empty file gives BLACK and a freshly created one gives 0.
constexpr int BLACK = -1;              // no picture: the window shows black
constexpr int MIXED = -2;              // a picture that is not one flat value

// Reduces a screen to one number the tables can state: the value that fills it, or one of the two
// markers. Comparing each pixel with the first also catches a torn copy, since a screen half 9 and
// half 12 comes out as MIXED and matches no expected picture.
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
  // The view holds the screen only as a pointer, so its picture is worked out during the call.
  // Reading the pixels later could give whatever the screen holds by then.
  struct shown {
    windowview view;
    int picture;
  };
  // Keys are added after the view has been recorded, so they can't affect the picture of this
  // call; the watcher acts on them in its following turn. Clearing next makes sure that each key
  // is delivered once.
  bool show(const windowview& view, std::vector<keypress>& keys) override {
    shows.push_back({view, pictureof(view.screen)});
    keys.insert(keys.end(), next.begin(), next.end());
    next.clear();
    return true;
  }
  std::vector<keypress> next;
  std::vector<shown> shows;
};

// The writer's process and the viewer's own run, as the test says.
class toldwriter final : public writerwatch {
 public:
  // An empty value means the run is still going. The value is an encoded wait status, not an exit
  // code, so a test that wants exit status 255 stores 255 << 8.
  std::optional<int> ended() override { return endstatus; }
  // Looks up the process id found in the snapshot itself, so a test makes the writer disappear by
  // emptying running without touching the file.
  bool present(const screenreader&, const screensnapshot& s) override { return running.count(s.writerpid) > 0; }
  std::optional<int> endstatus;  // a wait status
  std::set<std::int32_t> running{WRITER};
};

// Everything a turn can see change.
struct world {
  // References to the locals of watchturnbyturn, so a change made by a turn reaches the very file,
  // writer and clock the watcher is using.
  testkit::handwrittenscreen& file;
  toldwriter& writer;
  viewerclock::time_point& now;
};

// One turn: what changes before it, the keys pressed since the last one,
// and what the window is given.
struct turncase {
  // Runs just before the watcher's turn. The keys of the same entry were already handed over at
  // the end of the turn before, so the watcher meets both together.
  std::function<void(world&)> change;
  std::vector<keypress> keys;
  std::string title;  // "FILE" stands for the screen file's path
  int picture;
  // Left empty, the request word is not checked in that turn; the bare {} in the longer table
  // entries means this.
  std::optional<std::uint32_t> request = std::nullopt;  // the file's request word after the turn
  // What else the window is told: full screen, the legend, the corner's
  // status, whether it is to refresh without waiting; and whether the turn
  // leaves the window open at all.
  bool full = false, labels = false;
  // Unlike request and live, the corner, full screen and legend are compared in each turn that
  // stays open. An entry that leaves them out thus demands a windowed view with no legend and an
  // empty corner.
  std::string corner = "";
  std::optional<bool> live = std::nullopt;
  // When false, the title and picture of the entry are mere fillers: the driver stops before
  // comparing them.
  bool open = true;
};

// One scenario with its own file, window and clock. Turns build on each other, so inserting or
// removing one changes what the later ones start from.
struct watchcase {
  const char* what;
  // True for a run the viewer started itself: its end comes from toldwriter::ended and is reported
  // on out, and the titles leave out the file's path. Otherwise the titles carry the path and a
  // vanished writer shows as "writer gone".
  bool ownrun;
  // When false, Space and Enter must leave the request word at PACERUN and the title unchanged
  // while the run is going.
  bool paced;
  std::vector<turncase> turns;
  // The file's request word once the watcher has left (none: cut short).
  std::optional<std::uint32_t> afterleave;
  // Compared in full, not searched, so a message said twice fails the case. That is how the cut
  // short and refused files prove that their complaint comes only once over several turns.
  std::string out, err;  // all it said, "FILE" for the path, "DIR" for the screenshots' directory
  // First the frame to start at, counted from 0, then the pace. {2, DEFAULTPACE} waits for the
  // frame that the titles call frame 3.
  viewerchoices choices = {};
  // Left empty, the screenshot directory must still be empty at the end.
  std::optional<int> saved = std::nullopt;  // the picture DIR/zoomqt-screen-001.png holds
};

// Each search starts again at the front of the text, so the path must not contain "FILE" nor the
// directory "DIR"; otherwise a replacement would be found and replaced again without end.
std::string withpaths(std::string text, const std::string& path, const std::string& dir) {
  for (std::size_t at; (at = text.find("FILE")) != std::string::npos;) text.replace(at, 4, path);
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

// Rewinding is needed because the stream stands at its end after the watcher's writing. The
// character is kept as an int so that EOF stays distinct from a byte of value 255.
std::string readback(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

const auto nothing = [](world&) {};
// The value is captured by copy because the returned function runs long after this call is over.
auto published(std::uint8_t picture) {
  return [=](world& w) {
    // Existence is tested first because file_size throws for a missing file. Only a missing or
    // empty file is created, so a later published() in the same case keeps the frames finished so
    // far.
    if (!std::filesystem::exists(w.file.name()) || std::filesystem::file_size(w.file.name()) == 0)
      w.file.create(WRITER);
    w.file.publish(picture);
  };
}
// Frame k counts from 0 and the titles from 1: finished(0, 10, 6) ends frame 1 with a screen of 10
// and puts 6 on the live screen, which the title then calls frame 2.
auto finished(int k, std::uint8_t slot, std::uint8_t live) {
  return [=](world& w) {
    w.file.finishframe(k, slot);
    w.file.publish(live);
  };
}

// Drives a watcher through the case's turns, checking each.
void watchturnbyturn(const watchcase& c) {
  // Names the case in each failure below. The fatal assertions need a function returning void and
  // leave only this function, so the cases after a failed one still run.
  SCOPED_TRACE(c.what);
  const testkit::tempdir scratch;
  const std::string shots = scratch.str() + "/shots";
  std::filesystem::create_directory(shots);
  testkit::handwrittenscreen file(scratch.str() + "/screen");
  toldwriter writer;
  // Time moves only when a turn moves it, which makes the once-a-second and replay cases exact and
  // free of waiting.
  viewerclock::time_point now{};
  world w{file, writer, now};
  scriptedwindow window;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  {
    // Lives in a block of its own so that it is gone before out and err are read back and closed.
    // The clock is passed as a function reading now by reference; a copied time would never
    // advance.
    watcher watching(window, writer,
                     {.path = file.name(), .ownrun = c.ownrun, .paced = c.paced, .choices = c.choices,
                      .screenshots = shots, .out = out, .err = err, .now = [&] { return now; }});
    // Keys reach the watcher through the window's show, and nothing has been shown before the
    // first turn, so keys listed there would be silently lost.
    ASSERT_TRUE(c.turns.front().keys.empty()) << "keys are pressed between turns";
    for (std::size_t t = 0; t < c.turns.size(); ++t) {
      SCOPED_TRACE("turn " + std::to_string(t));
      const turncase& turn = c.turns[t];
      turn.change(w);
      // Loads the keys of the next entry, because show hands them over during this turn and they
      // take effect in the one after. The last turn loads none.
      window.next = t + 1 < c.turns.size() ? c.turns[t + 1].keys : std::vector<keypress>{};
      ASSERT_EQ(watching.turn(), turn.open);
      if (!turn.open) {
        // Turns 0 to t - 1 showed one view each, so t views in all means that the closing turn
        // added none.
        EXPECT_EQ(window.shows.size(), t) << "nothing shown once closed";
        break;
      }
      // Requires exactly one view per open turn; without this check, back() below could be the
      // view of an earlier turn.
      ASSERT_EQ(window.shows.size(), t + 1);
      const windowview& shown = window.shows.back().view;
      EXPECT_EQ(shown.title, withpaths(turn.title, file.name(), shots));
      EXPECT_EQ(window.shows.back().picture, turn.picture);
      EXPECT_EQ(shown.fullscreen, turn.full);
      EXPECT_EQ(shown.legend, turn.labels);
      EXPECT_EQ(shown.corner, turn.corner);
      if (turn.live) {
        EXPECT_EQ(shown.live, *turn.live);
      }
      if (turn.request) {
        EXPECT_EQ(file.request(), *turn.request);
      }
    }
    // Reached after a closing turn as well as after the last entry, so the request word left
    // behind is checked for both ways out.
    watching.leave();
    // Here the ownership of a pause shows: one set by this watcher must turn from PACEPAUSE into
    // PACERUN, while a request set by someone else must stay as it was.
    if (c.afterleave) {
      EXPECT_EQ(file.request(), *c.afterleave) << "left behind";
    }
  }
  // Read only now so that lines said while leaving are counted too.
  EXPECT_EQ(readback(out), withpaths(c.out, file.name(), shots));
  EXPECT_EQ(readback(err), withpaths(c.err, file.name(), shots));
  std::fclose(out);
  std::fclose(err);
  if (c.saved) {
    testkit::decodedpng png;
    ASSERT_TRUE(testkit::decodepng(shots + "/zoomqt-screen-001.png", png));
    // The decoded pixels are compared as palette indexes over the whole screen, so a picture of
    // the wrong size fails as well as one of the wrong value.
    EXPECT_EQ(png.pixels, std::vector<std::uint8_t>(SCREENPIXELCOUNT, static_cast<std::uint8_t>(*c.saved)));
  } else {
    EXPECT_TRUE(std::filesystem::is_empty(shots)) << "a screenshot nobody asked for";
  }
}

// Covers the file's life and the pace requests. Two cases pin down when pixels are copied: a quiet
// overwrite with 2 stays unseen at 900 ms and appears at 1100 ms, while a published picture
// appears in the same turn. A publish still under way keeps the old picture even after two
// seconds, until it is done.
TEST(Watcher, TitlesPicturesRequestsAndLinesTurnByTurn) {
  const watchcase cases[] = {
      {"the viewer's own run from its empty file to its end", true, true,
       {
           {[](world& w) { w.file.createempty(); }, {}, "frame 1 of 44, starting - zoomqt-view", BLACK},
           {[](world& w) { w.file.create(WRITER); }, {}, "frame 1 of 44, starting - zoomqt-view", 0},
           {published(5), {}, "frame 1 of 44, drawing - zoomqt-view", 5},
           {finished(0, 10, 6), {}, "frame 2 of 44, drawing - zoomqt-view", 6},
           {nothing, {{previous}}, "frame 1 of 44 at its end, drawing - zoomqt-view", 10},
           {nothing, {{space}}, "frame 1 of 44 at its end, paused - zoomqt-view", 10, PACEPAUSE},
           {nothing, {{next}}, "frame 2 of 44, paused - zoomqt-view", 6},
           {nothing, {{space}}, "frame 2 of 44, drawing - zoomqt-view", 6, PACERUN},
           {nothing, {{enter}}, "frame 2 of 44, drawing at full speed - zoomqt-view", 6, PACEFULLSPEED},
           {[](world& w) {
              // The last frame, the ended mark and the exit status all arrive within one turn. The
              // title must stay at frame 2, the last one finished, and not move on to a frame 3
              // that nobody draws.
              w.file.finishframe(1, 11);
              w.file.publish(7, SCREENENDED);
              w.writer.endstatus = 0;
            },
            {}, "frame 2 of 44, ended with status 0 - zoomqt-view", 7},
           {nothing, {{first}}, "frame 1 of 44 at its end, ended with status 0 - zoomqt-view", 10},
           {nothing, {{space}}, "frame 1 of 44 at its end, replaying - zoomqt-view", 10, PACEFULLSPEED},
       },
       PACEFULLSPEED, "zoomqt-view: zoomqt ended with status 0\n", ""},
      {"the viewer's own run at full speed takes no requests", true, false,
       {
           {published(3), {}, "frame 1 of 44, drawing - zoomqt-view", 3},
           {nothing, {{space}}, "frame 1 of 44, drawing - zoomqt-view", 3, PACERUN},
           {nothing, {{enter}}, "frame 1 of 44, drawing - zoomqt-view", 3, PACERUN},
           {[](world& w) { w.writer.endstatus = 255 << 8; }, {}, "frame 1 of 44, ended with status 255 - zoomqt-view",
            3},
       },
       PACERUN, "zoomqt-view: zoomqt ended with status 255\n", ""},
      {"a file that is not there yet, its writer, then its writer killed", false, true,
       {
           {nothing, {}, "no frame of 44 yet, waiting for FILE - zoomqt-view", BLACK},
           {[](world& w) { w.file.createempty(); }, {}, "no frame of 44 yet, waiting for FILE - zoomqt-view", BLACK},
           {published(3), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 3},
           {finished(0, 30, 4), {}, "frame 2 of 44, drawing (FILE) - zoomqt-view", 4},
           {[](world& w) { w.writer.running.clear(); }, {}, "frame 2 of 44, writer gone (FILE) - zoomqt-view", 4},
           {nothing, {{space}}, "frame 1 of 44 at its end, replaying (FILE) - zoomqt-view", 30, PACERUN},
           {nothing, {{previous}}, "frame 1 of 44 at its end, replay paused (FILE) - zoomqt-view", 30},
       },
       PACERUN, "", ""},
      {"a file cut short keeps its last picture and says so once", false, true,
       {
           {published(7), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 7},
           {finished(0, 20, 8), {}, "frame 2 of 44, drawing (FILE) - zoomqt-view", 8},
           {[](world& w) { w.file.cut(1000); }, {}, "frame 2 of 44, cut short (FILE) - zoomqt-view", 8},
           {nothing, {}, "frame 2 of 44, cut short (FILE) - zoomqt-view", 8},
           {nothing, {{previous}}, "frame 1 of 44 at its end, cut short (FILE) - zoomqt-view", 8},
           {[](world& w) { w.now += std::chrono::seconds(5); }, {}, "frame 1 of 44 at its end, cut short (FILE) - zoomqt-view", 8},
       },
       std::nullopt, "",
       "zoomqt-view: screen file FILE: cut short: the file has 1000 bytes, a screen file has 35573760\n"},
      {"a file cut short in the middle of its pixels", false, true,
       {
           {published(9), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 9},
           {[](world& w) {
              // The cut leaves half of the newly published picture. With one byte per pixel, half
              // of 1024 x 768 is 393216 bytes, which together with the pixel offset gives the
              // 397312 of the message. The window must keep 9 and show neither 12 nor a mixture.
              w.file.publish(12);
              w.file.cut(SCREENPIXELOFFSET + SCREENPIXELCOUNT / 2);
            },
            {}, "frame 1 of 44, cut short (FILE) - zoomqt-view", 9},
       },
       std::nullopt, "",
       "zoomqt-view: screen file FILE: cut short: the file has 397312 bytes, a screen file has 35573760\n"},
      {"a pause this viewer asked for is lifted when it leaves", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {nothing, {{space}}, "frame 1 of 44, paused (FILE) - zoomqt-view", 1, PACEPAUSE},
       },
       PACERUN, "", ""},
      {"a pause lifted meanwhile by another watcher is left alone", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {nothing, {{space}}, "frame 1 of 44, paused (FILE) - zoomqt-view", 1, PACEPAUSE},
           {[](world& w) { w.file.setrequest(PACEFULLSPEED); }, {}, "frame 1 of 44, drawing at full speed (FILE) - zoomqt-view", 1},
       },
       PACEFULLSPEED, "", ""},
      {"a pause another watcher asked for stays", false, true,
       {
           {[](world& w) {
              // The pause is in place before the watcher's first turn, so it can't be its own. The
              // title reports it, yet leaving must not lift it.
              w.file.create(WRITER);
              w.file.publish(2);
              w.file.setrequest(PACEPAUSE);
            },
            {}, "frame 1 of 44, paused (FILE) - zoomqt-view", 2},
       },
       PACEPAUSE, "", ""},
      {"a resumed pause is not lifted again", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {nothing, {{space}}, "frame 1 of 44, paused (FILE) - zoomqt-view", 1, PACEPAUSE},
           {nothing, {{space}}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1, PACERUN},
           {[](world& w) { w.file.setrequest(PACEPAUSE); }, {}, "frame 1 of 44, paused (FILE) - zoomqt-view", 1},
       },
       PACEPAUSE, "", ""},
      {"the picture is copied when the writer publishes, and once a second", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {[](world& w) { w.file.overwritequietly(2); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {[](world& w) { w.now += std::chrono::milliseconds(900); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view",
            1},
           {[](world& w) { w.now += std::chrono::milliseconds(200); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view",
            2},
           {published(3), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 3},
       },
       PACERUN, "", ""},
      {"a copy taken while the writer publishes is not shown", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {[](world& w) { w.file.startpublishing(2); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {[](world& w) { w.now += std::chrono::seconds(2); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {[](world& w) { w.file.donepublishing(2); }, {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 2},
       },
       PACERUN, "", ""},
      {"a file that is no screen file is refused once and waited on", false, true,
       {
           {[](world& w) { std::ofstream(w.file.name()) << "not a screen"; }, {},
            "no frame of 44 yet, waiting for FILE - zoomqt-view", BLACK},
           {nothing, {}, "no frame of 44 yet, waiting for FILE - zoomqt-view", BLACK},
       },
       PACERUN, "", "zoomqt-view: cannot read screen file FILE: not a zoomqt screen file\n"},
  };
  // Each case gets a fresh directory, file, writer and window, so their order doesn't matter.
  for (const watchcase& c : cases) watchturnbyturn(c);
}

// The frames of a finished run: frame k's end screen holds 20 + k, the
// final screen 9, and the viewer's own run has ended with status 0.
auto endedwith(int frames) {
  // Everything happens before the first turn, so the watcher meets a run that is already over.
  // With four frames the end screens hold 20 to 23, and going to frame 2 must therefore show 21,
  // while 9 marks the live screen.
  return [=](world& w) {
    w.file.create(WRITER);
    for (int k = 0; k < frames; ++k) w.file.finishframe(k, static_cast<std::uint8_t>(20 + k));
    w.file.publish(9, SCREENENDED);
    w.writer.endstatus = 0;
  };
}
// Moves only the test's clock. In the replay case a frame lasts one second: after 999 ms frame 1
// (20) is still shown, 1 ms more brings frame 2 (21), and a jump of 2000 ms goes straight to frame
// 4 (23), where the replay stops.
auto later(int ms) {
  return [=](world& w) { w.now += std::chrono::milliseconds(ms); };
}

// The keys of a player, from the keys the window hands over to what it is
// told to show.
TEST(Watcher, PlayerKeysTurnByTurn) {
  // Expected once from each case that watches the viewer's own run to its end; cases on another
  // writer's file expect no such line.
  const std::string ended = "zoomqt-view: zoomqt ended with status 0\n";
  const watchcase cases[] = {
      {"after its run Space replays the frame-end screens at the run's pace", true, true,
       {
           {endedwith(4), {}, "frame 4 of 44, ended with status 0 - zoomqt-view", 9, {}, false, false, "", false},
           {nothing, {{space}}, "frame 1 of 44 at its end, replaying - zoomqt-view", 20, {}, false, false, "", true},
           {later(999), {}, "frame 1 of 44 at its end, replaying - zoomqt-view", 20},
           {later(1), {}, "frame 2 of 44 at its end, replaying - zoomqt-view", 21},
           {later(2000), {}, "frame 4 of 44 at its end, ended with status 0 - zoomqt-view", 23, {}, false, false, "",
            false},
       },
       std::nullopt, ended, "", {std::nullopt, FRAMECOUNT}},
      {"--start: the live screen until that frame is finished", false, true,
       {
           {[](world& w) {
              // Two frames are finished and the third is being drawn, so the start frame has no
              // end screen yet and the live 5 is shown. Once it is finished its 32 replaces the
              // live screen and stays, even when frame 4 is finished too.
              w.file.create(WRITER);
              w.file.finishframe(0, 30);
              w.file.finishframe(1, 31);
              w.file.publish(5);
            },
            {}, "frame 3 of 44, drawing (FILE) - zoomqt-view", 5},
           {finished(2, 32, 6), {}, "frame 3 of 44 at its end, drawing (FILE) - zoomqt-view", 32},
           {finished(3, 33, 7), {}, "frame 3 of 44 at its end, drawing (FILE) - zoomqt-view", 32},
       },
       PACERUN, "", "", {2, DEFAULTPACE}},
      {"digits then Enter go to that frame, and S saves it as it is shown", true, true,
       {
           {endedwith(4), {}, "frame 4 of 44, ended with status 0 - zoomqt-view", 9},
           {nothing, {{viewerkey::digit, 2}}, "frame 4 of 44, ended with status 0, go to 2 - zoomqt-view", 9},
           {nothing, {{enter}}, "frame 2 of 44 at its end, ended with status 0 - zoomqt-view", 21},
           {nothing, {{legend}, {screenshot}}, "frame 2 of 44 at its end, ended with status 0 - zoomqt-view", 21, {},
            false, true},
       },
       std::nullopt, ended + "zoomqt-view: saved DIR/zoomqt-screen-001.png\n", "", {}, 21},
      {"full screen: the status in the corner for a moment; Escape leaves it, then closes", true, true,
       {
           {endedwith(2), {}, "frame 2 of 44, ended with status 0 - zoomqt-view", 9},
           {nothing, {{fullscreen}}, "frame 2 of 44, ended with status 0 - zoomqt-view", 9, {}, true, false,
            "frame 2 of 44, ended with status 0", true},
           {later(2500), {}, "frame 2 of 44, ended with status 0 - zoomqt-view", 9, {}, true, false, "", false},
           {nothing, {{previous}}, "frame 1 of 44 at its end, ended with status 0 - zoomqt-view", 20, {}, true, false,
            "frame 1 of 44 at its end, ended with status 0"},
           {nothing, {{escape}}, "frame 1 of 44 at its end, ended with status 0 - zoomqt-view", 20},
           {nothing, {{escape}}, "", 0, {}, false, false, "", std::nullopt, false},
       },
       std::nullopt, ended, ""},
      {"Q closes at once, full screen or not", false, true,
       {
           {published(1), {}, "frame 1 of 44, drawing (FILE) - zoomqt-view", 1},
           {nothing, {{fullscreen}, {quit}}, "", 0, {}, false, false, "", std::nullopt, false},
       },
       PACERUN, "", ""},
  };
  for (const watchcase& c : cases) watchturnbyturn(c);
}

// A window that asks to close ends the turns.
TEST(Watcher, AWindowClosedEndsTheTurns) {
  // Refuses at the first view and hands over no keys, so the turn can end only through the return
  // value of show.
  class closingwindow final : public screenwindow {
   public:
    bool show(const windowview&, std::vector<keypress>&) override { return false; }
  } window;
  toldwriter writer;
  const testkit::tempdir scratch;
  // No file is ever made at this path, so besides the false result the watcher must still be in
  // its waiting phase: closing the window is not mistaken for the end of a run.
  watcher watching(window, writer, {.path = scratch.str() + "/screen"});
  EXPECT_FALSE(watching.turn());
  EXPECT_EQ(watching.seen().phase, runphase::waiting);
}

}  // namespace
}  // namespace zoomqt
