#include "app/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Laid-out texts kept as textures: at most this many bytes, and none unused for this many frames.
constexpr size_t kTextCacheBytes = 8u << 20;
constexpr int64_t kTextKeepFrames = 600;
// Open faces (one per face and size).
constexpr size_t kMaxOpenFonts = 24;

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
bool isKana(char32_t c) { return inRange(c, 0x3040, 0x30FF) || inRange(c, 0x31F0, 0x31FF) || inRange(c, 0xFF66, 0xFF9F); }
bool isHangul(char32_t c) { return inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F) || inRange(c, 0xAC00, 0xD7AF); }
bool isHan(char32_t c) {
  return inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0xF900, 0xFAFF) || inRange(c, 0x20000, 0x3FFFF);
}
// Characters a line may break before or after without a space: Chinese and Japanese text has
// none between its words. Korean separates its words with spaces, so hangul breaks like Latin.
bool breaksFreely(char32_t c) { return isHan(c) || isKana(c) || inRange(c, 0x3000, 0x303F) || inRange(c, 0xFF00, 0xFFEF); }
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
// Closing punctuation, small kana, the long-vowel mark and iteration marks stay with the
// character before them: a line does not start with them.
bool noBreakBefore(char32_t c) {
  constexpr std::u32string_view kClosing =
      U"\u3001\u3002\uff0c\uff0e\uff1a\uff1b\uff01\uff1f\uff09\uff3d\uff5d\u300d\u300f\u3011\u3015\u3009\u300b\u3017\u3019"
      U"\uff60\uff61\uff63\uff64\uff65\u2019\u201d\u00bb\u203a\u2026\u2025\u203c\u2047\u2048\u2049\u30fb\u30fc\uff70\u301c"
      U"\u3005\u303b\u309d\u309e\u30fd\u30fe\u30a0.,:;!?)]}%";
  // Small kana: hiragana and katakana, their phonetic extensions and the half-width ones.
  constexpr std::u32string_view kSmallKana =
      U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u3095\u3096"
      U"\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6";
  return kClosing.find(c) != std::u32string_view::npos || kSmallKana.find(c) != std::u32string_view::npos ||
         inRange(c, 0x31F0, 0x31FF) || inRange(c, 0xFF67, 0xFF6F);
}

// Opening punctuation stays with the character after it: a line does not end with it.
bool noBreakAfter(char32_t c) {
  return std::u32string_view(U"([{\u300c\u300e\u3010\u3014\u3008\u300a\u3016\u3018\u2018\u201c\u00ab\u2039\u00a1\u00bf\uff08\uff3b\uff5b\uff5f\uff62")
             .find(c) != std::u32string_view::npos;
}

// A letter of a word (not a digit, space, punctuation or a character that breaks freely).
bool isLetter(char32_t c) {
  if (c < 0x80) return std::isalpha(static_cast<int>(c)) != 0;
  return !isSpace(c) && !breaksFreely(c) && !noBreakBefore(c) && !noBreakAfter(c);
}
bool isHyphen(char32_t c) { return c == U'-' || c == 0x2010; }

}  // namespace

size_t linePieceEnd(std::u32string_view text, size_t i, size_t stop) {
  stop = std::min(stop, text.size());
  if (i >= stop) return i;
  size_t e = i;
  // Opening punctuation, with any space set after it ("« oui »"), goes with what follows.
  while (e < stop && noBreakAfter(text[e]) && text[e] != U'[') {
    ++e;
    while (e < stop && isSpace(text[e])) ++e;
  }
  if (e < stop && text[e] == U'[') {
    // A key name in brackets ("[Q E]", "[← →]") is one piece, never cut between its keys.
    const size_t close = text.find(U']', e);
    e = close != std::u32string_view::npos && close < stop ? close + 1 : e + 1;
  } else if (e < stop && breaksFreely(text[e])) {
    ++e;
  } else {
    while (e < stop && !isSpace(text[e]) && text[e] != U'[' && !(breaksFreely(text[e]) && !noBreakBefore(text[e]))) {
      ++e;
      // A hyphen between letters ends a piece ("Sprung-|Block"); one between digits ("4-7") does not.
      if (isHyphen(text[e - 1]) && e - 1 > i && isLetter(text[e - 2]) && e < stop && isLetter(text[e])) break;
    }
  }
  while (e < stop && noBreakBefore(text[e])) ++e;
  size_t spaces = e;
  while (spaces < stop && isSpace(text[spaces])) ++spaces;
  // Punctuation set off by a space ("lumineuse :", "vraiment !") still stays with its word.
  if (spaces > e && spaces < stop && noBreakBefore(text[spaces]) && !isLetter(text[spaces])) {
    e = spaces;
    while (e < stop && noBreakBefore(text[e])) ++e;
    spaces = e;
    while (spaces < stop && isSpace(text[spaces])) ++spaces;
  }
  e = spaces;
  return e == i ? i + 1 : e;
}

