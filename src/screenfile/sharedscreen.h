// A screen published in a file, so that other programs can watch it while
// it is drawn, step through the screen as it stood at the end of each frame,
// and find its last state after the writer has ended.
//
// The run draws in private memory, the only screen it ever reads; the file
// is a copy the writer publishes at progress points (at most every few
// milliseconds), after each change of the palette, at each frame end, when
// a pacer waits at a point longer than that or holds the run paused there
// (the rule of screenfile/screenpublisher.h), and at the end. Nothing the run computes depends on the file: when it is
// cut short or cannot be written, the writer says so once on standard error
// and goes on without it.
//
// Format 2. Every number is little-endian whatever the machine.
//
//   offset  size  field
//        0     8  magic, the text "ZQSCREEN"
//        8     4  format version, 2
//       12     4  offset of the pixels, 4096
//       16     4  width, 1024
//       20     4  height, 768
//       24     4  state: 0 being set up, 1 drawing, 2 ended
//       28     4  process id of the writer
//       32     8  generation: odd while the writer copies the live screen
//                 in, even and larger than before once the copy is whole
//       40   768  palette: 256 entries of red, green, blue, each 0..63
//      808     4  finished frames: how many frame slots hold their screen
//      812     4  offset of the frame slots, 790528
//      816     4  size of one frame slot, 790528
//      820     4  number of frame slots, 44
//      824     8  run: the generation the writer started from; it stamps
//                 the slots it fills
//     1024     4  request, written by readers: 0 run, 1 pause, 2 full speed
//     4096  786432  pixels, 1024 per row, top row first, one palette index each
//   790528  44 x 790528  frame slots, slot k for frame k (0..43), each:
//                 0   8  stamp: 0 while being written, then the run
//                 8 768  palette at the end of the frame
//              4096 786432  pixels at the end of the frame
//
// The file is 35,573,760 bytes. The writer holds two locks on it for its
// whole life, both taken at set-up before it touches the file: an
// exclusive flock, which keeps out a second writer, and a write lock of
// its open file (fcntl F_OFD_SETLK) over the whole file, which tells
// readers that it is there. A reader asks about the second with
// F_OFD_GETLK, which takes nothing; free means that no writer is left,
// however the last one ended, and nothing will move again. So a reader
// tells a paused writer (there, publishing nothing) from one killed in the
// middle of a publication (gone, its generation left odd).
//
// Readers take no lock and never map the file: they read with pread, take
// the live screen as whole when the generation was the same even number
// before and after, and a slot as whole when its stamp was the header's run
// before and after. The request word is the one field a reader writes; the
// writer only reads it, and resets it to 0 at set-up. A writer takes a file
// that is already there only from its own user, so no other user can plant
// a file whose request word holds the run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "display/graphics.h"
#include "pacerequests.h"
#include "screenfile/screenformat.h"

namespace zoomqt {

class screenfilespace;

struct sharedscreenoptions {
  // Names the program in the one line said when the file is lost.
  std::string program = "zoomqt";
  // Shortest time between two publications at points that need none.
  std::chrono::microseconds interval{4000};
  // The time the interval is measured in; tests give their own.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  // Where the file's blocks are reserved (screenfileio.h); none: the
  // system's disk. Tests give a full one.
  screenfilespace* space = nullptr;
};

// The writer: a screen store that publishes into the file, and the
// watchers' requests as the file's request word holds them. A pacer that
// asks while the run is held at a point, or once the point has stood longer
// than the publishing interval, makes it put out the picture of that point.
class sharedscreen : public screenstore, public pacerequests {};

// Opens (creating if need be) and locks the screen file, sizes it and
// writes a fresh header. The file must be new, or empty or a screen file of
// any version that this program's user owns. On failure answers nullptr
// with the reason in *why, leaves a file that was there exactly as it was,
// and removes one it created.
std::unique_ptr<sharedscreen> makesharedscreen(const std::string& path, std::string* why,
                                              const sharedscreenoptions& options = {});

}  // namespace zoomqt
