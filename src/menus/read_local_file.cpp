/*
 * Looks up localised texts by identifier in a table parsed from an XML resource and kept between
 * calls. GetLocalText asks currentTable for the table, which compares the file's present stamp
 * with the stored one and calls build only when they differ; GetFinalText then picks one
 * language's string. The table holds all languages, so changing `_nowLocalType` takes effect at
 * the next lookup without a new parse. ReadAndLoadXml stands apart from this path: it reads and
 * parses on every call and leaves the kept table alone.
 */
#include "menus/read_local_file.h"

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unordered_map>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/reflect/reflect.h"

namespace game {
namespace fs = std::filesystem;

thread_local Local ReadLocalFile::_nowLocalType = Local::Chinese;
thread_local std::vector<std::string> ReadLocalFile::allTextID;

namespace {

constexpr const char* kResource = "Localization";
// Comments and processing instructions are kept so that they can be refused where they stand.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

// Where the resource lies and which version of it is parsed.
struct Stamp {
  fs::path file;
  off_t size = 0;
  // Tells apart a file put in place of another with the same path, size and modification time.
  ino_t inode = 0;
  time_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};

// The table as a lookup would see it: the last element of each identifier, or why it fails.
struct Table {
  static constexpr bool kContentCache = true;  // parsed again when the file changes
  std::optional<Stamp> stamp;
  // Empty means the table is usable; GetLocalText tests this before it looks at `byId`.
  std::string failure;
  std::unordered_map<std::string, LocalTexts> byId;
};

std::optional<fs::path> resourceFile() { return engine::Resources::find(kResource, {".xml", ".json", ".txt"}); }

// Gives nothing for a path that cannot be examined or is not a regular file, such as a directory;
// a link to a regular file counts as one.
std::optional<Stamp> stampOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{file, st.st_size, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The stamp of the resource as it is now: one stat of the usual file, the full search otherwise.
std::optional<Stamp> currentStamp() {
  if (auto s = stampOf(engine::Resources::contentRoot() / "Resources" / "Localization.xml")) return s;
  const std::optional<fs::path> file = resourceFile();
  return file ? stampOf(*file) : std::nullopt;
}

int lineAt(const std::string& text, ptrdiff_t offset) {
  const auto end = text.begin() + std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

const char* nodeKind(pugi::xml_node_type type) {
  switch (type) {
    case pugi::node_comment: return "a comment";
    case pugi::node_pcdata: return "text";
    case pugi::node_cdata: return "a CDATA section";
    case pugi::node_pi: return "a processing instruction";
    default: return "something other than an element";
  }
}

// A missing attribute becomes a present but empty string, never an absent one, so an element
// lacking a language stays distinct from an unknown identifier. The strings are passed by
// position, so this order must match LocalTexts.
LocalTexts textsOf(const pugi::xml_node& e) {
  auto a = [&](const char* name) { return std::optional<std::string>(e.attribute(name).as_string("")); };
  return {a("english"), a("chinese"), a("tchinese"), a("french"), a("italian"), a("german"),
          a("spanish"), a("russian"), a("polish"), a("portuguese"), a("korean"), a("japanese")};
}

bool parse(const std::string& text, pugi::xml_document& doc, std::string& error) {
  // The parser works on its own copy of the buffer, so `text` stays intact for counting lines
  // afterwards.
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_auto);
  if (r) return true;
  error = "line " + std::to_string(lineAt(text, r.offset)) + ": not well-formed XML (" + r.description() + ")";
  return false;
}

void build(Table& t, const fs::path& file) {
  t.failure.clear();
  t.byId.clear();
  std::string why;
  const std::optional<std::string> text = engine::Resources::readFile(file, &why);
  if (!text) {
    t.failure = "cannot be read: " + why;
    return;
  }
  pugi::xml_document doc;
  if (!parse(*text, doc, t.failure)) return;
  const pugi::xml_node root = doc.child(kResource);
  // The parser accepts several top-level elements, so finding the name is not enough: it must also
  // be the first element. With "Other" before "Localization" the table is refused.
  if (!root || root != doc.document_element()) {
    t.failure = std::string("the document element is \"") + doc.document_element().name() + "\", not \"" + kResource + "\"";
    return;
  }
  for (const pugi::xml_node& n : root.children()) {
    // Whitespace between elements never gets here, because the default parse flags drop text made
    // of whitespace alone; indentation is therefore allowed, while a stray word fails the whole
    // table.
    if (n.type() != pugi::node_element) {
      t.failure = "line " + std::to_string(lineAt(*text, n.offset_debug())) + ": the " + kResource + " element holds " +
                  nodeKind(n.type()) + "; only text elements may stand in it";
      t.byId.clear();
      return;
    }
    // Assignment replaces an earlier entry, which makes the last duplicate win. The element's own
    // name is not checked.
    t.byId[n.attribute("id").as_string("")] = textsOf(n);
  }
}

// The table of the resource as it is on disk now, parsed again only when the file changed. It
// is kept in the session's context: a new session (another content folder) parses afresh.
const Table& currentTable() {
  Table& table = engine::Context::current().part<Table>();
  const std::optional<Stamp> stamp = currentStamp();
  if (!stamp) {
    // Replacing the whole table also clears its stamp, so a file that comes back is parsed even if
    // it is identical to the former one.
    table = Table{};
    table.failure = "missing";
  } else if (stamp != table.stamp) {
    build(table, stamp->file);
    // Stored after a failed build as well, so a broken file is parsed once rather than at every
    // lookup. The stamp was taken before the read, so a change noticed by a later stat leads to
    // another parse.
    table.stamp = stamp;
  }
  return table;
}

}  // namespace

// Checks only that the XML is well-formed, not its document element or what that holds, so it can
// succeed on a file that GetLocalText refuses.
std::unique_ptr<pugi::xml_document> ReadLocalFile::ReadAndLoadXml(std::string* error) {
  std::string why = "missing";
  const std::optional<fs::path> file = resourceFile();
  std::string reason;
  const std::optional<std::string> text = file ? engine::Resources::readFile(*file, &reason) : std::nullopt;
  auto doc = std::make_unique<pugi::xml_document>();
  if (file && !text) why = "cannot be read: " + reason;
  if (!text || !parse(*text, *doc, why)) {
    if (error) *error = why;
    return nullptr;
  }
  return doc;
}

ReadLocalFile::Lookup ReadLocalFile::GetLocalText(const std::string& textID) {
  const Table& t = currentTable();
  if (!t.failure.empty()) {
    // Only a missing resource leaves the stamp empty; the warning then names the usual path.
    const fs::path shown = t.stamp ? t.stamp->file : engine::Resources::contentRoot() / "Resources" / "Localization.xml";
    engine::Log::once(engine::Log::Level::Warning,
                      "localisation table " + shown.string() + ": " + t.failure + "; texts keep what they show");
    return {true, std::nullopt};
  }
  const auto it = t.byId.find(textID);
  return {false, GetFinalText(it == t.byId.end() ? LocalTexts{} : it->second)};
}

std::optional<std::string> ReadLocalFile::GetFinalText(const LocalTexts& _local) {
  switch (_nowLocalType) {
    case Local::Chinese: return _local._chinese;
    case Local::TChinese: return _local._tchinese;
    case Local::Franch: return _local._franch;
    case Local::Italian: return _local._italian;
    case Local::German: return _local._german;
    case Local::Spanish: return _local._spanish;
    case Local::Russian: return _local._russian;
    case Local::Polish: return _local._polish;
    case Local::Portuguese: return _local._portuguese;
    case Local::Korean: return _local._korean;
    case Local::Japanese: return _local._japanese;
    default: return _local._english;
  }
}

void ReadLocalFile::resetClassState() {
  _nowLocalType = Local::Chinese;
  allTextID.clear();
}

void ReadLocalFile::visitClassState(engine::FieldVisitor& v) {
  int language = static_cast<int>(_nowLocalType);
  v.visit("_nowLocalType", language);
  // The number is not range-checked; GetFinalText answers an unknown one with English.
  _nowLocalType = static_cast<Local>(language);  // a visitor that writes fields back sets it too
  engine::field(v, "allTextID", allTextID);
}

}  // namespace game