std::vector<std::pair<size_t, size_t>> breakLines(std::u32string_view text, int wrapWidth,
                                                  const std::function<int(size_t, size_t)>& width) {
  std::vector<std::pair<size_t, size_t>> lines;
  auto trimmed = [&](size_t begin, size_t end) {
    while (end > begin && isSpace(text[end - 1])) --end;
    return end;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find(U'\n', start);
    if (stop == std::u32string_view::npos) stop = text.size();
    size_t lineBegin = start, i = start;
    while (i < stop) {
      const size_t e = linePieceEnd(text, i, stop);
      const size_t visibleEnd = trimmed(i, e);
      if (wrapWidth <= 0 || width(lineBegin, visibleEnd) <= wrapWidth) {
        i = e;
        continue;
      }
      if (i > lineBegin) {
        // The piece goes to the next line, where it is measured again on its own.
        lines.emplace_back(lineBegin, trimmed(lineBegin, i));
        lineBegin = i;
        continue;
      }
      // A piece wider than the line on its own (a long word, a long key name) is cut where it
      // fills the line, though not before a character that may not start a line nor after one
      // that may not end it.
      size_t cut = lineBegin + 1;
      while (cut + 1 < visibleEnd && width(lineBegin, cut + 1) <= wrapWidth) ++cut;
      while (cut > lineBegin + 1 && (noBreakBefore(text[cut]) || noBreakAfter(text[cut - 1]))) --cut;
      if (cut >= visibleEnd) {
        i = e;  // one character wider than the line: it stands alone on its line
        continue;
      }
      // Inside a bracketed key name, at its last space that fits, if it has one.
      size_t space = cut, after = cut;
      for (; space > lineBegin + 1; --space) {
        if (!isSpace(text[space]) || isSpace(text[space - 1])) continue;
        after = space;
        while (after < visibleEnd && isSpace(text[after])) ++after;
        if (!noBreakBefore(text[after]) && !noBreakAfter(text[space - 1])) break;
      }
      if (space > lineBegin + 1) {
        lines.emplace_back(lineBegin, space);
        lineBegin = i = after;
        continue;
      }
      lines.emplace_back(lineBegin, cut);
      lineBegin = i = cut;
    }
    lines.emplace_back(lineBegin, trimmed(lineBegin, stop));
    start = stop + 1;
  }
  return lines;
}

// The input is taken as valid code points and is not checked. U+0142 takes the two-byte branch:
// 0xC0 | 5 and 0x80 | 2 give C5 82.
std::string encodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

#ifdef __EMSCRIPTEN__
// The browser build has no fontconfig: its faces ship with the page, in this order of choice.
struct ShippedFace {
  const char* family;
  const char* path;
};
constexpr ShippedFace kShippedFaces[] = {
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf"},
    {"WenQuanYi Micro Hei", "/fonts/wqy-microhei.ttf"},
};

bool covers(const char* path, std::u32string_view mustHave) {
  if (TTF_Init() != 0) return false;
  bool all = false;
  if (TTF_Font* f = TTF_OpenFont(path, 12)) {
    all = std::all_of(mustHave.begin(), mustHave.end(), [&](char32_t c) { return TTF_GlyphIsProvided32(f, c) != 0; });
    TTF_CloseFont(f);
  }
  TTF_Quit();
  return all;
}

