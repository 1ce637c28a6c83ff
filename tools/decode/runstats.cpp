// Formatting of the run's figures.
#include "runstats.h"

#include <charconv>
#include <cstdio>

#include "coding/codingstage.h"
#include "common/framenumbers.h"

namespace zoomqt {

namespace {

// Formats one piece of output through a fixed buffer: up to 319 characters fit, and snprintf cuts
// off what is longer. The arguments must match the pattern's conversions exactly. A c_str() of a
// temporary is fine as an argument, because the temporary lives until the calling statement ends.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char line[320];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

// Used by both the table and the JSON. The JSON puts it between quotes without escaping, so it
// must hold no quote or backslash.
constexpr const char* ZOOMSOURCE =
    "the true zoom's, from a run of the model by zoomqt-decode, not from the files";

// Summed in 64 bits, as the frames' own counts are.
std::uint64_t alliterations(const std::vector<zoomframefigures>& zoom) {
  std::uint64_t total = 0;
  for (const zoomframefigures& f : zoom) total += f.iterations;
  return total;
}

}  // namespace

// to_chars writes no terminating zero, so the string is built from the end pointer it returns. The
// longest shortest form of a double has 24 characters, which fits in the 32 here.
std::string shortestdouble(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The 8.0 makes the arithmetic floating point: 36,864 coded bytes give 8, and 4,608 give 1.
double bitsperpixel(std::uint32_t codedbytes) { return codedbytes * 8.0 / (FRAMEPIXELS); }

// One raw byte stands for one pixel, so 44 frames make 1,622,016 raw bytes; files of 405,504 bytes
// together would then give a ratio of 4. A run without any file bytes gets ratio 0 instead of a
// division by zero.
runtotals totalsof(const decodedrun& run, const runfiles& files) {
  runtotals t;
  t.streambytes = files.stream.size();
  t.keyframebytes = files.keyframe.size();
  t.sizebytes = files.sizes.size();
  t.filebytes = t.streambytes + t.keyframebytes + t.sizebytes;
  t.rawbytes = run.frames.size() * FRAMEPIXELS;
  // Starts at 1 because figures[0] is the key frame, which has no residuals to count.
  for (std::size_t k = 1; k < run.figures.size(); ++k) t.nonzero += run.figures[k].nonzero;
  for (std::uint32_t d : run.framedots) t.framedots += d;
  t.ratio = t.filebytes == 0 ? 0.0 : static_cast<double>(t.rawbytes) / static_cast<double>(t.filebytes);
  return t;
}

// Builds one row per entry of run.figures, then the totals from totalsof, then zoomtable's part if
// there are zoom figures. framedots is read at the same index as figures, so it must be at least
// as long.
std::string statstable(const decodedrun& run, const runfiles& files, const std::vector<zoomframefigures>& zoom) {
  std::string out = "The files' figures:\n";
  out += "frame  coded bytes  non-zero residuals  bits/pixel  dots in frame areas\n";
  for (std::size_t k = 0; k < run.figures.size(); ++k) {
    const framefigures& f = run.figures[k];
    const int number = framenumberof(static_cast<int>(k));
    if (k == 0)
      out += format("%5s  %11u  %18s  %10.3f  %19s   key frame\n", framenumbertext(number).c_str(), f.codedbytes, "-",
                    bitsperpixel(f.codedbytes), "-");
    else
      out += format("%5s  %11u  %18u  %10.3f  %19u\n", framenumbertext(number).c_str(), f.codedbytes, f.nonzero,
                    bitsperpixel(f.codedbytes), run.framedots[k]);
  }
  const runtotals t = totalsof(run, files);
  // The bits per pixel here are the average over all frames, key frame and size file included.
  // Dividing by rawbytes works because a raw pixel is one byte; the run must hold at least one
  // frame for the figure to mean anything.
  out += format("total  %11zu  %18llu  %10.3f  %19llu   all three files\n", t.filebytes,
                static_cast<unsigned long long>(t.nonzero), t.filebytes * 8.0 / static_cast<double>(t.rawbytes),
                static_cast<unsigned long long>(t.framedots));
  out += format("raw frames: %zu x %d = %zu bytes; files: %zu + %zu + %zu = %zu bytes; compression ratio %.3f : 1\n",
                run.frames.size(), FRAMEPIXELS, t.rawbytes, t.streambytes, t.keyframebytes, t.sizebytes,
                t.filebytes, t.ratio);
  if (zoom.empty()) return out;
  return out + "\n" + zoomtable(zoom);
}

// zoom must not be empty, since the centre is read from its first entry; statstable checks this
// before calling. The centre is printed once for the whole table, so the frames are taken to share
// it.
std::string zoomtable(const std::vector<zoomframefigures>& zoom) {
  std::string out = "The zoom's figures (" + std::string(ZOOMSOURCE) + "):\n";
  out += "centre " + shortestdouble(zoom.front().centrereal) + " + " + shortestdouble(zoom.front().centreimaginary) +
         "i in every frame; cap: the iteration cap at the frame's end\n";
  out += "frame                    width    cap   iterations  given up   skipped\n";
  for (const zoomframefigures& f : zoom)
    out += format("%5s  %23s  %5d  %11llu  %8d  %8d\n", framenumbertext(f.number).c_str(),
                  shortestdouble(f.width).c_str(), f.itercap, static_cast<unsigned long long>(f.iterations), f.givenup,
                  f.skipped);
  int givenup = 0, skipped = 0;
  for (const zoomframefigures& f : zoom) givenup += f.givenup, skipped += f.skipped;
  out += format("total  %23s  %5s  %11llu  %8d  %8d\n", "", "", static_cast<unsigned long long>(alliterations(zoom)),
                givenup, skipped);
  return out;
}

// Writes the JSON by hand, with no escaping: the strings put in are constants and the rest are
// numbers. The key frame's object is shorter than the others, without size_entry,
// nonzero_residuals and dots_in_frame_areas, so a reader of the output must not expect those at
// index 0.
std::string statsjson(const decodedrun& run, const runfiles& files, const std::vector<zoomframefigures>& zoom) {
  std::string out = "{\n  \"frames\": [\n";
  for (std::size_t k = 0; k < run.figures.size(); ++k) {
    const framefigures& f = run.figures[k];
    const int number = framenumberof(static_cast<int>(k));
    if (k == 0)
      out += format("    {\"frame\": %d, \"index\": 0, \"file\": \"%s\", \"offset\": 0, \"coded_bytes\": %u, "
                    "\"bits_per_pixel\": %.6f}",
                    number, KEYFRAMEFILE, f.codedbytes, bitsperpixel(f.codedbytes));
    else
      out += format("    {\"frame\": %d, \"index\": %zu, \"file\": \"%s\", \"offset\": %zu, \"coded_bytes\": %u, "
                    "\"size_entry\": %u, \"nonzero_residuals\": %u, \"bits_per_pixel\": %.6f, "
                    "\"dots_in_frame_areas\": %u}",
                    number, k, STREAMFILE, f.offset, f.codedbytes, static_cast<unsigned>(f.sizeentry), f.nonzero,
                    bitsperpixel(f.codedbytes), run.framedots[k]);
    // JSON allows no comma after the last element, so the last frame gets only a line break.
    out += k + 1 < run.figures.size() ? ",\n" : "\n";
  }
  const runtotals t = totalsof(run, files);
  out += format("  ],\n  \"totals\": {\"stream_bytes\": %zu, \"keyframe_bytes\": %zu, \"size_bytes\": %zu, "
                "\"file_bytes\": %zu, \"raw_bytes\": %zu,\n",
                t.streambytes, t.keyframebytes, t.sizebytes, t.filebytes, t.rawbytes);
  out += format("    \"nonzero_residuals\": %llu, \"dots_in_frame_areas\": %llu, \"bits_per_pixel\": %.6f, "
                "\"compression_ratio\": %.6f}",
                static_cast<unsigned long long>(t.nonzero), static_cast<unsigned long long>(t.framedots),
                t.filebytes * 8.0 / static_cast<double>(t.rawbytes), t.ratio);
  // The totals object was left without a comma or line break, so that either ending can follow it:
  // the closing brace alone, or a comma and the zoom object.
  if (zoom.empty()) return out + "\n}\n";
  out += ",\n  \"zoom\": {\"source\": \"" + std::string(ZOOMSOURCE) + "\", \"frames\": [\n";
  for (std::size_t k = 0; k < zoom.size(); ++k) {
    const zoomframefigures& f = zoom[k];
    // The doubles go in as text from shortestdouble, so a program reading them back gets the same
    // values, which a fixed number of decimals would not ensure for very small widths.
    out += format("    {\"frame\": %d, \"index\": %d, \"centre_real\": %s, \"centre_imaginary\": %s, \"width\": %s, "
                  "\"itercap\": %d, \"max_escape\": %d, \"iterations\": %llu, \"given_up\": %d, \"skipped\": %d}",
                  f.number, frameindexof(f.number), shortestdouble(f.centrereal).c_str(),
                  shortestdouble(f.centreimaginary).c_str(), shortestdouble(f.width).c_str(), f.itercap, f.maxescape,
                  static_cast<unsigned long long>(f.iterations), f.givenup, f.skipped);
    out += k + 1 < zoom.size() ? ",\n" : "\n";
  }
  out += format("  ], \"iterations\": %llu}\n}\n", static_cast<unsigned long long>(alliterations(zoom)));
  return out;
}

}  // namespace zoomqt
