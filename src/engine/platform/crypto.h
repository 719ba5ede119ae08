#pragma once
// AES (ECB with PKCS#7 padding, the cipher of the save file) and standard Base64 with "="
// padding. Texts and byte strings are both `std::string`; no function here throws.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

namespace Base64 {
/// The standard Base64 text of `bytes`, "=" padded, on one line.
std::string encode(std::string_view bytes);
/// The bytes of a standard Base64 text; ASCII blanks and line breaks are skipped. Returns nullopt
/// and says what is wrong in `error` (when given) for any other character, a bad length or
/// misplaced "=".
std::optional<std::string> decode(std::string_view text, std::string* error = nullptr);
}  // namespace Base64

namespace Aes {
/// Encrypts with AES in ECB mode and PKCS#7 padding; the key size (16, 24 or 32 bytes) picks
/// AES-128, -192 or -256. Returns nullopt (with `error`) for a key of any other size.
std::optional<std::string> encryptEcb(std::string_view plain, std::string_view key, std::string* error = nullptr);
/// The reverse; fails (nullopt, with `error`) on a bad key size, a length that is not a whole
/// number of blocks, or bad padding (which is what a wrong key usually gives).
std::optional<std::string> decryptEcb(std::string_view cipher, std::string_view key, std::string* error = nullptr);
}  // namespace Aes

/// The save file's cipher: Base64 of AES-ECB of the text's bytes under the key text's bytes.
std::optional<std::string> encryptText(std::string_view text, std::string_view key, std::string* error = nullptr);
/// The reverse of `encryptText`; fails on bad Base64, a wrong key or bad padding.
std::optional<std::string> decryptText(std::string_view base64, std::string_view key, std::string* error = nullptr);


}  // namespace engine
