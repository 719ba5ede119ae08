#pragma once
// AES (ECB with PKCS#7 padding, the cipher of the save file), standard Base64 with "=" padding,
// and the save key. Texts and byte strings are both `std::string`; no function here throws.
#include <filesystem>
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

namespace SaveKey {
/// Name of the environment variable that overrides the configured key.
inline constexpr const char* kEnvironment = "QUARTERTURN_SAVE_KEY";
/// The member of the configuration file that holds the default key.
inline constexpr const char* kConfigMember = "saveKey";
/// Reads the default key from `file` from now on; an empty path returns to "config.json" in
/// the content folder (Resources::contentRoot()).
void setConfigFile(const std::filesystem::path& file);
/// The configuration file the default key is read from.
std::filesystem::path configFile();
/// The "saveKey" of the configuration file, read afresh on each call; "" when the file cannot be
/// read or parsed or the member is missing or not a valid key (each problem logged once, the
/// key itself never).
std::string defaultKey();
/// The key in use: the one given to `set`, else $QUARTERTURN_SAVE_KEY, else `defaultKey()`;
/// "" when none of them gives a valid key.
std::string get();
/// Configures the key; it must be exactly 32 printable ASCII characters, else it is refused
/// (with a logged error) and false returned. An empty key returns to the configured one.
bool set(std::string_view key);
/// Whether `key` is a valid save key (32 printable ASCII characters).
bool isValid(std::string_view key);
}  // namespace SaveKey

}  // namespace engine