// The first shipped face of `family` (any for none or "sans-serif") that has every one of
// `mustHave`; the language plays no part with so few faces.
std::optional<FaceFile> matchFamily(const char* family, const char* lang, std::u32string_view mustHave) {
  const bool any = !family || strcasecmp(family, "sans-serif") == 0;
  for (const ShippedFace& f : kShippedFaces)
    if ((any || strcasecmp(family, f.family) == 0) && covers(f.path, mustHave)) return FaceFile{f.path, 0};
  return std::nullopt;
}
#else
// The first face fontconfig matches for `pattern` that has every one of `mustHave`.
std::optional<FaceFile> matchFace(FcPattern* pattern, std::u32string_view mustHave) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<FaceFile> face;
  FcCharSet* charset = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  const bool covers = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                      std::all_of(mustHave.begin(), mustHave.end(), [&](char32_t c) { return FcCharSetHasChar(charset, c); });
  if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    face = FaceFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return face;
}

std::optional<FaceFile> matchFamily(const char* family, const char* lang, std::u32string_view mustHave) {
  FcPattern* p = FcPatternCreate();
  if (family) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (lang) {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(p, FC_LANG, ls);
    FcLangSetDestroy(ls);
  }
  return matchFace(p, mustHave);
}
#endif

struct CjkChoice {
  CjkForm form;
  const char* lang;
  const char* notoFamily;
  std::u32string_view probe;  // characters a face of this form must have
};
// The two Chinese rows differ in their last probe character, U+8FD9 against U+9019, so a face that
// has only one of the two forms is refused for the other.
constexpr CjkChoice kCjkChoices[] = {
    {CjkForm::SimplifiedChinese, "zh-cn", "Noto Sans CJK SC", U"\u4e2d\u6587\u8fd9"},
    {CjkForm::TraditionalChinese, "zh-tw", "Noto Sans CJK TC", U"\u4e2d\u6587\u9019"},
    {CjkForm::Japanese, "ja", "Noto Sans CJK JP", U"\u3042\u30a2\u65e5"},
    {CjkForm::Korean, "ko", "Noto Sans CJK KR", U"\uac00\ud55c"},
};

}  // namespace

// A malformed byte becomes U+FFFD and the reading goes on at the very next byte, so one bad byte
// does not swallow the good text after it. E4 B8 41 gives two U+FFFD and then "A", because E4
// wants two more bytes and B8 cannot start a character.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading bits tell how many bytes follow: 110 one, 1110 two, 11110 three; -1 marks a byte
    // that cannot start a character. For C5 82 that is one, and (5 << 6) | 2 gives U+0142.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

// One kana settles the matter at once, but Hangul is only weighed at the end, so a text with both
// counts as Japanese. Han characters alone do not tell the form, and the language decides.
CjkForm cjkFormOf(std::u32string_view text, CjkForm languageForm) {
  bool hangul = false;
  for (char32_t c : text) {
    if (isKana(c)) return CjkForm::Japanese;
    hangul |= isHangul(c);
  }
  return hangul ? CjkForm::Korean : languageForm;
}

// Every other name, an unknown one included, gives the simplified Chinese form.
CjkForm cjkFormOfLanguage(std::string_view name) {
  if (name == "Japanese") return CjkForm::Japanese;
  if (name == "Korean") return CjkForm::Korean;
  if (name == "TChinese") return CjkForm::TraditionalChinese;
  return CjkForm::SimplifiedChinese;
}

// ---- the font catalogue ----

const std::optional<FaceFile>& FontCatalog::primary() {
  // The flag is separate from the result, so that a search that found nothing is not made again
  // for each text.
  if (!searched_) {
    searched_ = true;
    // A face for Latin with every Polish letter and for Cyrillic.
    constexpr std::u32string_view kProbe = U"Aa\u0105\u0142\u017c\u0416\u044f";
    // Each try asks for less than the one before: a named family with all the probe letters, then
    // any sans-serif with them, then one that has at least "A".
    primary_ = matchFamily("DejaVu Sans", nullptr, kProbe);
    if (!primary_) primary_ = matchFamily("sans-serif", "pl", kProbe);
    if (!primary_) primary_ = matchFamily("sans-serif", nullptr, U"A");
    if (!primary_) engine::Log::once(engine::Log::Level::Error, "text: fontconfig finds no font; texts are not drawn (scripts/install-deps installs the fonts)");
  }
  return primary_;
}

void FontCatalog::setCjk(CjkForm form, std::optional<FaceFile> face) { cjk_[form] = std::move(face); }

