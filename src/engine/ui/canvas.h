#pragma once
// Canvases and UI groups. A canvas is the root of a user interface drawn over the screen: its
// rectangle is the whole screen, measured in canvas units that scale with the screen from a
// reference resolution. A canvas inside another canvas's hierarchy is laid out, drawn and sorted
// as a part of the outer one. A canvas group fades, locks or lets pointers through a subtree.
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas : public Component {
public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  /// How ScaleWithScreenSize follows a screen of another shape than the reference:
  /// MatchWidthOrHeight blends the two by `matchWidthOrHeight`; Expand scales by the smaller of
  /// the two ratios, so the canvas is never smaller than the reference either way and nothing
  /// laid out for the reference is cut off.
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  /// Pixels per canvas unit with ConstantPixelSize.
  float scaleFactor = 1.0f;
  /// The screen size, in pixels, at which one canvas unit is one pixel (ScaleWithScreenSize).
  Vec2 referenceResolution{1280.0f, 720.0f};
  /// 0 scales with the screen width, 1 with its height, values between blend the two.
  float matchWidthOrHeight = 0.0f;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// Canvases with a higher order are drawn over, and take pointers before, lower ones.
  int sortingOrder = 0;

  void visitFields(FieldVisitor& v) override;

  /// Pixels per canvas unit for the current screen size.
  float effectiveScale() const;
  /// The screen size in canvas units.
  Vec2 size() const;
  /// The canvas rectangle relative to its pivot (the pivot of its RectTransform, else the centre).
  Rect rect() const;
  /// From canvas units (relative to the pivot) to screen pixels.
  glm::mat4 toScreen() const;
  /// toScreen() and rect() at once, as the layout needs them every frame.
  void frame(glm::mat4& toScreen, Rect& rect) const;

protected:
  void awake() override;

private:
  Vec2 pivot() const;
  float scaleFor(float screenWidth, float screenHeight) const;

  // The last scale and what it was worked out from: the layout asks for it several times a
  // frame, and its logarithms cost more than comparing the inputs.
  struct ScaleInputs {
    float width, height, scaleFactor, matchWidthOrHeight;
    Vec2 referenceResolution;
    ScaleMode scaleMode;
    ScreenMatchMode screenMatchMode;
  };
  mutable ScaleInputs scaleInputs_{-1.0f, -1.0f, 0.0f, 0.0f, Vec2(0.0f), ScaleMode::ConstantPixelSize,
                                   ScreenMatchMode::MatchWidthOrHeight};
  mutable float scale_ = 1.0f;
};

std::span<const char* const> enumNames(Canvas::ScaleMode);
std::span<const char* const> enumNames(Canvas::ScreenMatchMode);

class CanvasGroup : public Component {
public:
  /// Multiplies the alpha of everything below, down the hierarchy.
  float alpha = 1.0f;
  /// False makes every button below non-interactable.
  bool interactable = true;
  /// False lets pointers pass through everything below to what lies beneath.
  bool blocksRaycasts = true;
  /// True makes this group ignore the groups above it.
  bool ignoreParentGroups = false;

  void visitFields(FieldVisitor& v) override;

  /// What the enabled groups on `object` and its parents add up to.
  struct Effect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect effectAt(const Object& object);
  /// `parent` combined with the enabled groups on `object` itself.
  static Effect combine(Effect parent, const Object& object);
  /// Whether this group adds to the effect: it is enabled and not destroyed.
  bool counts() const { return enabled() && !isDestroyed(); }
  /// `e` with this group's alpha multiplied in and its switches joined.
  Effect addTo(Effect e) const {
    e.alpha *= alpha;
    e.interactable = e.interactable && interactable;
    e.blocksRaycasts = e.blocksRaycasts && blocksRaycasts;
    return e;
  }
};

}  // namespace engine
