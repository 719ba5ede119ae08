#include "engine/platform/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

constexpr std::array<int8_t, 256> decodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const EVP_CIPHER* ecbCipher(size_t keySize) {
  switch (keySize) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

std::string openSslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no detail";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> runEcb(bool encrypt, std::string_view in, std::string_view key, std::string* error) {
  const EVP_CIPHER* cipher = ecbCipher(key.size());
  if (!cipher) {
    fail(error, "AES key of " + std::to_string(key.size()) + " bytes; it must be 16, 24 or 32");
    return std::nullopt;
  }
  if (!encrypt && in.size() % 16 != 0) {
    fail(error, "cipher text of " + std::to_string(in.size()) + " bytes is not a whole number of 16-byte blocks");
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    fail(error, "cannot make an AES context: " + openSslError());
    return std::nullopt;
  }
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, nullptr, encrypt ? 1 : 0) != 1) {
    fail(error, "cannot set up AES: " + openSslError());
    return std::nullopt;
  }
  // OpenSSL lengths are ints; a save file never comes near this, but a hostile input might.
  if (in.size() > static_cast<size_t>(INT32_MAX) - 32) {
    fail(error, "input of " + std::to_string(in.size()) + " bytes is too long");
    return std::nullopt;
  }
  std::string out(in.size() + 16, '\0');
  int n = 0;
  int tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  const bool ok = EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                                   static_cast<int>(in.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), o + n, &tail) == 1;
  if (!ok) {
    ERR_clear_error();
    fail(error, encrypt ? "AES encryption failed" : "AES decryption failed: bad padding (wrong key or damaged data)");
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(n + tail));
  return out;
}
}  // namespace

// ---- Base64 ----

std::string Base64::encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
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
        if (sextets == 2) out += static_cast<char>(acc >> 4 & 0xff);
        if (sextets == 3) {
          out += static_cast<char>(acc >> 10 & 0xff);
          out += static_cast<char>(acc >> 2 & 0xff);
        }
        finished = true;
      }
      continue;
    }
    const int v = table[static_cast<unsigned char>(c)];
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
    fail(error, "not Base64: " + why);
    return std::nullopt;
  }
  return Aes::decryptEcb(*cipher, key, error);
}

}  // namespace engine
