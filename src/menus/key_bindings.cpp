/*
 * Keeps the steering keys as short strings in the settings store and turns them back into keys for
 * the steering, the options panel and hint texts. A lookup decodes the stored string, or falls
 * back to the action's defaults when it is absent or malformed. Lookups by action alone go through
 * a per-context cache that is refilled when the settings' change count moves, so bind and
 * resetDefaults only write to the store and never touch the cache.
 */
#include "menus/key_bindings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <utility>

#include "engine/core/context.h"
#include "engine/platform/settings.h"
#include "menus/read_local_file.h"

namespace game {

namespace {
using engine::Key;
// Indexed by the Action value, so the order must follow that enumeration; the assertion below
// checks only the count. The names are also part of the settings keys, so renaming one orphans the
// bindings stored under it.
constexpr const char* kNames[] = {"WalkLeft", "WalkRight", "Jump", "TiltLeft", "TiltRight", "Pause"};
static_assert(std::size(kNames) == KeyBindings::kActions, "one name per steering action");

std::string encode(const KeyBindings::Keys& keys) {
  std::string s;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i) s += ' ';
    s += keys[i] ? std::string(engine::keyName(*keys[i])) : "-";
  }
  return s;
}

// Accepts exactly two words, each a key name or "-". "left -" gives one key and an empty place,
// and "- -" leaves the action without keys, while "left", "left a d" and an empty string give
// nullopt, which the caller turns into the defaults.
std::optional<KeyBindings::Keys> decode(const std::string& text) {
  std::istringstream in(text);
  KeyBindings::Keys keys;
  std::string word;
  for (auto& k : keys) {
    if (!(in >> word)) return std::nullopt;
    if (word == "-") continue;
    const std::optional<Key> key = engine::keyFromName(word);
    if (!key) return std::nullopt;
    k = key;
  }
  if (in >> word) return std::nullopt;
  return keys;
}
}  // namespace

std::string_view KeyBindings::actionName(Action action) {
  const int i = static_cast<int>(action);
  return i >= 0 && i < kActions ? kNames[i] : "";
}

std::string KeyBindings::settingsKey(Action action) { return "Keys." + std::string(actionName(action)); }

KeyBindings::Keys KeyBindings::defaults(Action action) {
  switch (action) {
    case Action::WalkLeft: return {Key::Left, Key::A};
    case Action::WalkRight: return {Key::Right, Key::D};
    case Action::Jump: return {Key::Space, Key::Up};
    case Action::TiltLeft: return {Key::Q, std::nullopt};
    case Action::TiltRight: return {Key::E, std::nullopt};
    case Action::Pause: return {Key::Escape, std::nullopt};
    case Action::Count: break;
  }
  return {};
}

namespace {
// The shared store's bindings as last decoded: the steering asks for them every frame, and they
// change only when a setting does (any change, or the store read again, moves the count).
struct BoundKeys {
  // Forces the first lookup to decode, whatever the change count is by then.
  bool valid = false;
  uint64_t changes = 0;
  std::array<KeyBindings::Keys, KeyBindings::kActions> keys{};
};
}  // namespace

KeyBindings::Keys KeyBindings::keysOf(Action action) {
  const int i = static_cast<int>(action);
  if (i < 0 || i >= kActions) return {};
  const engine::Settings& settings = engine::Settings::shared();
  BoundKeys& bound = engine::Context::current().part<BoundKeys>();
  if (!bound.valid || bound.changes != engine::Settings::changeCount()) {
    // One stale count refreshes all the actions, since a single bind may have changed several of
    // them.
    for (int a = 0; a < kActions; ++a) bound.keys[static_cast<size_t>(a)] = keysOf(settings, static_cast<Action>(a));
    bound.changes = engine::Settings::changeCount();
    bound.valid = true;
  }
  return bound.keys[static_cast<size_t>(i)];
}

KeyBindings::Keys KeyBindings::keysOf(const engine::Settings& settings, Action action) {
  const std::string key = settingsKey(action);
  if (!settings.hasKey(key)) return defaults(action);
  return decode(settings.getString(key)).value_or(defaults(action));
}

