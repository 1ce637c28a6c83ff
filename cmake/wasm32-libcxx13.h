// What the C++ library of Debian's Emscripten 3.1.6 (libc++ 13) lacks of the
// C++20 library this code uses, for the WebAssembly build only (included
// before every file by cmake/wasm32-emscripten.cmake): std::bit_cast, and
// std::from_chars for double in the general format. Each part steps aside
// where the library has it.
#pragma once

#ifdef __cplusplus
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
// As the standard's: no leading white space or '+', no "0x" (general is
// fixed or scientific), the longest match, ERANGE as result_out_of_range.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
  if (format != chars_format::general) return {first, errc::invalid_argument};
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || *digits == '+' || *digits == ' ' || (*digits >= '\t' && *digits <= '\r') ||
      (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) {
    return {first, errc::invalid_argument};
  }
  const string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (parsed == HUGE_VAL || parsed == -HUGE_VAL || parsed == 0.0)) {
    return {stop, errc::result_out_of_range};
  }
  value = parsed;
  return {stop, errc{}};
}
}  // namespace std
#endif

#endif
