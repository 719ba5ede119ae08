/*
 * Routes focus, blur and click on a language button through `Select`, so that `selectLang` and the
 * markers change together. Focus and blur only change the selection; a click also applies it. The
 * panel is looked up among the parents at each call, and without one these hooks do nothing.
 */
#include "menus/language_pick.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "menus/read_local_file.h"
#include "menus/ui_language.h"

namespace game {

void LanguagePick::visitFields(engine::FieldVisitor& v) { engine::field(v, "index", index); }

UILanguage* LanguagePick::panel() const { return object().getComponentInParent<UILanguage>(); }

void LanguagePick::Select(UILanguage& panel, int index) {
  if (index < 0 || index >= static_cast<int>(panel.langButtons.size())) return;
  panel.selectLang = index;
  for (size_t i = 0; i < panel.langButtons.size(); ++i)
    if (engine::Object* marker = panel.langButtons[i]._select.get()) marker->setActive(static_cast<int>(i) == index);
}

void LanguagePick::onFocus() {
  if (UILanguage* p = panel()) Select(*p, index);
}

void LanguagePick::onBlur() {
  UILanguage* p = panel();
  if (!p) return;
  const std::string_view current = localName(ReadLocalFile::_nowLocalType);
  for (size_t i = 0; i < p->langButtons.size(); ++i)
    if (p->langButtons[i]._language == current) {
      // Found by language name, not by this button's own index; with no match the selection stays.
      Select(*p, static_cast<int>(i));
      return;
    }
}

bool LanguagePick::wantsFirstFocus() {
  const UILanguage* p = panel();
  return p && p->selectLang == index;
}

void LanguagePick::onPointerClick(const engine::PointerEvent&) {
  UILanguage* p = panel();
  // As with "Submit": nothing while the panel hands over.
  if (!p || !p->canMove || !engine::CanvasGroup::effectAt(object()).interactable) return;
  Select(*p, index);
  // Set directly, not through MenuFocus::focus, so no onBlur or onFocus hook runs between the
  // selection and its use below.
  if (auto* focusPanel = object().getComponentInParent<FocusPanel>()) focusPanel->focused = object();
  p->ApplySelectedLanguage();
}

}  // namespace game
