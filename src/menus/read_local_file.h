#pragma once
// Text lookup by identifier in the localisation table, the resource "Localization": an XML
// document whose element "Localization" holds one element per text, with the identifier in its
// attribute "id" and the text of each language in the attributes "english", "chinese",
// "tchinese", "french", "italian", "german", "spanish", "russian", "polish", "portuguese",
// "korean" and "japanese". The last element with an identifier wins.
//
// Every lookup gives what parsing the table afresh would give. The parsed table is kept while
// the resource file stays the same (path, size, inode and modification time), so a menu that
// starts with many texts parses it once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/local.h"
#include "menus/local_texts.h"

namespace engine {
class FieldVisitor;
}
namespace pugi {
class xml_document;
}

namespace game {

class ReadLocalFile {
public:
  /// The current language of the whole program.
  static thread_local Local _nowLocalType;
  /// Kept for authored data; nothing fills or reads it.
  static thread_local std::vector<std::string> allTextID;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// The outcome of a lookup. `failed`: the table cannot be used (missing, not well-formed, not
  /// a "Localization" element holding only elements); the caller then leaves its text as it is.
  /// Otherwise `text` is the text, or absent when no element has the identifier.
  struct Lookup {
    bool failed = false;
    std::optional<std::string> text;
  };

  /// The table freshly loaded and parsed, or null (with `error`) when it is missing or not
  /// well-formed XML.
  static std::unique_ptr<pugi::xml_document> ReadAndLoadXml(std::string* error = nullptr);
  /// The text of `textID` (exact, case-sensitive) in the current language. A failure is logged
  /// once per problem, naming the file.
  static Lookup GetLocalText(const std::string& textID);
  /// The one of the twelve strings that belongs to the current language; English for a value
  /// outside 1 to 12.
  static std::optional<std::string> GetFinalText(const LocalTexts& _local);
};

}  // namespace game
