#pragma once
// Shortest round-trip float text and strict float parsing. std::to_chars and std::from_chars for
// floating point where the standard library has them; elsewhere (emscripten's libc++) the same
// results through the C library: the fewest significant digits that read back as the same value,
// and a parse that, like from_chars, takes no leading blank, "+" or hexadecimal form.
#include <charconv>
#include <system_error>

namespace engine {

/// Writes the shortest text of `v` that reads back as `v` into [first, last).
std::to_chars_result floatToChars(char* first, char* last, float v);
/// Reads a float or double from [first, last) as std::from_chars with the general format does.
std::from_chars_result floatFromChars(const char* first, const char* last, float& out);
std::from_chars_result floatFromChars(const char* first, const char* last, double& out);

}  // namespace engine
