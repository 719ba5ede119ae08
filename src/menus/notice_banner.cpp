#include "menus/notice_banner.h"

#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/button_base.h"
#include "menus/menu_focus.h"
#include "menus/read_local_file.h"
#include "menus/ui_build.h"

namespace game {
namespace {

constexpr float kPlateWidth = 1040.0f, kPlateHeight = 140.0f;  // canvas units
constexpr float kMargin = 24.0f;
constexpr float kButtonWidth = 170.0f, kButtonHeight = 64.0f;
const engine::Color kPlateColor{0.09f, 0.11f, 0.16f, 0.94f};
const engine::Color kBorderColor{1.0f, 0.85f, 0.3f, 1.0f};

}  // namespace

NoticeBanner& NoticeBanner::ensureOne() {
  engine::World& w = engine::world();
  if (NoticeBanner* existing = w.findObjectOfType<NoticeBanner>()) return *existing;
  engine::Object& root = w.createObject("NoticeBanner");
  root.addComponent<engine::RectTransform>();
  root.addComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  w.keepAlive(root);

  engine::Object& plate = w.createObject("Plate", &root);
  rectOf(plate, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {kPlateWidth, kPlateHeight}, {0, -kMargin});
  plate.addComponent<engine::CanvasGroup>();
  // The plate takes every pointer that lands on it, so a click there never reaches the menu below.
  plate.addComponent<engine::Image>()->color = kPlateColor;
  engine::Object& border = w.createObject("Border", &plate);
  rectOf(border, {0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {0, 0});
  auto* line = border.addComponent<engine::Image>();
  line->color = kBorderColor;
  line->raycastTarget = false;

  engine::Object& message = w.createObject("Message", &plate);
  const float textRight = kButtonWidth + 2 * kMargin;
  rectOf(message, {0, 0}, {1, 1}, {0, 0.5f}, {-(kMargin + textRight), -2 * 12.0f}, {kMargin, 0});
  textOn(message, 22, engine::Text::Alignment::MiddleLeft);

  engine::Object& ok = w.createObject("OK", &plate);
  rectOf(ok, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {kButtonWidth, kButtonHeight}, {-kMargin, 0});
  ok.addComponent<engine::Image>()->sprite = "ui_button";
  auto* button = ok.addComponent<ButtonBase>();
  engine::Object& label = w.createObject("Label", &ok);
  rectOf(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  textOn(label, 26, engine::Text::Alignment::MiddleCenter);

  auto* panel = plate.addComponent<FocusPanel>();
  panel->first = ok;
  panel->back = ok;

  auto* banner = root.addComponent<NoticeBanner>();
  banner->plate_ = plate;
  banner->message_ = message;
  banner->okLabel_ = label;
  engine::Ref<NoticeBanner> self = banner;
  button->addListener([self] {
    if (self) self->Click_Dismiss();
  });
  plate.setActive(false);
  banner->refresh();
  return *banner;
}

bool NoticeBanner::showing() const {
  const engine::Object* plate = plate_.get();
  return plate && plate->activeSelf();
}

void NoticeBanner::Click_Dismiss() {
  engine::Notices::dismissFront();
  refresh();
}

void NoticeBanner::update() {
  if (engine::Notices::revision() != shownRevision_ || ReadLocalFile::_nowLocalType != shownLanguage_) refresh();
}

void NoticeBanner::refresh() {
  shownRevision_ = engine::Notices::revision();
  shownLanguage_ = ReadLocalFile::_nowLocalType;
  const std::optional<engine::Notice> notice = engine::Notices::front();
  shownText_ = notice ? engine::Notices::format(localText(notice->textId), notice->args) : std::string();
  if (engine::Object* m = message_.get())
    if (auto* t = m->getComponent<engine::Text>()) t->text = shownText_;
  if (engine::Object* l = okLabel_.get())
    if (auto* t = l->getComponent<engine::Text>()) t->text = localText("UI_NOTICE_OK");
  if (engine::Object* plate = plate_.get()) plate->setActive(notice.has_value());
}

}  // namespace game