void FontCatalog::setCovering(char32_t codepoint, std::optional<FaceFile> face) { covering_[codepoint] = std::move(face); }

const std::optional<FaceFile>& FontCatalog::cjk(CjkForm form) {
  auto it = cjk_.find(form);
  if (it != cjk_.end()) return it->second;
  std::optional<FaceFile> face;
  for (const CjkChoice& c : kCjkChoices) {
    if (c.form != form) continue;
    face = matchFamily(c.notoFamily, c.lang, c.probe);
    if (!face) face = matchFamily("WenQuanYi Micro Hei", c.lang, c.probe);
    if (!face) face = matchFamily(nullptr, c.lang, c.probe);
  }
  if (!face) engine::Log::once(engine::Log::Level::Warning, "text: no CJK font is installed; such characters are drawn as boxes");
  // An empty result is stored as well, so a missing font costs one search per form.
  return cjk_.emplace(form, face).first->second;
}

std::optional<FaceFile> FontCatalog::covering(char32_t c) {
  auto it = covering_.find(c);
  if (it != covering_.end()) return it->second;
  const std::u32string one(1, c);
#ifdef __EMSCRIPTEN__
  std::optional<FaceFile> face = matchFamily(nullptr, nullptr, one);
#else
  FcPattern* p = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, c);
  FcPatternAddCharSet(p, FC_CHARSET, cs);
  FcCharSetDestroy(cs);
  std::optional<FaceFile> face = matchFace(p, one);
#endif
  covering_.emplace(c, face);
  return face;
}

std::optional<FaceFile> FontCatalog::named(std::string_view name) {
  auto it = named_.find(name);
  if (it != named_.end()) return it->second;
  std::optional<FaceFile> face;
  const bool plain = name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos;
  if (plain) {
    for (const char* ext : {".ttf", ".otf"})
      if (auto file = engine::Resources::contentFile("fonts/" + std::string(name) + ext)) {
        face = FaceFile{file->string(), 0};
        break;
      }
  }
#ifdef __EMSCRIPTEN__
  for (const ShippedFace& f : kShippedFaces)
    if (!face && strcasecmp(f.family, std::string(name).c_str()) == 0) face = FaceFile{f.path, 0};
#else
  if (!face) {
    // An installed family of exactly that name (fontconfig would otherwise offer a stand-in).
    FcPattern* p = FcPatternCreate();
    const std::string family(name);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
      FcChar8* got = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(m, FC_FAMILY, 0, &got) == FcResultMatch && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
          strcasecmp(reinterpret_cast<const char*>(got), family.c_str()) == 0) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        face = FaceFile{reinterpret_cast<const char*>(file), index};
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
  }
#endif
  if (!face)
    engine::Log::once(engine::Log::Level::Warning,
                      "text: no font \"" + std::string(name) + "\" (content/fonts/" + std::string(name) + ".ttf or an installed family); using the default font");
  named_.emplace(std::string(name), face);
  return face;
}

// ---- the renderer ----

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  // The result is kept because runs and render give nothing without SDL_ttf, and because TTF_Quit
  // must only answer an init that worked.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) engine::Log::error(std::string("text: SDL_ttf does not start: ") + TTF_GetError());
}

// Fonts are closed before TTF_Quit, which ends the library they belong to. The textures belong to
// the SDL renderer, so this object has to be destroyed before that renderer.
TextRenderer::~TextRenderer() {
  for (auto& [key, e] : blocks_) SDL_DestroyTexture(e.block.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ttfReady_) TTF_Quit();
}

