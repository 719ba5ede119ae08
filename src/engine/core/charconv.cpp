/*
 * Converts floats to text and back through the standard library or, on a libc++ without the
 * floating-point feature macro, by trying snprintf at growing precision and by running strtof or
 * strtod on a checked copy of the range.
 */
#include "engine/core/charconv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)

std::to_chars_result floatToChars(char* first, char* last, float v) { return std::to_chars(first, last, v); }
std::from_chars_result floatFromChars(const char* first, const char* last, float& out) {
  return std::from_chars(first, last, out);
}
std::from_chars_result floatFromChars(const char* first, const char* last, double& out) {
  return std::from_chars(first, last, out);
}

#else

namespace {
template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& out) {
  const std::string text(first, last);
  const char* s = text.c_str();
  // A lone "-" is refused below as well: s[1] is then the terminating null, which strchr finds at
  // the end of its list.
  const size_t lead = (*s == '-') ? 1 : 0;
  // strtod also takes blanks, "+" and "0x": from_chars does not.
  if (text.empty() || std::strchr(" \t\n\v\f\r+", s[lead]) != nullptr ||
      (s[lead] == '0' && (s[lead + 1] == 'x' || s[lead + 1] == 'X')))
    return {first, std::errc::invalid_argument};
  char* end = nullptr;
  // strtof and strtod set errno but never clear it, so a stale ERANGE would reject a good number.
  errno = 0;
  const T value = sizeof(T) == sizeof(float) ? std::strtof(s, &end) : std::strtod(s, &end);
  if (end == s) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - s);
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  out = value;
  return {stop, std::errc()};
}
}  // namespace

std::to_chars_result floatToChars(char* first, char* last, float v) {
  char buf[48];
  int n = 0;
  // 0.25f gives "0.2" at one digit, which reads back differently, then "0.25" at two, which ends
  // the loop. Nine digits are enough for every float, and NaN stops at once through v != v.
  for (int digits = 1; digits <= 9; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v || v != v) break;
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, std::errc()};
}
std::from_chars_result floatFromChars(const char* first, const char* last, float& out) { return parse(first, last, out); }
std::from_chars_result floatFromChars(const char* first, const char* last, double& out) { return parse(first, last, out); }

#endif

}  // namespace engine
