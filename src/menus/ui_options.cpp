/*
 * Edits the volumes, the full-screen state and the key bindings, and shows them as text. The
 * handlers change the shared setting first and then call Refresh(), which rereads everything, so
 * the texts are never the source of a value. A key capture spans frames: Rebind() arms it,
 * update() polls for the key and endCapture() closes it. Opening and closing also start as flags
 * that update() works off, as a cross-fade or an overlay fade depending on `overlay`, which
 * OptionsOpener copies to the panel.
 */
#include "menus/ui_options.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "menus/data.h"
#include "menus/desktop_link.h"
#include "menus/key_bindings.h"
#include "menus/localization.h"
#include "menus/menu_focus.h"
#include "menus/panel_fade.h"
#include "menus/read_local_file.h"
#include "menus/sound_manager.h"
#include "menus/ui_language.h"

namespace game {

namespace {

constexpr const char* kOptionsTag = "UIOptions";

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// A text whose Localization id changes with what it shows.
void setLocalized(const engine::Ref<engine::Text>& t, const char* id) {
  if (!t) return;
  // A text without a Localization keeps what it shows.
  if (Localization* l = t->getComponent<Localization>()) {
    l->localTextID = id;
    l->Localize();
  }
}

// Rounds instead of cutting the fraction off: 0.256 gives "26%", where a bare cast would give 25.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

// Rounded to tenths, so that repeated steps do not drift away from the values shown.
float stepped(float v, float step) { return std::clamp(std::round((v + step) * 10.0f) / 10.0f, 0.0f, 1.0f); }

// One step of a panel fading in over (`in`) or out from under the panel beneath it.
bool overlayStep(engine::CanvasGroup& group, bool in) {
  // Alpha moves by 1 per second of deltaTime, so a full fade takes about a second.
  const float dt = engine::Time::deltaTime();
  group.alpha = std::clamp(group.alpha + (in ? dt : -dt), 0.0f, 1.0f);
  // Input comes on past the halfway point of a fade in. A fade out does not touch it; the caller
  // switches it off.
  if (in && group.alpha > 0.5f) {
    group.interactable = true;
    group.blocksRaycasts = true;
  }
  // The exact comparison works because clamp returns the bound itself: 0.99 plus a step of 0.016
  // becomes exactly 1.
  return group.alpha == (in ? 1.0f : 0.0f);
}

}  // namespace

void UIOptions::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "effectValue", effectValue);
  engine::field(v, "musicValue", musicValue);
  engine::field(v, "fullscreenValue", fullscreenValue);
  engine::field(v, "keyTexts", keyTexts);
  engine::field(v, "opener", opener);
  engine::field(v, "overlay", overlay);
  engine::field(v, "showBack", showBack);
  engine::field(v, "showSpeed", showSpeed);
}

void UIOptions::start() {
  showSpeed = engine::Time::deltaTime();
  Refresh();
}

void UIOptions::Refresh() {
  // update() compares this count with the current one, so a handler that has already refreshed
  // causes no second pass.
  shownSettings_ = engine::Settings::changeCount();
  setText(effectValue, percent(Data::VolumeEffect()));
  setText(musicValue, percent(Data::VolumeMusic()));
  setLocalized(fullscreenValue, DesktopLink::fullscreen() ? "UI_MENU_ON" : "UI_MENU_OFF");
  for (int a = 0; a < KeyBindings::kActions; ++a) {
    const KeyBindings::Keys keys = KeyBindings::keysOf(static_cast<KeyBindings::Action>(a));
    for (int s = 0; s < KeyBindings::kSlots; ++s) {
      // Flat index, action by action: with two places per action, action 1, place 1 is text 3. A
      // shorter keyTexts leaves the remaining places unshown.
      const size_t i = static_cast<size_t>(a * KeyBindings::kSlots + s);
      if (i < keyTexts.size()) setText(keyTexts[i], KeyBindings::displayName(keys[static_cast<size_t>(s)]));
    }
  }
  // Comes after the loop, which has just written the old key's name into the same text.
  if (capturing >= 0 && static_cast<size_t>(capturing) < keyTexts.size()) {
    // Set here rather than through a Localization, which would put the prompt back on a change
    // of language after the capture.
    ReadLocalFile::Lookup prompt = ReadLocalFile::GetLocalText("UI_MENU_PRESS_KEY");
    setText(keyTexts[static_cast<size_t>(capturing)], prompt.failed ? "..." : prompt.text.value_or("..."));
  }
}

void UIOptions::setEffect(float v) {
  // Stored before the manager is called, since SetEffectVolume() is not handed the value.
  Data::VolumeEffect(v);
  if (SoundManager* sound = SoundManager::Instance()) sound->SetEffectVolume();
  Refresh();
}

void UIOptions::setMusic(float v) {
  Data::VolumeMusic(v);
  if (SoundManager* sound = SoundManager::Instance()) {
    sound->SetBgmVolume();
    // The ambience plays at a quarter of the music volume; the manager only sets it at start.
    if (engine::AudioSource* ambience = sound->activeAmbient.get()) ambience->volume = v * 0.25f;
  }
  Refresh();
}

void UIOptions::EffectUp() { setEffect(stepped(Data::VolumeEffect(), kVolumeStep)); }
void UIOptions::EffectDown() { setEffect(stepped(Data::VolumeEffect(), -kVolumeStep)); }
void UIOptions::MusicUp() { setMusic(stepped(Data::VolumeMusic(), kVolumeStep)); }
void UIOptions::MusicDown() { setMusic(stepped(Data::VolumeMusic(), -kVolumeStep)); }

