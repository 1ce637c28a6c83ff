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
//
// On x86 `long double` is exactly that format, and the x87 unit runs at
// 64-bit precision under Linux (modelscope sets it wherever the model is
// computed). Everywhere else, and on x86 too when built with
// ZOOMQT_PORTABLE_EXTENDED, the format is computed in software
// (render/softextended.h), bit for bit the same.
//
// Doubles must be computed as doubles, each operation rounded once to 53
// bits (FLT_EVAL_METHOD 0), for the fast step's argument in doubles
// (render/exactstep.h). 32-bit x86 computes them in the x87 unit unless told
// otherwise: it is built with -msse2 -mfpmath=sse (cmake/i686-linux-gnu.cmake),
// so that only the extended format goes to the x87 unit.
#pragma once

#include <cfloat>

#if defined(__i386__) && FLT_EVAL_METHOD != 0
#error "32-bit x86 builds need -msse2 -mfpmath=sse: doubles computed in the x87 unit round twice"
#endif

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && !defined(ZOOMQT_PORTABLE_EXTENDED)
#define ZOOMQT_X87_EXTENDED 1
#else
#include "render/softextended.h"
#endif

namespace zoomqt {

#ifdef ZOOMQT_X87_EXTENDED
// One value of the extended format, in the x87 unit.
using extended = long double;

// D(w): the store, rounding an extended value to double (ties to even).
inline double todouble(extended w) { return static_cast<double>(w); }

inline constexpr const char* EXTENDEDFORM = "x87 long double";
#else
// One value of the extended format, in software; todouble comes with it.
using extended = softextended;

inline constexpr const char* EXTENDEDFORM = "software extended";
#endif

}  // namespace zoomqt
