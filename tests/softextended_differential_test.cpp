// The software extended format against the x87 unit, operation by operation:
// random operands over the whole range and operands made to land on the hard
// cases of rounding, then every operation of the first frames of the zoom.
// x86 only, where `long double` is the x87 format.
//
// ZOOMQT_DIFFERENTIAL_CASES sets the number of operand pairs per operation
// (default 2,000,000; CI runs 100,000,000). The pairs come from a fixed seed
// per block, so a count gives the same pairs on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>

#include "display/graphics.h"
#include "render/escapetime.h"
#include "render/renderstate.h"
#include "render/softextended.h"
#include "testkit/differentialcases.h"
#include "app/setupscreen.h"
#include "app/zoomsequence.h"

static_assert(LDBL_MANT_DIG == 64, "this test compares against the x87 extended format");

namespace zoomqt {
namespace {

constexpr std::uint64_t TOP = std::uint64_t(1) << 63;

using testkit::casesperoperation;

// One operand, given by its parts so that it can be built exactly in both
// forms: (-1)^negative * significand * 2^(exponent - 63).
struct operand {
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;  // 0: zero
  softextended::kind special = softextended::kind::finite;
};

softextended tosoft(const operand& o) {
  switch (o.special) {
    case softextended::kind::infinite:
      return softextended::infinity(o.negative);
    case softextended::kind::nan:
      return softextended::quietnan();
    default:
      return softextended::fromparts(o.negative, o.exponent, o.significand);
  }
}

long double tohard(const operand& o) {
  long double v = 0.0L;
  switch (o.special) {
    case softextended::kind::infinite:
      v = HUGE_VALL;
      break;
    case softextended::kind::nan:
      return NAN;
    default:
      // ldexpl of a 64-bit integer is exact, denormal results included.
      v = std::ldexp(static_cast<long double>(o.significand), o.exponent - 63);
  }
  return o.negative ? -v : v;
}

// The same value in both forms: same kind, sign, exponent and significand.
bool same(softextended s, long double h) {
  using kind = softextended::kind;
  if (std::isnan(h)) return s.category() == kind::nan;
  if (s.category() == kind::nan) return false;
  if (std::signbit(h) != s.negative()) return false;
  if (std::isinf(h)) return s.category() == kind::infinite;
  if (h == 0.0L) return s.category() == kind::zero;
  if (s.category() != kind::finite) return false;
  int e = 0;
  const long double fraction = std::frexp(std::fabs(h), &e);  // [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return s.exponent() == e - 1 && s.significand() == significand;
}

bool samedouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

std::string describe(const operand& o) {
  std::ostringstream out;
  if (o.special == softextended::kind::infinite) {
    out << (o.negative ? "-inf" : "inf");
  } else if (o.special == softextended::kind::nan) {
    out << "nan";
  } else {
    out << (o.negative ? "-" : "+") << "0x" << std::hex << o.significand << std::dec << " * 2^(" << o.exponent
        << " - 63)";
  }
  return out.str();
}

// Operand pairs: each generator is one kind of hard or ordinary case.
using generator = std::function<void(std::mt19937_64&, operand&, operand&)>;

struct pairsource {
  std::mt19937_64 rng;
  explicit pairsource(std::uint64_t seed) : rng(seed) {}
  std::uint64_t bits() { return rng(); }
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  }
  bool coin() { return (rng() & 1) != 0; }
  // A random significand of the given width (1 to 64 bits), leading bit set.
  std::uint64_t significand(int width) {
    const std::uint64_t r = bits() | TOP;
    return width >= 64 ? r : r >> (64 - width);
  }
};

operand finite(bool negative, std::int32_t exponent, std::uint64_t significand) {
  return operand{negative, exponent, significand, softextended::kind::finite};
}

// The exponent spreads: the orbits and views of the zoom, all doubles (and
// their products), and the whole extended range.
std::int32_t anyexponent(pairsource& p) {
  switch (p.between(0, 9)) {
    case 0:
      return p.between(-16445, 16383);
    case 1:
    case 2:
    case 3:
      return p.between(-2200, 2100);
    default:
      return p.between(-110, 6);
  }
}

// A double's significand: 53 bits, or fewer for a subnormal.
operand doubleshaped(pairsource& p, std::int32_t exponent) {
  return finite(p.coin(), exponent, p.significand(53) << 11);
}

using pairmaker = void (*)(pairsource&, operand&, operand&);

const pairmaker PAIRMAKERS[] = {
    // Any two extended values.
    [](pairsource& p, operand& x, operand& y) {
      x = finite(p.coin(), anyexponent(p), p.significand(64));
      y = finite(p.coin(), anyexponent(p), p.significand(64));
    },
    // Two doubles, as they enter every operation of the model.
    [](pairsource& p, operand& x, operand& y) {
      x = doubleshaped(p, p.between(-1074, 1023));
      y = doubleshaped(p, p.between(-60, 4));
    },
    // Close exponents: sums that carry, differences that cancel.
    [](pairsource& p, operand& x, operand& y) {
      const std::int32_t e = anyexponent(p);
      x = finite(p.coin(), e, p.significand(64));
      y = finite(p.coin(), e - p.between(0, 3), p.significand(p.between(1, 64)));
    },
    // Near-equal values: heavy cancellation, and exact zeros.
    [](pairsource& p, operand& x, operand& y) {
      const std::int32_t e = anyexponent(p);
      x = finite(p.coin(), e, p.significand(64));
      y = x;
      y.negative = p.coin();
      y.significand ^= p.bits() >> p.between(1, 63);
      y.significand |= TOP;
    },
    // Sums on a tie of the 64-bit rounding: y's bits under x's last place
    // are exactly one half of it.
    [](pairsource& p, operand& x, operand& y) {
      const std::int32_t e = anyexponent(p);
      x = finite(p.coin(), e, p.significand(64));
      const int width = p.between(1, 64);
      y = finite(p.coin(), e - 1, p.significand(width) | 1);  // odd multiple of 2^(e - 64)
    },
    // Products on or next to a tie of the 64-bit rounding: odd factors
    // whose exact product has 65 (a tie) or 66 bits.
    [](pairsource& p, operand& x, operand& y) {
      const int wx = p.between(2, 63);
      const int wy = 65 + p.between(0, 1) - wx + p.between(0, 1);
      x = finite(p.coin(), p.between(-100, 100), p.significand(wx) | 1);
      y = finite(p.coin(), p.between(-100, 100), p.significand(std::clamp(wy, 1, 64)) | 1);
    },
    // Results on or next to a tie of the 53-bit rounding: odd factors of
    // 54 or 55 bits all told, and doubles plus half a double unit, with
    // or without a little more (the cases rounded twice).
    [](pairsource& p, operand& x, operand& y) {
      if (p.coin()) {
        const int wx = p.between(1, 53);
        x = finite(p.coin(), p.between(-60, 60), p.significand(wx) | 1);
        y = finite(p.coin(), p.between(-60, 60), p.significand(std::clamp(54 + p.between(0, 1) - wx, 1, 64)) | 1);
      } else {
        const std::int32_t e = p.between(-1100, 1030);
        x = doubleshaped(p, e);
        // 2^(e - 53) * (1 +- 2^-k): k = 11 puts the 64-bit rounding on a tie.
        const int k = p.between(7, 40);
        const std::uint64_t nudge = TOP >> k;
        y = finite(p.coin() ? x.negative : !x.negative, e - 53, p.coin() ? TOP + nudge : TOP - nudge);
        if (p.between(0, 3) == 0) y.significand = TOP;
      }
    },
    // Binade edges: all ones and powers of two with small companions.
    [](pairsource& p, operand& x, operand& y) {
      const std::int32_t e = anyexponent(p);
      const std::uint64_t edges[] = {~std::uint64_t(0), TOP, ~std::uint64_t(0) << 11, TOP | 1,
                                     ~std::uint64_t(0) - (p.bits() & 0xfff)};
      x = finite(p.coin(), e, edges[p.between(0, 4)]);
      const std::uint64_t companions[] = {TOP, TOP | 1, TOP + (TOP >> 1), ~std::uint64_t(0), p.significand(64)};
      y = finite(p.coin(), p.coin() ? e - p.between(53, 70) : p.between(-3, 3), companions[p.between(0, 4)]);
    },
    // Exact quotients and quotients of 54 bits: x = y * q.
    [](pairsource& p, operand& x, operand& y) {
      const int wy = p.between(1, 10);
      const int wq = p.between(50, 64 - wy);
      const std::uint64_t d = p.significand(wy) | 1, q = p.significand(wq) | 1;
      x = finite(p.coin(), p.between(-60, 60), d * q);
      y = finite(p.coin(), p.between(-60, 60), d);
    },
    // The edges of the double range and of the extended range.
    [](pairsource& p, operand& x, operand& y) {
      const std::int32_t edges[] = {-1022, -1023, -1074, -1075, -1076, 1023, 1024, -16382, -16383, -16445, -16446, 16383};
      x = finite(p.coin(), edges[p.between(0, 11)] + p.between(-2, 2), p.significand(64));
      y = finite(p.coin(), p.between(-2, 2), p.significand(p.between(1, 64)));
    },
    // Zeros, infinities and NaNs against anything.
    [](pairsource& p, operand& x, operand& y) {
      x = finite(p.coin(), anyexponent(p), p.significand(64));
      const softextended::kind kinds[] = {softextended::kind::zero, softextended::kind::infinite,
                                          softextended::kind::nan};
      y = operand{p.coin(), 0, 0, kinds[p.between(0, 2)]};
      if (p.coin()) std::swap(x, y);
    },
};

// One operation under test: answers false, with a description, on the
// first difference between the two forms for the pair.
using operation = bool (*)(const operand&, const operand&, std::string&);

template <class F>
bool checkresult(const operand& x, const operand& y, F f, std::string& why) {
  const softextended s = f(tosoft(x), tosoft(y));
  const long double h = f(tohard(x), tohard(y));
  const bool ok = same(s, h) && samedouble(todouble(s), static_cast<double>(h));
  if (!ok) {
    std::ostringstream out;
    out << describe(x) << " and " << describe(y) << ": x87 " << std::hexfloat << h << ", software "
        << static_cast<long double>(todouble(s)) << " (stored)";
    why = out.str();
  }
  return ok;
}

struct operationcase {
  const char* name;
  operation check;
};

const operationcase OPERATIONS[] = {
    {"sum", [](const operand& x, const operand& y, std::string& why) {
       return checkresult(x, y, [](auto a, auto b) { return a + b; }, why);
     }},
    {"difference", [](const operand& x, const operand& y, std::string& why) {
       return checkresult(x, y, [](auto a, auto b) { return a - b; }, why);
     }},
    {"product", [](const operand& x, const operand& y, std::string& why) {
       return checkresult(x, y, [](auto a, auto b) { return a * b; }, why);
     }},
    {"quotient", [](const operand& x, const operand& y, std::string& why) {
       return checkresult(x, y, [](auto a, auto b) { return a / b; }, why);
     }},
    {"comparison", [](const operand& x, const operand& y, std::string& why) {
       const softextended a = tosoft(x), b = tosoft(y);
       const long double c = tohard(x), d = tohard(y);
       const bool ok = (a < b) == (c < d) && (a > b) == (c > d) && (a <= b) == (c <= d) && (a >= b) == (c >= d) &&
                       (a == b) == (c == d) && (a != b) == (c != d);
       if (!ok) why = describe(x) + " and " + describe(y);
       return ok;
     }},
    {"store", [](const operand& x, const operand& y, std::string& why) {
       // The value on its own, and as the operand of a store in the double
       // range (x moved to y's exponent: where ties at 53 bits matter).
       operand z = x;
       z.exponent = y.exponent;
       for (const operand& o : {x, z}) {
         if (!samedouble(todouble(tosoft(o)), static_cast<double>(tohard(o)))) {
           why = describe(o);
           return false;
         }
       }
       return true;
     }},
};

void PrintTo(const operationcase& c, std::ostream* out) { *out << c.name; }

class SoftExtendedAgainstX87 : public testing::TestWithParam<operationcase> {};

TEST_P(SoftExtendedAgainstX87, RandomAndHardOperandsGiveTheSameBits) {
  const operationcase& op = GetParam();
  const std::int64_t count = casesperoperation();
  constexpr std::int64_t BLOCK = 1 << 16;
  const std::int64_t blocks = (count + BLOCK - 1) / BLOCK;
  std::atomic<std::int64_t> differences{0};
  std::mutex firstlock;
  std::string first;
  const auto seedbase = std::hash<std::string>{}(op.name);

#pragma omp parallel for schedule(dynamic)
  for (std::int64_t block = 0; block < blocks; ++block) {
    pairsource source(seedbase + static_cast<std::uint64_t>(block));
    const std::int64_t end = std::min(count, (block + 1) * BLOCK);
    std::int64_t local = 0;
    std::string why;
    for (std::int64_t i = block * BLOCK; i < end; ++i) {
      operand x, y;
      PAIRMAKERS[source.between(0, std::size(PAIRMAKERS) - 1)](source, x, y);
      if (!op.check(x, y, why)) {
        if (local++ == 0) {
          const std::lock_guard<std::mutex> hold(firstlock);
          if (first.empty()) first = why;
        }
      }
    }
    differences += local;
  }
  EXPECT_EQ(differences.load(), 0) << op.name << ", " << count << " pairs; first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Operations, SoftExtendedAgainstX87, testing::ValuesIn(OPERATIONS),
                         [](const testing::TestParamInfo<operationcase>& info) { return std::string(info.param.name); });

// Every operation of the zoom's first two frames (rendered in full, no
// interior skip), done in both forms from the same stored doubles. The
// escape counts are checked against the renderer's own, pixel by pixel, so
// that the orbits replayed are those of the run.
class replay {
 public:
  struct twin {
    softextended soft;
    long double hard;
    replay* owner;
  };