void UIOptions::ToggleFullscreen() {
  DesktopLink::requestFullscreen(!DesktopLink::fullscreen());
  Refresh();
}

void UIOptions::Rebind(int slot) {
  // A slot out of range leaves a running capture as it is; a valid one moves the capture to the
  // new place.
  if (slot < 0 || slot >= KeyBindings::kActions * KeyBindings::kSlots) return;
  capturing = slot;
  // The press that started the capture (Enter, say) must not become the new key.
  captureFrame_ = engine::Time::frameCount();
  // Stays set for the whole capture. endCapture() is what clears it, so each way out of a capture
  // has to go through there.
  engine::world().system<MenuFocus>().suspended = true;
  Refresh();
}

void UIOptions::endCapture() {
  // Lets callers end a capture without checking for one, and leaves MenuFocus alone when this
  // panel did not suspend it.
  if (capturing < 0) return;
  capturing = -1;
  engine::world().system<MenuFocus>().suspended = false;
  Refresh();
}

void UIOptions::ResetKeys() {
  // Ended first, so that a key pressed afterwards cannot overwrite a restored default.
  endCapture();
  KeyBindings::resetDefaults();
  keysChanged();
}

void UIOptions::keysChanged() {
  Refresh();
  // Texts that name keys (the tutorial's hints) name the new ones.
  UILanguage::LocalizeAll();
}

void UIOptions::BackButton() {
  endCapture();
  showBack = true;
}

// A disabled panel gets no update() to finish the capture, which would leave MenuFocus suspended.
void UIOptions::onDisable() { endCapture(); }

void UIOptions::update() {
  // A setting changed elsewhere (F11 in the window, the other options panel) shows here too.
  if (engine::Settings::changeCount() != shownSettings_) Refresh();
  engine::CanvasGroup* own = getComponent<engine::CanvasGroup>();
  if (capturing >= 0) {
    // A panel that is fading out, or has no group, gives the capture up instead of binding the
    // next key pressed.
    if (!own || !own->interactable) {
      endCapture();
    } else if (engine::Time::frameCount() > captureFrame_) {
      // Undoes the flat index: slot 5 is action 2, place 1.
      const auto action = static_cast<KeyBindings::Action>(capturing / KeyBindings::kSlots);
      const int place = capturing % KeyBindings::kSlots;
      if (engine::Input::getKeyDown(engine::Key::Escape)) {
        endCapture();
      } else if (engine::Input::getKeyDown(engine::Key::Backspace) || engine::Input::getKeyDown(engine::Key::Delete)) {
        KeyBindings::bind(action, place, std::nullopt);
        // The capture ends before keysChanged(), whose Refresh() would otherwise put the prompt
        // back over the new name.
        endCapture();
        keysChanged();
      } else {
        // Escape, Backspace and Delete are handled above and so cannot be bound here. If several
        // keys go down in one frame, the lowest key code wins, and the break keeps the others from
        // being bound after it.
        for (int k = 0; k < engine::kKeyCount; ++k)
          if (engine::Input::getKeyDown(static_cast<engine::Key>(k))) {
            KeyBindings::bind(action, place, static_cast<engine::Key>(k));
            endCapture();
            keysChanged();
            break;
          }
      }
    }
  }

  if (!showBack || !own) return;
  engine::Object* back = opener.get();
  // With no opener, or one that is gone, the way back leads to the main menu.
  if (!back) back = engine::world().findWithTag("UIMenu");
  engine::CanvasGroup* target = back ? back->getComponent<engine::CanvasGroup>() : nullptr;
  if (!overlay) {
    PanelFadeStep(object(), target, showSpeed, showBack);
  } else if (overlayStep(*own, false)) {
    // Cleared once the alpha reaches 0, so the two messages go out once per closing.
    showBack = false;
    object().sendMessage("Hide");
    if (back) back->sendMessage("Show");
  } else {
    own->interactable = false;
  }
}

void OptionsOpener::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "overlay", overlay);
  engine::field(v, "showOptions", showOptions);
  engine::field(v, "showSpeed", showSpeed);
}

void OptionsOpener::start() { showSpeed = engine::Time::deltaTime(); }

void OptionsOpener::OptionsButton() {
  engine::Object* panel = engine::world().findWithTag(kOptionsTag);
  UIOptions* options = panel ? panel->getComponent<UIOptions>() : nullptr;
  if (!options) return;
  options->opener = object();
  options->overlay = overlay;
  // Brings the texts up to date before the panel starts to appear, without waiting for its own
  // update().
  options->Refresh();
  showOptions = true;
}

void OptionsOpener::update() {
  if (!showOptions) return;
  engine::Object* panel = engine::world().findWithTag(kOptionsTag);
  engine::CanvasGroup* target = panel ? panel->getComponent<engine::CanvasGroup>() : nullptr;
  // showOptions stays set, so the opening is tried again next frame.
  if (!target) return;
  if (!overlay) {
    PanelFadeStep(object(), target, showSpeed, showOptions);
    return;
  }
  // Only the input goes off; the alpha is untouched, so this panel stays visible underneath.
  if (engine::CanvasGroup* own = getComponent<engine::CanvasGroup>()) own->interactable = false;
  if (overlayStep(*target, true)) {
    showOptions = false;
    panel->sendMessage("Show");
  }
}

}  // namespace game
