#include "engine/anim/renderers.h"

#include "engine/core/context.h"

namespace engine {

namespace {
// The answer of the last look for the main camera, good while the world, its hierarchy and its
// components' enabled flags stay as they were (every draw list and pointer ray asks).
struct MainCameraCache {
  bool valid = false;
  uint32_t world = 0;
  uint64_t structure = 0, live = 0;
  Ref<Camera> camera;
};
}  // namespace

void SpriteRenderer::visitFields(FieldVisitor& v) {
  field(v, "sprite", sprite);
  field(v, "color", color);
  field(v, "flipX", flipX);
  field(v, "flipY", flipY);
  field(v, "sortingOrder", sortingOrder);
}

void Material::visitFields(FieldVisitor& v) {
  field(v, "texture", texture);
  field(v, "color", color);
  field(v, "mainTextureOffset", mainTextureOffset);
  field(v, "mainTextureScale", mainTextureScale);
}

void MeshRenderer::visitFields(FieldVisitor& v) {
  // Visited through a copy so that a state dump leaves a shared material shared; a scene file or
  // a copy that changes it gives this renderer its own.
  Material m = *material_;
  field(v, "material", m);
  if (!(m == *material_)) material() = m;
  field(v, "sortingOrder", sortingOrder);
}

Material& MeshRenderer::material() {
  if (!ownsMaterial_) {
    material_ = std::make_shared<Material>(*material_);
    ownsMaterial_ = true;
  }
  return *material_;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  material_ = m ? std::move(m) : std::make_shared<Material>();
  ownsMaterial_ = false;
}

void Light::visitFields(FieldVisitor& v) {
  field(v, "color", color);
  field(v, "range", range);
  field(v, "intensity", intensity);
}

void Camera::visitFields(FieldVisitor& v) {
  field(v, "orthographicSize", orthographicSize);
  field(v, "backgroundColor", backgroundColor);
}

Vec3 Camera::position() const { return transform().position(); }

Camera* Camera::main() {
  World& w = world();
  MainCameraCache& cache = Context::current().part<MainCameraCache>();
  if (cache.valid && cache.world == w.serial() && cache.structure == w.structureVersion() && cache.live == w.liveChanges())
    return cache.camera.get();
  cache = {true, w.serial(), w.structureVersion(), w.liveChanges(), {}};
  for (Object* o : w.findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->enabled()) {
        cache.camera = c;
        return c;
      }
  return nullptr;
}

}  // namespace engine
