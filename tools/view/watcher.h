// The window over one screen file, as a state machine: each turn reads
// what the file holds now (and whether the viewer's own run has ended),
// takes the keys the window handed over since the last turn, and shows a
// picture under a title. It draws only through the screenwindow interface
// and learns of the writer only through writerwatch, so a test can drive it
// with a window, a writer and a clock of its own.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "screenfile/screenreader.h"
#include "view/screenwindow.h"
#include "view/viewerstate.h"
#include "view/writerwatch.h"

namespace zoomqt {

struct watchsetup {
  std::string path;     // the screen file
  bool ownrun = false;  // written by the viewer's own run, whose end writerwatch tells
  // Whether the writer takes requests at all: a run of the viewer's own at
  // full speed does not, and is not offered a pause.
  bool paced = true;
  viewerchoices choices{};  // --start and the replay's pace
  std::string screenshots = ".";  // where S saves what is shown
  std::FILE* out = stdout;  // what the viewer tells
  std::FILE* err = stderr;  // its problems
  std::function<viewerclock::time_point()> now = [] { return viewerclock::now(); };
};

class watcher {
 public:
  watcher(screenwindow& window, writerwatch& writer, watchsetup setup);

  // One refresh: reads the file, presses the keys the window gave last
  // time, lets time move the replay on, shows. Answers false once a key or
  // the window system has closed the window.
  bool turn();

  // The viewer stops watching a file of someone else's: a pause it asked
  // for, and that still holds, is not left behind for a writer nobody
  // watches any more.
  void leave();

  const runview& seen() const { return view; }
  screenreader& screen() { return reader; }

 private:
  void refresh();
  void press(keypress key, viewerclock::time_point now);
  void screenshot(const screensnapshot* shown);
  const screensnapshot* picture();

  screenwindow& window;
  writerwatch& writer;
  watchsetup setup;
  screenreader reader;
  viewerstate state;
  runview view;
  std::vector<keypress> keys;
  screensnapshot livesnapshot;
  bool havelive = false;
  screensnapshot framecache;
  int cachedframe = -1;
  bool refused = false;
  bool pausedbyus = false;
  viewerclock::time_point lastcopy{};
};

}  // namespace zoomqt
