// Pixel rules of the made-up runs.
#include "testkit/syntheticruns.h"

namespace zoomqt {

// Depends on its arguments alone, so a run can be made again exactly; the unsigned products wrap
// modulo 2^32. (0, 0, 0) gives 0.
std::uint32_t pixelnoise(int frame, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(frame) * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

std::uint8_t flatpixel(int, int, int) { return 0; }

std::uint8_t sparsepixel(int frame, int x, int y) {
  const std::uint32_t h = pixelnoise(frame, x, y);
  // About one pixel in 1500 takes the hash's top byte, which may itself be 0.
  return h % 1500 == 0 ? static_cast<std::uint8_t>(h >> 24) : 0;
}

std::uint8_t shiftingpixel(int frame, int x, int y) {
  const std::uint32_t h = pixelnoise(frame, x, y);
  // Noise of 0..40 keeps each residual of 100 within 60..140, a literal.
  const std::uint32_t noise = h % 5 == 0 ? (h >> 24) % 41 : 0;
  // The cast wraps modulo 256: frame 3 without noise gives 300 - 256 = 44.
  return static_cast<std::uint8_t>(frame * 100 + noise);
}

}  // namespace zoomqt