  twin value(double d) { return {softextended(d), d, this}; }

  friend twin operator+(twin a, twin b) { return a.owner->check({a.soft + b.soft, a.hard + b.hard, a.owner}); }
  friend twin operator-(twin a, twin b) { return a.owner->check({a.soft - b.soft, a.hard - b.hard, a.owner}); }
  friend twin operator*(twin a, twin b) { return a.owner->check({a.soft * b.soft, a.hard * b.hard, a.owner}); }
  friend twin operator/(twin a, twin b) { return a.owner->check({a.soft / b.soft, a.hard / b.hard, a.owner}); }
  friend twin operator+(twin a, double b) { return a + a.owner->value(b); }
  friend twin operator-(twin a, double b) { return a - a.owner->value(b); }
  friend twin operator*(twin a, double b) { return a * a.owner->value(b); }

  bool greater(twin a, twin b) {
    ++operations;
    if ((a.soft > b.soft) != (a.hard > b.hard)) ++differences;
    return a.hard > b.hard;
  }
  double store(twin w) {
    ++operations;
    if (!samedouble(todouble(w.soft), static_cast<double>(w.hard))) ++differences;
    return static_cast<double>(w.hard);
  }

  std::int64_t operations = 0, differences = 0;

 private:
  twin check(twin w) {
    ++operations;
    if (!same(w.soft, w.hard)) ++differences;
    return w;
  }
};

// The orbit of c in both forms, up to the cap; answers the count, 0 when
// given up.
int replayorbit(replay& r, int cap, double cre, double cim) {
  double zr = 0.0, zi = 0.0;
  for (int n = 1; n < cap; ++n) {
    const double u = zr, v = zi;
    const double t = r.store(r.value(zr) * u - r.value(zi) * v);
    zi = r.store(r.value(zr) * v + r.value(zi) * u);
    zr = t;
    zr = r.store(r.value(cre) + zr);
    zi = r.store(r.value(cim) + zi);
    if (r.greater(r.value(zr) * zr + r.value(zi) * zi, r.value(10.0))) return n;
  }
  return 0;
}

TEST(SoftExtendedAgainstX87Run, EveryOperationOfTheFirstFrames) {
  replay r;
  renderstate state;
  graphics g;
  setupscreen(g);
  ASSERT_TRUE(g.open);
  std::int64_t pixels = 0, countmismatches = 0;
  double radius = STARTRADIUS;
  for (int frame = 0; frame < 2; ++frame) {
    double im = r.store(r.value(CENTREIMAGINARY) - radius);
    const double re0 = r.store(r.value(CENTREREAL) - radius);
    const double step = r.store(r.value(2.0) * radius / r.value(192.0));
    for (int x = 0; x < 192; ++x) {
      double re = re0;
      for (int y = 0; y < 192; ++y) {
        const int cap = state.itercap;
        const int count = replayorbit(r, cap, re, im);
        if (escapecount(state, g, re, im) != static_cast<std::uint8_t>(count)) ++countmismatches;
        ++pixels;
        re = r.store(r.value(step) + re);
      }
      im = r.store(r.value(step) + im);
    }
    radius /= 2.0;
  }
  EXPECT_EQ(pixels, 2 * 192 * 192);
  EXPECT_EQ(countmismatches, 0) << "the replay left the run's orbits";
  EXPECT_GT(r.operations, 10'000'000) << "the first frames take tens of millions of operations";
  EXPECT_EQ(r.differences, 0) << "of " << r.operations << " operations";
  RecordProperty("operations", std::to_string(r.operations));
}

}  // namespace
}  // namespace zoomqt