// Gives the same open font for the same face and size. A failed open returns null and is not
// remembered, so the next call tries again.
TTF_Font* TextRenderer::open(const FaceFile& face, int pixelSize) {
  const auto key = std::make_pair(face, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
  if (!f) {
    engine::Log::once(engine::Log::Level::Warning, "text: cannot open the font " + face.path + ": " + TTF_GetError());
    return nullptr;
  }
  // The font opened longest ago is closed, however recently it was used, since a hit above does
  // not change the order. A returned pointer is therefore good only until its font's turn comes.
  if (fonts_.size() >= kMaxOpenFonts) {
    TTF_CloseFont(fonts_[fontOrder_.front()]);
    fonts_.erase(fontOrder_.front());
    fontOrder_.pop_front();
  }
  fonts_.emplace(key, f);
  fontOrder_.push_back(key);
  return f;
}

template <class Provides>
std::optional<FaceFile> TextRenderer::knownFaceFor(char32_t c, CjkForm form, Provides& provides) {
  // The face of the text's own form first, then the other CJK faces: the face installed for one
  // language (a Korean face, say) may lack characters that another has (简 and 体).
  if (const auto& own = catalog_.cjk(form); own && provides(*own, c)) return own;
  for (CjkForm other : {CjkForm::SimplifiedChinese, CjkForm::TraditionalChinese, CjkForm::Japanese, CjkForm::Korean})
    if (other != form)
      if (const auto& f = catalog_.cjk(other); f && provides(*f, c)) return f;
  return std::nullopt;
}

std::vector<TextRenderer::Run> TextRenderer::runs(std::u32string_view text, std::string_view font, int pixelSize,
                                                  std::vector<FaceFile>& faces) {
  faces.clear();
  std::vector<Run> out;
  if (!ttfReady_) return out;
  std::optional<FaceFile> first = font.empty() ? std::nullopt : catalog_.named(font);
  if (!first) first = catalog_.primary();
  if (!first) return out;
  faces.push_back(*first);
  TTF_Font* base = open(*first, pixelSize);
  if (!base) return out;
  const CjkForm form = cjkFormOf(text, languageForm_);
  auto faceIndex = [&](const FaceFile& f) {
    auto it = std::find(faces.begin(), faces.end(), f);
    if (it != faces.end()) return static_cast<int>(it - faces.begin());
    faces.push_back(f);
    return static_cast<int>(faces.size() - 1);
  };
  auto provides = [&](const FaceFile& f, char32_t c) {
    TTF_Font* t = open(f, pixelSize);
    return t && TTF_GlyphIsProvided32(t, c);
  };
  int current = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    int face = current;
    // Spaces and controls stay with the run they are in, so they do not split it.
    if (!isSpace(c) && c >= 0x20) {
      if (TTF_GlyphIsProvided32(base, c)) {
        face = 0;
      } else if (const std::optional<FaceFile> known = knownFaceFor(c, form, provides)) {
        face = faceIndex(*known);
      } else if (auto other = catalog_.covering(c); other && provides(*other, c)) {
        face = faceIndex(*other);
      } else {
        face = 0;  // drawn as the base face's missing-glyph box
      }
    }
    if (out.empty() || out.back().face != face) out.push_back({i, i, face});
    out.back().end = i + 1;
    current = face;
  }
  return out;
}

TextRenderer::Setting TextRenderer::setting(const std::u32string& text, std::string_view font, int pixelSize) {
  Setting out;
  std::vector<FaceFile> faceFiles;
  const std::vector<Run> runList = runs(text, font, pixelSize, faceFiles);
  if (runList.empty()) return out;
  for (const FaceFile& f : faceFiles) out.faces.push_back(open(f, pixelSize));
  out.faceOf.assign(text.size(), 0);
  for (const Run& r : runList)
    for (size_t i = r.begin; i < r.end; ++i) out.faceOf[i] = r.face;
  return out;
}

int TextRenderer::Setting::width(std::u32string_view text, size_t a, size_t b) const {
  int w = 0;
  while (a < b) {
    size_t e = a;
    while (e < b && faceOf[e] == faceOf[a] && text[e] != '\n') ++e;
    if (e == a) {
      ++a;
      continue;
    }
    int pw = 0, ph = 0;
    if (TTF_Font* f = faces[static_cast<size_t>(faceOf[a])]) TTF_SizeUTF8(f, encodeUtf8(text.substr(a, e - a)).c_str(), &pw, &ph);
    w += pw;
    a = e;
  }
  return w;
}

std::vector<std::u32string> TextRenderer::lines(std::string_view text, std::string_view font, int pixelSize, int wrapWidth) {
  const std::u32string chars = decodeUtf8(text);
  const Setting set = setting(chars, font, pixelSize);
  std::vector<std::u32string> out;
  if (set.faces.empty()) return out;
  for (const auto& [b, e] : breakLines(chars, wrapWidth, [&](size_t x, size_t y) { return set.width(chars, x, y); }))
    out.push_back(chars.substr(b, e - b));
  return out;
}

