/*
 * Keeps the settings in a map in memory and mirrors them to a JSON file. load fills the map at
 * construction and accepts the file whole or not at all; the typed getters go through find, which
 * checks the stored kind. Setters check their value and end in put, which, like deleteKey, counts
 * a change, sets dirty_ and saves. dirty_ stays set until a write succeeds, so that a later save
 * or the destructor tries again. The shared store and the change count live in the current
 * Context.
 */
#include "engine/platform/settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>

#include "engine/core/charconv.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/files.h"
#include "engine/platform/utf8.h"

namespace engine {
namespace {
using nlohmann::json;

constexpr const char* kFileName = "settings.json";

const char* typeName(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

// The float as the shortest decimal that reads back as the same float, so that 0.8f is written
// as 0.8 rather than 0.800000011920929.
double asWrittenDouble(float value) {
  // The text is read back as a double, not as a float, and that makes the difference: 0.8f prints
  // as "0.8", which then becomes the double nearest to 0.8 instead of the widened float.
  char buf[32];
  const auto end = floatToChars(buf, buf + sizeof buf, value).ptr;
  double d = value;
  floatFromChars(buf, end, d);
  return d;
}

// The count sits beside the store, not in it, so that it survives resetShared and does not start
// again with a new store.
struct SharedSettings {
  std::unique_ptr<Settings> store;
  uint64_t changes = 0;  // changes to any store of this session, and replacements of the shared one
};
SharedSettings& sharedState() { return Context::current().part<SharedSettings>(); }
std::unique_ptr<Settings>& sharedStore() { return sharedState().store; }
uint64_t& changes() { return sharedState().changes; }
}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

Settings::~Settings() {
  if (dirty_) save();
}

Settings& Settings::shared() {
  auto& s = sharedStore();
  if (!s) {
    auto file = DataDir::file(kFileName);
    s = std::make_unique<Settings>(file ? *file : std::filesystem::path(kFileName));
  }
  return *s;
}

// Destroying the store also writes changes that are still unsaved, through its destructor.
// References from an earlier `shared` are dangling afterwards.
void Settings::resetShared() {
  sharedStore().reset();
  ++changes();
}

uint64_t Settings::changeCount() { return changes(); }

// `problem` carries the verdict through the steps: readCapped, the parser and the two shape checks
// can each fill it, and the shape checks run only while it is empty. A missing or unreadable file
// returns early and is not moved, since nothing shows that it is damaged.
void Settings::load() {
  values_.clear();
  dirty_ = false;
  std::string error, problem;
  Files::ReadFault fault = Files::ReadFault::None;
  std::optional<std::string> text = Files::readCapped(file_, Files::kDataFileCap, problem, &fault);
  if (fault == Files::ReadFault::Missing) return;  // the first run
  if (fault == Files::ReadFault::Unreadable) {
    Log::warning("settings: cannot read " + file_.string() + ": " + problem + "; using the defaults");
    Notices::post({"settings", "UI_NOTICE_SETTINGS_UNREADABLE", {file_.string()}});
    return;
  }
  // What is not a regular file, or is far larger than any settings the game writes, is damaged
  // (problem says how); what was read is text without its byte-order mark.
  if (text && Utf8::stripBom(*text).size() != text->size()) text->erase(0, 3);
  json doc;
  if (text) {
    try {
      doc = json::parse(*text);
    } catch (const json::exception& e) {  // a parse error, or a number too large for a double
      problem = e.what();
      // Drop the library's "[json.exception.parse_error.101] " tag; keep line, column and cause.
      if (const size_t cut = problem.find("] "); problem.starts_with("[json.") && cut != std::string::npos)
        problem.erase(0, cut + 2);
    }
  }
  if (problem.empty() && !doc.is_object())
    problem = std::string("the top level is ") + typeName(doc) + ", not an object";
  if (problem.empty())
    for (const auto& [key, value] : doc.items())
      if (!value.is_number() && !value.is_string()) {
        problem = "\"" + key + "\" holds " + typeName(value) + "; values must be numbers or strings";
        break;
      }
  if (!problem.empty()) {
    std::string kept;
    // Done at load, before a set can save, because writeAtomic would replace the damaged content.
    if (const auto aside = Files::keepAside(file_, &error)) {
      kept = "kept the file as " + aside->filename().string();
      Notices::post({"settings", "UI_NOTICE_SETTINGS_DAMAGED", {aside->string()}});
    } else {
      kept = "could not keep it aside (" + error + ")";
      Notices::post({"settings", "UI_NOTICE_SETTINGS_UNREADABLE", {file_.string()}});
    }
    Log::warning("settings file " + file_.string() + " is damaged: " + problem + "; using the defaults, " + kept);
    return;
  }
  for (auto& [key, value] : doc.items()) values_.emplace(key, value);
}

// The kind is judged by how a number is stored, not by its value: 2.0 in the file is a float and
// does not fit Kind::Int, while Kind::Number takes both 2 and 2.0. An absent key is silent, a
// wrong kind is logged. The pointer leads into values_, so it must not be used after the key is
// deleted.
const json* Settings::find(std::string_view key, Kind wanted) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  const json& v = it->second;
  const bool fits = wanted == Kind::String ? v.is_string()
                    : wanted == Kind::Int  ? v.is_number_integer()
                                           : v.is_number();
  if (fits) return &v;
  const char* name = wanted == Kind::String ? "a string" : wanted == Kind::Int ? "a whole number" : "a number";
  Log::once(Log::Level::Warning, "settings file " + file_.string() + ": \"" + std::string(key) + "\" holds " +
                                     (v.is_number_float() ? "a fraction"
                                      : v.is_number()     ? "a whole number"
                                                          : typeName(v)) +
                                     ", not " + name + "; using the default");
  return nullptr;
}

int Settings::getInt(std::string_view key, int fallback) const {
  const json* v = find(key, Kind::Int);
  if (!v) return fallback;
  // The parser stores whole numbers without a minus sign as unsigned, so these are compared as
  // uint64_t: 3000000000 exceeds INT_MAX and gives the fallback. Negative ones, and those stored
  // by setInt, take the signed path below.
  if (v->is_number_unsigned()) {
    const auto u = v->get<uint64_t>();
    return u <= static_cast<uint64_t>(INT_MAX) ? static_cast<int>(u) : fallback;
  }
  const auto i = v->get<int64_t>();
  return i >= INT_MIN && i <= INT_MAX ? static_cast<int>(i) : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
  const json* v = find(key, Kind::Number);
  if (!v) return fallback;
  const double d = v->get<double>();
  // A double beyond the range of float, such as 1e300, turns infinite in the cast and gives the
  // fallback.
  return std::isfinite(static_cast<float>(d)) ? static_cast<float>(d) : fallback;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
  const json* v = find(key, Kind::String);
  return v ? v->get<std::string>() : std::string(fallback);
}

void Settings::setInt(std::string_view key, int value) { put(key, json(value)); }

void Settings::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::warning("settings: refused a value that is not a finite number for \"" + std::string(key) + "\"");
    return;
  }
  put(key, json(asWrittenDouble(value)));
}