void KeyBindings::bind(Action action, int slot, std::optional<engine::Key> key) {
  if (slot < 0 || slot >= kSlots || static_cast<int>(action) < 0 || static_cast<int>(action) >= kActions) return;
  engine::Settings& settings = engine::Settings::shared();
  // Clearing a place skips this search: an empty key would match every other empty place and
  // rewrite those actions for nothing.
  if (key)
    for (int a = 0; a < kActions; ++a) {
      // Actions still on their defaults are searched too. Giving A to Jump finds it in WalkLeft's
      // default Left/A and stores "left -" there, so the default cannot bring A back.
      const Action other = static_cast<Action>(a);
      Keys keys = keysOf(settings, other);
      bool changed = false;
      for (int s = 0; s < kSlots; ++s)
        if (keys[static_cast<size_t>(s)] == key && !(other == action && s == slot)) {
          keys[static_cast<size_t>(s)].reset();
          changed = true;
        }
      if (changed) settings.setString(settingsKey(other), encode(keys));
    }
  // Read again, because the loop may have emptied the other place of this same action. With
  // Space/Up on Jump, binding Up to slot 0 first clears slot 1, then gives Up and an empty place;
  // keys read before the loop would hold Up twice.
  Keys keys = keysOf(settings, action);
  keys[static_cast<size_t>(slot)] = key;
  settings.setString(settingsKey(action), encode(keys));
}

// Removes the stored strings instead of writing the defaults, so keysOf falls back to defaults()
// for each action.
void KeyBindings::resetDefaults() {
  engine::Settings& settings = engine::Settings::shared();
  for (int a = 0; a < kActions; ++a) settings.deleteKey(settingsKey(static_cast<Action>(a)));
}

namespace {
// The keys whose names are words, by the text id of their name in the player's language.
constexpr std::pair<engine::Key, const char*> kKeyTexts[] = {
    {engine::Key::Left, "UI_KEY_LEFT"},          {engine::Key::Right, "UI_KEY_RIGHT"},
    {engine::Key::Up, "UI_KEY_UP"},              {engine::Key::Down, "UI_KEY_DOWN"},
    {engine::Key::Space, "UI_KEY_SPACE"},        {engine::Key::Return, "UI_KEY_RETURN"},
    {engine::Key::KeypadEnter, "UI_KEY_ENTER"},  {engine::Key::Escape, "UI_KEY_ESCAPE"},
    {engine::Key::Backspace, "UI_KEY_BACKSPACE"}, {engine::Key::Tab, "UI_KEY_TAB"},
    {engine::Key::Delete, "UI_KEY_DELETE"},      {engine::Key::Insert, "UI_KEY_INSERT"},
    {engine::Key::Home, "UI_KEY_HOME"},          {engine::Key::End, "UI_KEY_END"},
    {engine::Key::PageUp, "UI_KEY_PAGEUP"},      {engine::Key::PageDown, "UI_KEY_PAGEDOWN"},
    {engine::Key::LeftShift, "UI_KEY_LSHIFT"},   {engine::Key::RightShift, "UI_KEY_RSHIFT"},
    {engine::Key::LeftCtrl, "UI_KEY_LCTRL"},     {engine::Key::RightCtrl, "UI_KEY_RCTRL"},
    {engine::Key::LeftAlt, "UI_KEY_LALT"},       {engine::Key::RightAlt, "UI_KEY_RALT"},
};
}  // namespace

std::string KeyBindings::displayName(std::optional<engine::Key> key) {
  if (!key) return "-";
  for (const auto& [k, id] : kKeyTexts)
    if (k == *key) {
      ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText(id);
      if (!found.failed && found.text && !found.text->empty()) return *found.text;
      // A missing or empty translation falls through to the engine's own key name below.
      break;
    }
  // Letters, digits and function keys read the same in every language.
  std::string name(engine::keyName(*key));
  // "lshift" reads better as "LShift", "pageup" as "Pageup": the first letter up is enough.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// Copies the text piece by piece, from one opening brace to the next. An opening brace with no
// closing one after it ends the loop, and the rest is appended unchanged.
std::string KeyBindings::withKeyNames(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto* found = std::find(std::begin(kNames), std::end(kNames), name);
    if (found == std::end(kNames)) {
      // Only the brace itself is copied, and the search resumes right after it, so a name further
      // in is still found: "{{Jump}" keeps its first brace and replaces "{Jump}".
      out.append(text.substr(open, 1));
      i = open + 1;
      continue;
    }
    const Keys keys = keysOf(static_cast<Action>(found - std::begin(kNames)));
    // The second place stands in when the first is empty; with both empty the hint shows "-".
    out += displayName(keys[0] ? keys[0] : keys[1]);
    i = close + 1;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

}  // namespace game