SDL_Surface* TextRenderer::layout(const std::u32string& text, std::string_view font, int pixelSize, int wrapWidth,
                                  engine::Text::Alignment alignment) {
  const Setting set = setting(text, font, pixelSize);
  if (set.faces.empty()) return nullptr;
  const std::vector<TTF_Font*>& faces = set.faces;
  const std::vector<int>& faceOf = set.faceOf;
  auto measure = [&](size_t x, size_t y) { return set.width(text, x, y); };

  int ascent = 0, descent = 0, lineSkip = 0;
  for (TTF_Font* f : faces) {
    if (!f) continue;
    ascent = std::max(ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    lineSkip = std::max(lineSkip, TTF_FontLineSkip(f));
  }
  lineSkip = std::max(lineSkip, ascent + descent);

  // Lines as character ranges: hard breaks at '\n', soft ones between pieces.
  struct Line {
    size_t begin, end;
    int width;
  };
  std::vector<Line> lines;
  for (const auto& [lb, le] : breakLines(text, wrapWidth, measure)) lines.push_back({lb, le, 0});
  // As wide as the widest line: the block is placed in its rectangle by the same alignment as
  // its lines are placed in it, which puts each line where the alignment wants it.
  int blockWidth = 1;
  for (Line& l : lines) {
    l.width = measure(l.begin, l.end);
    blockWidth = std::max(blockWidth, l.width);
  }
  const int blockHeight = std::max(1, static_cast<int>(lines.size() - 1) * lineSkip + ascent + descent);
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, blockWidth, blockHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) return nullptr;
  SDL_FillRect(block, nullptr, 0x00FFFFFF);

  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const SDL_Color white{255, 255, 255, 255};
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& l = lines[n];
    int x = column == 0 ? 0 : column == 1 ? (blockWidth - l.width) / 2 : blockWidth - l.width;
    const int top = static_cast<int>(n) * lineSkip;
    size_t a = l.begin;
    while (a < l.end) {
      size_t e = a;
      while (e < l.end && faceOf[e] == faceOf[a]) ++e;
      TTF_Font* f = faces[faceOf[a]];
      const std::string utf8 = encodeUtf8(std::u32string_view(text).substr(a, e - a));
      int advance = 0, ignored = 0;
      if (f) TTF_SizeUTF8(f, utf8.c_str(), &advance, &ignored);
      if (SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, utf8.c_str(), white) : nullptr) {
        // Glyphs are white; keep the stronger coverage where two runs touch.
        SDL_Surface* src = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (src) {
          const int y0 = top + ascent - TTF_FontAscent(f);
          SDL_LockSurface(src);
          for (int y = 0; y < src->h; ++y) {
            const int dy = y0 + y;
            if (dy < 0 || dy >= block->h) continue;
            const auto* sp = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
            auto* dp = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block->pixels) + dy * block->pitch);
            for (int xx = 0; xx < src->w; ++xx) {
              const int dx = x + xx;
              if (dx < 0 || dx >= block->w) continue;
              const uint32_t sa = sp[xx] >> 24;
              if (sa > (dp[dx] >> 24)) dp[dx] = (sa << 24) | 0x00FFFFFF;
            }
          }
          SDL_UnlockSurface(src);
          if (src != s) SDL_FreeSurface(src);
        }
        SDL_FreeSurface(s);
      }
      x += advance;
      a = e;
    }
  }
  return block;
}

int TextRenderer::naturalWidth(const std::u32string& text, std::string_view font, int pixelSize) {
  std::vector<FaceFile> files;
  int widest = 0, line = 0;
  for (const Run& r : runs(text, font, pixelSize, files)) {
    TTF_Font* f = open(files[r.face], pixelSize);
    size_t a = r.begin;
    while (a < r.end) {
      // With no newline left, find gives the largest size_t, and the run's end is taken.
      const size_t e = std::min(r.end, text.find(U'\n', a));
      int w = 0, h = 0;
      if (f && e > a) TTF_SizeUTF8(f, encodeUtf8(std::u32string_view(text).substr(a, e - a)).c_str(), &w, &h);
      // The sum carries on from run to run and starts afresh only at a newline, because one line
      // may use several faces.
      line += w;
      if (e < r.end) {
        widest = std::max(widest, line);
        line = 0;
      }
      a = e + 1;
    }
  }
  return std::max(widest, line);
}

