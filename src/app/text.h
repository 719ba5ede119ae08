#pragma once
// Text through SDL_ttf, with fallback per character: every character is set in the Latin and
// Cyrillic face when it has it, else in the CJK face of the text's form (Japanese, Korean,
// simplified or traditional Chinese), else in the first other CJK face that has it, else in
// whatever installed face fontconfig finds for it.
// SDL_ttf sets one face per call, so a line is cut into runs of one face each and the runs are
// put together on a common baseline. Laid-out texts are cached as white textures, tinted when
// drawn, so a fading or recoloured text is not set again.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/graphic.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace app {

/// The written forms of the Han characters, which differ between the four CJK languages.
enum class CjkForm { SimplifiedChinese, TraditionalChinese, Japanese, Korean };

/// The form to set `text` in: Japanese when it holds kana, Korean when it holds hangul, else
/// `languageForm` (the form of the game's language).
CjkForm cjkFormOf(std::u32string_view text, CjkForm languageForm);
/// The form of a language as the settings name it ("Japanese", "Korean", "TChinese", ...).
CjkForm cjkFormOfLanguage(std::string_view languageName);
/// Where the piece of a line that starts at `i` ends (before `stop`): a line may break only
/// between pieces. A piece is a word with the spaces after it, or one Han, kana or hangul
/// character; a bracketed key name ("[Q E]") is one piece; closing punctuation joins the piece
/// before it and opening punctuation the piece after it, so a Chinese or Japanese line neither
/// starts with closing punctuation or a small kana nor ends with opening punctuation. Korean and
/// Latin-script words are kept whole and end at spaces; a hyphen between letters ends one too.
size_t linePieceEnd(std::u32string_view text, size_t i, size_t stop);
/// The lines of `text` as character ranges [begin, end), trailing spaces left out: broken at
/// each '\n', and between pieces where the next piece would make the line wider than
/// `wrapWidth` (`width(begin, end)` gives the width of a range; 0: no wrapping). A piece wider
/// than the line alone is cut inside, where it fills the line.
std::vector<std::pair<size_t, size_t>> breakLines(std::u32string_view text, int wrapWidth,
                                                  const std::function<int(size_t, size_t)>& width);
/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
/// Encodes characters as UTF-8.
std::string encodeUtf8(std::u32string_view text);

/// A font file and the face inside it.
struct FaceFile {
  std::string path;
  int index = 0;
  bool operator<(const FaceFile& o) const { return path != o.path ? path < o.path : index < o.index; }
  bool operator==(const FaceFile&) const = default;
};

/// The installed faces, found through fontconfig once and kept.
class FontCatalog {
public:
  /// The Latin and Cyrillic face (DejaVu Sans where installed); nullopt when fontconfig finds none.
  const std::optional<FaceFile>& primary();
  /// The CJK face for a form (Noto Sans CJK of that form, else WenQuanYi Micro Hei, else any
  /// face fontconfig offers for the form's language); nullopt when none is installed.
  const std::optional<FaceFile>& cjk(CjkForm form);
  /// Puts `face` in place of the one found for `form` (tests: a machine with other fonts).
  void setCjk(CjkForm form, std::optional<FaceFile> face);
  /// Puts `face` in place of what fontconfig offers for `codepoint` (tests, likewise).
  void setCovering(char32_t codepoint, std::optional<FaceFile> face);
  /// Any installed face that has `codepoint`; nullopt when none has it (looked up once each).
  std::optional<FaceFile> covering(char32_t codepoint);
  /// A face named by a text element: content/fonts/<name>.ttf or .otf, else an installed family
  /// of that name; nullopt when neither exists (reported once).
  std::optional<FaceFile> named(std::string_view name);

private:
  bool searched_ = false;
  std::optional<FaceFile> primary_;
  std::map<CjkForm, std::optional<FaceFile>> cjk_;
  std::unordered_map<char32_t, std::optional<FaceFile>> covering_;
  std::map<std::string, std::optional<FaceFile>, std::less<>> named_;
};

class TextRenderer {
public:
  /// A text set in white: its texture and size in pixels.
  struct Block {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  /// One run of a line: characters [begin, end) of the text set in `face`.
  struct Run {
    size_t begin = 0, end = 0;
    int face = 0;  // index into the faces chosen for the text
  };

  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  /// The form used for texts that hold Han characters only (follows the game's language).
  void setLanguageForm(CjkForm form) { languageForm_ = form; }
  /// `text` set at `pixelSize` and wrapped at `wrapWidth` pixels (0: no wrapping), each line
  /// placed by the horizontal part of `alignment`. Null when no face is installed or the text is
  /// empty. The block stays valid until the next call of `endFrame`.
  const Block* render(std::string_view text, std::string_view font, int pixelSize, int wrapWidth,
                      engine::Text::Alignment alignment);
  /// The lines `render` sets `text` in at `pixelSize`, wrapped at `wrapWidth` pixels (tests).
  std::vector<std::u32string> lines(std::string_view text, std::string_view font, int pixelSize, int wrapWidth);
  /// The faces a text is set in, as runs of its characters (tests, and `render`).
  std::vector<Run> runs(std::u32string_view text, std::string_view font, int pixelSize, std::vector<FaceFile>& faces);
  /// Forgets blocks not used for a while, keeping the cache within its budget.
  void endFrame();

  size_t cachedBlocks() const { return blocks_.size(); }
  FontCatalog& catalog() { return catalog_; }

private:
  struct Entry {
    Block block;
    size_t bytes = 0;
    int64_t lastUsed = 0;
  };
  // A text's characters with the open face each is set in.
  struct Setting {
    std::vector<TTF_Font*> faces;  // empty when the text cannot be set
    std::vector<int> faceOf;       // per character, an index into faces
    int width(std::u32string_view text, size_t begin, size_t end) const;  // pixels of [begin, end)
  };
  Setting setting(const std::u32string& text, std::string_view font, int pixelSize);
  TTF_Font* open(const FaceFile& face, int pixelSize);
  // The first of the CJK faces the game knows, its own form's first, that has `c`.
  template <class Provides>
  std::optional<FaceFile> knownFaceFor(char32_t c, CjkForm form, Provides& provides);
  int naturalWidth(const std::u32string& text, std::string_view font, int pixelSize);
  SDL_Surface* layout(const std::u32string& text, std::string_view font, int pixelSize, int wrapWidth, engine::Text::Alignment alignment);

  SDL_Renderer* renderer_;
  FontCatalog catalog_;
  CjkForm languageForm_ = CjkForm::SimplifiedChinese;
  std::map<std::pair<FaceFile, int>, TTF_Font*> fonts_;
  std::list<std::pair<FaceFile, int>> fontOrder_;  // least recently opened first
  std::unordered_map<std::string, Entry> blocks_;
  std::unordered_map<std::string, int> naturalWidths_;  // widest line without wrapping, pixels
  size_t bytes_ = 0;
  int64_t frame_ = 0;
  bool ttfReady_ = false;
};

}  // namespace app
