#pragma once
// UTF-8 checks for text that comes from files (saves, settings) before it reaches a JSON parser
// or writer, both of which refuse malformed UTF-8.
#include <string>
#include <string_view>

namespace engine::Utf8 {

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValid(std::string_view text);
/// `text` without a leading UTF-8 byte-order mark.
std::string_view stripBom(std::string_view text);

}  // namespace engine::Utf8
