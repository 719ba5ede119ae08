/*
 * Turns text into Base64 of AES-ECB cipher text and back. Encryption pads and enciphers first and
 * Base64-encodes second; decryption undoes the two in the opposite order, so a stray character is
 * reported before the key is looked at. Both AES directions share one routine that works on a copy
 * of the input. Failures come back as an empty optional, with the reason written to the caller's
 * string if one was given. Nothing is kept between calls.
 */
#include "engine/platform/crypto.h"

#include <mbedtls/aes.h>

#include <array>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// Inverts kAlphabet at compile time: 'A' maps to 0, '/' to 63, and every other byte to -1. The
// loop stops at 64 so that the string's terminating zero is not entered as a symbol.
constexpr std::array<int8_t, 256> decodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Ties init and free to a scope, so each early return in runEcb still releases the context.
// Copying is off so that one object alone frees it.
struct AesContext {
  mbedtls_aes_context ctx;
  AesContext() { mbedtls_aes_init(&ctx); }
  ~AesContext() { mbedtls_aes_free(&ctx); }
  AesContext(const AesContext&) = delete;
  AesContext& operator=(const AesContext&) = delete;
};

// AES in ECB mode with PKCS#7 padding, block by block: the padding is added on encryption and
// checked (1 to 16 bytes, all equal to their count) on decryption, as OpenSSL's EVP layer does, so
// files written by either read with the other.
std::optional<std::string> runEcb(bool encrypt, std::string_view in, std::string_view key, std::string* error) {
  constexpr size_t kBlock = 16;
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    fail(error, "AES key of " + std::to_string(key.size()) + " bytes; it must be 16, 24 or 32");
    return std::nullopt;
  }
  if (!encrypt && in.size() % kBlock != 0) {
    fail(error, "cipher text of " + std::to_string(in.size()) + " bytes is not a whole number of 16-byte blocks");
    return std::nullopt;
  }
  // Zero passes the whole-blocks test above, but even an empty plain text encrypts to 16 bytes, so
  // empty cipher text cannot be valid. The data.back() below also relies on at least one byte.
  if (!encrypt && in.empty()) {
    fail(error, "AES decryption failed: bad padding (wrong key or damaged data)");
    return std::nullopt;
  }
  AesContext aes;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto bits = static_cast<unsigned int>(key.size() * 8);
  // The two directions need different key schedules, so this choice must agree with `mode` below.
  const int set = encrypt ? mbedtls_aes_setkey_enc(&aes.ctx, k, bits) : mbedtls_aes_setkey_dec(&aes.ctx, k, bits);
  if (set != 0) {
    fail(error, "cannot set up AES (error " + std::to_string(set) + ")");
    return std::nullopt;
  }
  std::string data(in);
  // 5 bytes gain 11 bytes of value 11; 16 bytes gain a whole block of 16s. Something is added
  // every time, so the last byte is a pad count whatever the text ends with.
  if (encrypt) data.append(kBlock - in.size() % kBlock, static_cast<char>(kBlock - in.size() % kBlock));
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  const int mode = encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
  // Each block is overwritten in place. The size is a multiple of 16 in both directions by now, so
  // the last step ends exactly at the end of the data.
  for (size_t i = 0; i < data.size(); i += kBlock) {
    if (mbedtls_aes_crypt_ecb(&aes.ctx, mode, bytes + i, bytes + i) != 0) {
      fail(error, encrypt ? "AES encryption failed" : "AES decryption failed");
      return std::nullopt;
    }
  }
  if (!encrypt) {
    const auto pad = static_cast<unsigned char>(data.back());
    bool good = pad >= 1 && pad <= kBlock;
    // A count of 3 in 32 bytes checks offsets 29 to 31. With a count out of range nothing is
    // subtracted, since up to 255 could take the unsigned start below zero.
    for (size_t i = data.size() - (good ? pad : 0); good && i < data.size(); ++i)
      good = static_cast<unsigned char>(data[i]) == pad;
    if (!good) {
      fail(error, "AES decryption failed: bad padding (wrong key or damaged data)");
      return std::nullopt;
    }
    data.resize(data.size() - pad);
  }
  return data;
}
}  // namespace

