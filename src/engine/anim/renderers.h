#pragma once
// What the front end draws, as data: sprite and mesh renderers, materials, lights and the camera.
// Nothing here draws; the headless runner keeps the same data so tests and state dumps see it.
#include <memory>
#include <string>

#include "engine/core/world.h"

namespace engine {

/// A picture by name, drawn at its object's transform.
class SpriteRenderer : public Component {
public:
  std::string sprite;  // a picture of content/art/, "" for none
  Color color{1.0f};   // tint, multiplied with the picture
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;  // higher draws on top

  void visitFields(FieldVisitor& v) override;
};

/// How a mesh is coloured: a texture with an offset and scale of its texture coordinates, and a tint.
struct Material {
  std::string texture;  // a picture of content/art/, "" for none
  Color color{1.0f};
  Vec2 mainTextureOffset{0.0f};
  Vec2 mainTextureScale{1.0f};

  void visitFields(FieldVisitor& v);
  bool operator==(const Material&) const = default;
};

/// A textured quad (or the object's mesh) drawn with a material.
///
/// Each renderer starts with a material of its own, read from its fields. `material()` is always
/// this renderer's own: when the renderer was given a shared material, the first call copies it,
/// so changing the offset of one animated strip leaves the others alone. `sharedMaterial()`
/// changes every renderer that shares it.
class MeshRenderer : public Component {
public:
  MeshRenderer() : material_(std::make_shared<Material>()) {}

  int sortingOrder = 0;  // higher draws on top, as for sprites

  void visitFields(FieldVisitor& v) override;

  /// This renderer's own material (copied from the shared one on first use after sharing).
  Material& material();
  /// The material as it is, possibly shared with other renderers.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  /// Draws with `m` from now on, shared with whoever else holds it; null restores a default material.
  void setSharedMaterial(std::shared_ptr<Material> m);

private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = true;
};

/// A light on its object (the front end decides how a point light shades sprites).
class Light : public Component {
public:
  Color color{1.0f};
  float range = 10;     // world units
  float intensity = 1;

  void visitFields(FieldVisitor& v) override;
};

/// An orthographic camera looking along +z from its object's position.
class Camera : public Component {
public:
  float orthographicSize = 5;  // half the visible height, in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

  void visitFields(FieldVisitor& v) override;

  /// The world position of the camera's object.
  Vec3 position() const;
  /// The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
};

}  // namespace engine
