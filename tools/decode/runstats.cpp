// Formatting of the run's figures.
#include "runstats.h"

#include <cstdio>

namespace zoomqt {

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char line[256];
  std::snprintf(line, sizeof line, pattern, args...);
  return line;
}

}  // namespace

double bitsperpixel(std::uint32_t codedbytes) { return codedbytes * 8.0 / (FRAMEPIXELS); }

runtotals totalsof(const decodedrun& run, const runfiles& files) {
  runtotals t;
  t.streambytes = files.stream.size();
  t.keyframebytes = files.keyframe.size();
  t.sizebytes = files.sizes.size();
  t.filebytes = t.streambytes + t.keyframebytes + t.sizebytes;
  t.rawbytes = run.frames.size() * FRAMEPIXELS;
  for (std::size_t k = 1; k < run.figures.size(); ++k) t.nonzero += run.figures[k].nonzero;
  for (std::uint32_t d : run.framedots) t.framedots += d;
  t.ratio = t.filebytes == 0 ? 0.0 : static_cast<double>(t.rawbytes) / static_cast<double>(t.filebytes);
  return t;
}

std::string statstable(const decodedrun& run, const runfiles& files) {
  std::string out = "frame  coded bytes  non-zero residuals  bits/pixel  dots in frame areas\n";
  for (std::size_t k = 0; k < run.figures.size(); ++k) {
    const framefigures& f = run.figures[k];
    if (k == 0)
      out += format("%5d  %11u  %18s  %10.3f  %19s   key frame\n", 0, f.codedbytes, "-", bitsperpixel(f.codedbytes), "-");
    else
      out += format("%5zu  %11u  %18u  %10.3f  %19u\n", k, f.codedbytes, f.nonzero, bitsperpixel(f.codedbytes),
                    run.framedots[k]);
  }
  const runtotals t = totalsof(run, files);
  out += format("total  %11zu  %18llu  %10.3f  %19llu   all three files\n", t.filebytes,
                static_cast<unsigned long long>(t.nonzero), t.filebytes * 8.0 / static_cast<double>(t.rawbytes),
                static_cast<unsigned long long>(t.framedots));
  out += format("raw frames: %zu x %d = %zu bytes; files: %zu + %zu + %zu = %zu bytes; compression ratio %.3f : 1\n",
                run.frames.size(), FRAMEPIXELS, t.rawbytes, t.streambytes, t.keyframebytes, t.sizebytes,
                t.filebytes, t.ratio);
  return out;
}

std::string statsjson(const decodedrun& run, const runfiles& files) {
  std::string out = "{\n  \"frames\": [\n";
  for (std::size_t k = 0; k < run.figures.size(); ++k) {
    const framefigures& f = run.figures[k];
    if (k == 0)
      out += format("    {\"frame\": 0, \"file\": \"ZOOMQT.006\", \"offset\": 0, \"coded_bytes\": %u, "
                    "\"bits_per_pixel\": %.6f}",
                    f.codedbytes, bitsperpixel(f.codedbytes));
    else
      out += format("    {\"frame\": %zu, \"file\": \"ZOOMQT.005\", \"offset\": %zu, \"coded_bytes\": %u, "
                    "\"size_entry\": %u, \"nonzero_residuals\": %u, \"bits_per_pixel\": %.6f, "
                    "\"dots_in_frame_areas\": %u}",
                    k, f.offset, f.codedbytes, static_cast<unsigned>(f.sizeentry), f.nonzero,
                    bitsperpixel(f.codedbytes), run.framedots[k]);
    out += k + 1 < run.figures.size() ? ",\n" : "\n";
  }
  const runtotals t = totalsof(run, files);
  out += format("  ],\n  \"totals\": {\"stream_bytes\": %zu, \"keyframe_bytes\": %zu, \"size_bytes\": %zu, "
                "\"file_bytes\": %zu, \"raw_bytes\": %zu,\n",
                t.streambytes, t.keyframebytes, t.sizebytes, t.filebytes, t.rawbytes);
  out += format("    \"nonzero_residuals\": %llu, \"dots_in_frame_areas\": %llu, \"bits_per_pixel\": %.6f, "
                "\"compression_ratio\": %.6f}\n}\n",
                static_cast<unsigned long long>(t.nonzero), static_cast<unsigned long long>(t.framedots),
                t.filebytes * 8.0 / static_cast<double>(t.rawbytes), t.ratio);
  return out;
}

}  // namespace zoomqt