// The block stays in the cache, which owns its texture. endFrame may drop it, so callers ask again
// each frame instead of keeping the pointer.
const TextRenderer::Block* TextRenderer::render(std::string_view text, std::string_view font, int pixelSize, int wrapWidth,
                                                engine::Text::Alignment alignment) {
  if (text.empty() || pixelSize <= 0 || !ttfReady_) return nullptr;
  const std::u32string chars = decodeUtf8(text);
  // Part of the key, because the same Han text is drawn with another face when the language
  // changes.
  const CjkForm form = cjkFormOf(chars, languageForm_);
  std::string key;
  key.reserve(text.size() + font.size() + 32);
  // A separator stands between the parts so that they do not run together. Up to here the key
  // holds all that the natural width depends on, so it also serves naturalWidths_; the width and
  // alignment are added afterwards.
  key.append(font).append(1, '\x1f').append(std::to_string(pixelSize)).append(1, '\x1f');
  key.append(1, static_cast<char>('0' + static_cast<int>(form))).append(1, '\x1f').append(text);
  // A text that fits its width is laid out the same whatever the width, so a rectangle that
  // changes size (a scale animation) does not set it again.
  if (wrapWidth > 0) {
    auto natural = naturalWidths_.find(key);
    if (natural == naturalWidths_.end()) natural = naturalWidths_.emplace(key, naturalWidth(chars, font, pixelSize)).first;
    // For a text 180 wide, rectangles of 200 and 190 both turn into 0 and share one block, while
    // 170 is wrapped and kept under its own key.
    if (natural->second <= wrapWidth) wrapWidth = 0;
  }
  key.append(1, '\x1f').append(std::to_string(wrapWidth)).append(1, '\x1f');
  // Alignments that differ only in their vertical part share a block, because layout uses the
  // column alone.
  key.append(1, static_cast<char>('0' + static_cast<int>(alignment) % 3));
  if (auto it = blocks_.find(key); it != blocks_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.block;
  }
  SDL_Surface* surface = layout(chars, font, pixelSize, wrapWidth, alignment);
  // A failure is not cached, so the next call tries the layout again.
  if (!surface) return nullptr;
  Entry e;
  e.block.width = surface->w;
  e.block.height = surface->h;
  // Four bytes per pixel: a block of 300 by 40 counts as 48000 bytes.
  e.bytes = static_cast<size_t>(surface->w) * surface->h * 4;
  e.lastUsed = frame_;
  // Without a renderer the block has its size but no texture, which is enough to measure a text.
  if (renderer_) {
    e.block.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (e.block.texture) SDL_SetTextureBlendMode(e.block.texture, SDL_BLENDMODE_BLEND);
  }
  SDL_FreeSurface(surface);
  bytes_ += e.bytes;
  return &blocks_.emplace(std::move(key), e).first->second.block;
}

void TextRenderer::endFrame() {
  ++frame_;
  // The whole table is emptied at once; the only cost is that the widths are measured again.
  if (naturalWidths_.size() > 4096) naturalWidths_.clear();
  // The byte count is lowered before the entry goes, and the iterator after it is returned so that
  // the loop can continue while erasing.
  auto drop = [&](auto it) {
    SDL_DestroyTexture(it->second.block.texture);
    bytes_ -= it->second.bytes;
    return blocks_.erase(it);
  };
  // A block last used in frame 0 is still kept when the counter reaches 600 and is dropped at 601.
  for (auto it = blocks_.begin(); it != blocks_.end();)
    it = it->second.lastUsed < frame_ - kTextKeepFrames ? drop(it) : std::next(it);
  // If the size limit is still exceeded, the blocks unused for longest go first, one at a time.
  while (bytes_ > kTextCacheBytes && !blocks_.empty()) {
    auto oldest = std::min_element(blocks_.begin(), blocks_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    // The counter has already moved on, so blocks drawn in the frame just ended carry frame_ - 1.
    // They are kept even when together they exceed the limit, or they would be laid out again in
    // each frame.
    if (oldest->second.lastUsed >= frame_ - 1) break;  // everything left is on screen
    drop(oldest);
  }
}

}  // namespace app
