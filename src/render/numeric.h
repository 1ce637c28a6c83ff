// The numeric model of the renderer.
//
// Values are stored as IEEE 754 doubles. Every product, quotient, sum and
// difference is formed in the x87 extended format (64-bit significand, round
// to nearest, ties to even) and rounded to double only where it is stored:
//
//   double t = todouble(extended(a) * b - extended(c) * d);
//
// rounds each product to 64 bits, the difference to 64 bits, and the stored
// result to 53 bits. Nothing is kept wider from one statement to the next.
#pragma once

#include <cfloat>

namespace zoomqt {

#if defined(__x86_64__) || defined(__i386__)
#if LDBL_MANT_DIG != 64
#error "zoomqt needs long double to be the x87 extended format (64-bit significand)"
#endif
#else
#error "zoomqt needs the x87 extended format: this target's long double is not it"
#endif

// One value of the extended format. On x86 `long double` is exactly that
// format, and the x87 unit runs at 64-bit precision under Linux.
using extended = long double;

// D(w): the store, rounding an extended value to double (ties to even).
inline double todouble(extended w) { return static_cast<double>(w); }

}  // namespace zoomqt
