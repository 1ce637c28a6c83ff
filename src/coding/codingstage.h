// The coding stage: the work done at five fixed points of the frame loop to
// produce the three output files, all written in the current directory.
// The system calls them coding points O, A, B, C and Z:
//
//   O  startcoding        before frame 0: open ZOOMQT.005 (stream), then
//                         ZOOMQT.007 (sizes); clear the histogram
//   A  codekeyframe       after frame 0 is rendered: write ZOOMQT.006, the
//                         key frame
//   B  coderesidual       after each repair: the residual into pane 3, then
//                         coded into the stream
//   C  recordframelength  at the end of frames 1..43: append the frame's code
//                         length to the size file, start the byte count again
//   Z  finishcoding       after frame 43: close the stream file, then the
//                         size file, and put all three in place of the
//                         earlier ones
//
// Each file is written to a temporary file beside its name (outputfile.h);
// until finishcoding completes, the names show the files of the run before, or
// none. A failure at any point removes the temporary files. In finishcoding
// the three are put in place together under the commit of outputcommit.h, its
// journal ZOOMQT.journal beside them while it lasts.
//
// ZOOMQT.006  36,864 bytes, column by column: offset 192x + y holds pixel
//             (x, y) of frame 0 XOR ((x + y) mod 256).
// ZOOMQT.005  the coded frames 1..43 back to back, 36 byte-aligned blocks
//             each (coding/quadtree.h); no header, no trailer.
// ZOOMQT.007  86 bytes: 43 entries, entry i = length of coded frame i + 1
//             mod 65536, 16 bits little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "coding/bitwriter.h"
#include "coding/residual.h"
#include "display/graphics.h"
#include "files/outputcommit.h"
#include "files/outputfile.h"

namespace zoomqt {

inline constexpr const char* STREAMFILE = "ZOOMQT.005";
inline constexpr const char* KEYFRAMEFILE = "ZOOMQT.006";
inline constexpr const char* SIZEFILE = "ZOOMQT.007";
// Beside them only while their commit lasts, or after a crash cut it short.
inline constexpr const char* JOURNALFILE = "ZOOMQT.journal";

struct codingstage {
  filesystem* files = &stdiofilesystem();
  pendingoutputs pending;  // what a run cut short removes
  outputfile stream;
  outputfile sizes;
  outputfile keyframe;
  residualstate residual;
  bitwriter writer;
};

void startcoding(codingstage& c);
void codekeyframe(codingstage& c, const graphics& g);
void coderesidual(codingstage& c, graphics& g);
// codekeyframe and coderesidual as direct passes over the framebuffer: the
// same files, the same screen at every progress point.
void codekeyframefast(codingstage& c, const graphics& g);
void coderesidualfast(codingstage& c, graphics& g);
void recordframelength(codingstage& c);
void finishcoding(codingstage& c);

// The recovery of the three files' commit in directory dir (outputcommit.h):
// a commit a crash cut short is undone, and what killed runs left is
// removed, as who may.
recovery recoverrun(filesystem& files, const std::string& dir, repairer who, pendingoutputs* pending = nullptr);

// The key frame's byte for pixel value p at (x, y).
inline constexpr std::uint8_t keyframebyte(std::uint8_t p, int x, int y) {
  return static_cast<std::uint8_t>(p ^ ((x + y) & 255));
}

}  // namespace zoomqt
