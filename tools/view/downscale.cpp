// Area averaging, one axis after the other.
#include "view/downscale.h"

#include <algorithm>

namespace zoomqt {

namespace {

// The share of each source index i in output index o along one axis of n
// source and m output pixels: output pixel o covers source [o n / m,
// (o + 1) n / m), measured in units of 1 / m of a source pixel so that
// every weight is a whole number.
struct span {
  int first, last;  // source indices, inclusive
};

span coverage(int o, int n, int m) { return {o * n / m, ((o + 1) * n - 1) / m}; }

// How much of source pixel i output pixel o covers, in units of 1 / m.
long overlap(int o, int i, int n, int m) {
  const long lo = std::max<long>(long{o} * n, long{i} * m);
  const long hi = std::min<long>(long{o + 1} * n, long{i + 1} * m);
  return std::max<long>(hi - lo, 0);
}

}  // namespace

std::vector<std::uint32_t> boxdownscale(const std::vector<std::uint32_t>& source, int width, int height,
                                        int outwidth, int outheight) {
  // Sums of each channel over the covered columns, per source row.
  std::vector<long> across(std::size_t(outwidth) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int o = 0; o < outwidth; ++o) {
      long sum[3] = {0, 0, 0};
      const span s = coverage(o, width, outwidth);
      for (int i = s.first; i <= s.last; ++i) {
        const long w = overlap(o, i, width, outwidth);
        const std::uint32_t p = source[std::size_t(y) * width + i];
        sum[0] += w * ((p >> 16) & 0xff);
        sum[1] += w * ((p >> 8) & 0xff);
        sum[2] += w * (p & 0xff);
      }
      for (int c = 0; c < 3; ++c) across[(std::size_t(y) * outwidth + o) * 3 + c] = sum[c];
    }
  std::vector<std::uint32_t> out(std::size_t(outwidth) * outheight);
  const long whole = long{width} * height;  // the weight of one output pixel: n_x * n_y units
  for (int o = 0; o < outheight; ++o) {
    const span s = coverage(o, height, outheight);
    for (int x = 0; x < outwidth; ++x) {
      long sum[3] = {0, 0, 0};
      for (int i = s.first; i <= s.last; ++i) {
        const long w = overlap(o, i, height, outheight);
        for (int c = 0; c < 3; ++c) sum[c] += w * across[(std::size_t(i) * outwidth + x) * 3 + c];
      }
      std::uint32_t p = 0xff000000u;
      for (int c = 0; c < 3; ++c) p |= std::uint32_t((sum[c] + whole / 2) / whole) << (16 - 8 * c);
      out[std::size_t(o) * outwidth + x] = p;
    }
  }
  return out;
}

}  // namespace zoomqt
