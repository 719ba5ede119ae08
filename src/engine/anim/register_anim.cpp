/*
 * Registers this module's component types by name, then the properties that clips can animate,
 * each as a name paired with a setter lambda. The lambda's second parameter fixes the kind of
 * value the property takes: flag, number, vector, colour or text.
 */
#include "engine/anim/anim_property.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/engine_types.h"

namespace engine {

void registerAnimTypes() {
  Registry& r = Registry::instance();
  r.add<Animator>("Animator");
  r.add<SpriteRenderer>("SpriteRenderer");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Light>("Light");
  r.add<Camera>("Camera");
  r.add<ParticleEffect>("ParticleEffect");

  // What clips can animate on objects, transforms and the components of this module. Other
  // modules add their own ("CanvasGroup.alpha", "Image.color", ...).
  using namespace AnimProperties;
  // Active and enabled flags go through their setter methods, not a plain field write as with
  // flipX.
  add<Object>("Object.active", [](Object& o, bool on) { o.setActive(on); });
  add<Transform>("Transform.localPosition", [](Transform& t, Vec3 p) { t.localPosition = p; });
  add<Transform>("Transform.localScale", [](Transform& t, Vec3 s) { t.localScale = s; });
  // Rotation is set through a method that takes Euler angles, whereas position and scale are
  // assigned directly.
  add<Transform>("Transform.localEulerAngles", [](Transform& t, Vec3 e) { t.setLocalEulerAngles(e); });
  add<SpriteRenderer>("SpriteRenderer.sprite", [](SpriteRenderer& s, const std::string& name) { s.sprite = name; });
  add<SpriteRenderer>("SpriteRenderer.color", [](SpriteRenderer& s, Color c) { s.color = c; });
  add<SpriteRenderer>("SpriteRenderer.enabled", [](SpriteRenderer& s, bool on) { s.setEnabled(on); });
  add<SpriteRenderer>("SpriteRenderer.flipX", [](SpriteRenderer& s, bool on) { s.flipX = on; });
  add<SpriteRenderer>("SpriteRenderer.flipY", [](SpriteRenderer& s, bool on) { s.flipY = on; });
  add<MeshRenderer>("MeshRenderer.enabled", [](MeshRenderer& m, bool on) { m.setEnabled(on); });
  // Uses material() and not sharedMaterial(), so animating one renderer leaves others that share
  // its material unchanged. The first write after sharing makes the copy; later writes reuse it.
  add<MeshRenderer>("MeshRenderer.material.color", [](MeshRenderer& m, Color c) { m.material().color = c; });
  // Follows the same copy-on-first-write path as the colour, so both properties end up on the same
  // material of this renderer.
  add<MeshRenderer>("MeshRenderer.material.mainTextureOffset",
                    [](MeshRenderer& m, Vec2 o) { m.material().mainTextureOffset = o; });
  add<Light>("Light.enabled", [](Light& l, bool on) { l.setEnabled(on); });
  add<Light>("Light.color", [](Light& l, Color c) { l.color = c; });
  add<Light>("Light.intensity", [](Light& l, float i) { l.intensity = i; });
  add<Light>("Light.range", [](Light& l, float range) { l.range = range; });
  add<Camera>("Camera.orthographicSize", [](Camera& c, float size) { c.orthographicSize = size; });
}

}  // namespace engine