void Settings::setString(std::string_view key, std::string_view value) {
  // Checked before storing, because dump throws on malformed UTF-8 and one such string in the map
  // would stop every later save too.
  if (!Utf8::isValid(value)) {
    Log::warning("settings: refused a value for \"" + std::string(key) + "\" that is not valid UTF-8");
    return;
  }
  put(key, json(std::string(value)));
}

bool Settings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  ++changes();
  dirty_ = true;
  save();
}

void Settings::put(std::string_view key, json value) {
  if (!Utf8::isValid(key)) {
    Log::warning("settings: refused a key that is not valid UTF-8");
    return;
  }
  const auto it = values_.find(key);
  if (it != values_.end()) {
    // Unchanged: nothing to write. JSON finds an int 1 equal to a float 1.0, so the kinds are
    // compared too.
    if (it->second.is_number_float() == value.is_number_float() && it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  // The new value is in the map and counted before save runs, so getters see it even when the
  // write fails.
  ++changes();
  dirty_ = true;
  save();
}

// Writes the whole map rather than the last change, so one success also catches up on writes that
// failed before.
bool Settings::save() {
  if (!dirty_) return true;
  json doc = json::object();
  for (const auto& [key, value] : values_) doc[key] = value;
  std::string error;
  if (!Files::writeAtomic(file_, doc.dump(2) + "\n", &error)) {
    // Once per distinct failure: a folder that cannot be written would fail every set alike.
    Log::once(Log::Level::Error, "settings: " + error + "; the change is kept in memory and written at the next one");
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace engine