// ---- Base64 ----

std::string Base64::encode(std::string_view bytes) {
  std::string out;
  // Four characters for each started group of three: 5 bytes give (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over their neighbours. "Man"
    // becomes 0x4D616E, which splits into 19, 22, 5, 46: "TWFu".
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  // The missing bytes count as zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (rest > 0) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64::decode(std::string_view text, std::string* error) {
  static constexpr std::array<int8_t, 256> table = decodeTable();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int sextets = 0;        // symbols of the current group of four
  int padding = 0;        // "=" of the final group
  bool finished = false;  // the "=" group is complete: only blanks may follow
  size_t symbols = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isBlank(c)) continue;
    if (c == '=') {
      // "=" may only fill the last one or two places of the final group.
      if (finished || sextets < 2) {
        fail(error, "misplaced '=' at offset " + std::to_string(i));
        return std::nullopt;
      }
      ++padding;
      ++symbols;
      if (sextets + padding == 4) {
        // Two symbols hold 12 bits, one byte and 4 filler bits: "TQ==" leaves 1232 in acc, and
        // 1232 >> 4 is 77, 'M'.
        if (sextets == 2) out += static_cast<char>(acc >> 4 & 0xff);
        // Three symbols hold 18 bits, two bytes and 2 filler bits.
        if (sextets == 3) {
          out += static_cast<char>(acc >> 10 & 0xff);
          out += static_cast<char>(acc >> 2 & 0xff);
        }
        finished = true;
      }
      continue;
    }
    const int v = table[static_cast<unsigned char>(c)];
    // Any "=" already seen rules out further symbols, so "TQ=Q" fails here as well as "TQ==TQ==".
    if (v < 0 || padding > 0) {
      const auto byte = static_cast<unsigned char>(c);
      const std::string shown = byte >= 0x20 && byte < 0x7f ? std::string("'") + c + "'"
                                                             : "byte " + std::to_string(byte);
      fail(error, (v < 0 ? "invalid character " : "data after '=' padding: ") + shown + " at offset " +
                      std::to_string(i));
      return std::nullopt;
    }
    acc = acc << 6 | static_cast<uint32_t>(v);
    ++symbols;
    if (++sextets == 4) {
      out += static_cast<char>(acc >> 16 & 0xff);
      out += static_cast<char>(acc >> 8 & 0xff);
      out += static_cast<char>(acc & 0xff);
      sextets = 0;
      acc = 0;
    }
  }
  // Catches text that stops inside a group, such as "TWF" or "TQ=". Blanks are not in the count.
  if (symbols % 4 != 0) {
    fail(error, "length of " + std::to_string(symbols) + " characters is not a multiple of 4");
    return std::nullopt;
  }
  return out;
}

// ---- AES ----

std::optional<std::string> Aes::encryptEcb(std::string_view plain, std::string_view key, std::string* error) {
  return runEcb(true, plain, key, error);
}

std::optional<std::string> Aes::decryptEcb(std::string_view cipher, std::string_view key, std::string* error) {
  return runEcb(false, cipher, key, error);
}

std::optional<std::string> encryptText(std::string_view text, std::string_view key, std::string* error) {
  auto cipher = Aes::encryptEcb(text, key, error);
  if (!cipher) return std::nullopt;
  return Base64::encode(*cipher);
}

std::optional<std::string> decryptText(std::string_view base64, std::string_view key, std::string* error) {
  std::string why;
  auto cipher = Base64::decode(base64, &why);
  if (!cipher) {
    // The decoder writes to a local string so that this prefix can be added; AES errors below
    // reach the caller unchanged.
    fail(error, "not Base64: " + why);
    return std::nullopt;
  }
  return Aes::decryptEcb(*cipher, key, error);
}

}  // namespace engine
