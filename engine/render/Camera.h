#pragma once
// Cameras: where the view is drawn from and how points map to the screen.
//
// A camera looks along its transform's +z with +y up; the object's scale does
// not affect the view. Viewport coordinates run 0..1 across the camera's rect
// (0, 0 at the bottom left); screen coordinates are pixels of the screen, or of
// the target texture when one is set. In both, z is the distance in front of
// the camera, measured along its view direction.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Ray.h"
#include "engine/core/Registry.h"

namespace engine {

class RenderTexture;

// What a camera clears its rect to before it draws. Scenes write the name.
enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

// A rectangle, from its bottom-left corner.
struct ViewRect {
  float x = 0, y = 0, width = 1, height = 1;
  bool operator==(const ViewRect&) const = default;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;     // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height, world units
  float depth = 0;             // cameras draw in increasing depth
  int cullingMask = -1;        // bit n set: layer n is drawn; -1 draws everything
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  float nearClip = 0.3f;
  float farClip = 1000;
  ViewRect rect;                                // viewport, 0..1 of the target
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

  // The first enabled camera on an active object tagged "MainCamera"; null
  // when there is none (or no engine).
  static Camera* main();
  // Enabled cameras on active objects, in drawing order (by depth, then scene order).
  static std::vector<Camera*> allCameras();

  bool drawsLayer(int layer) const;
  bool draws(const GameObject& o) const;

  // The rect in pixels of the target.
  ViewRect pixelRect() const;
  float aspect() const;  // width / height of the pixel rect

  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  // From the near plane through the point (z of the point is ignored).
  Ray viewportPointToRay(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec3& screen) const;

  // Draws the view into the target texture and reads its pixels back into it
  // (RenderSystem). Without a renderer or a GL context it only clears the part
  // under the rect to the background colour (Skybox and SolidColor). Without
  // a target, nothing.
  void render();

 private:
  // Half the view's width and height at `distance` in front of the camera.
  Vec2 halfExtent(float distance) const;
};

template <>
struct FieldTraits<ClearFlags> {
  static void assign(ClearFlags& d, const Value& v, const RefResolver&);
};
// [x, y, width, height]
template <>
struct FieldTraits<ViewRect> {
  static void assign(ViewRect& d, const Value& v, const RefResolver&);
};

const char* clearFlagsName(ClearFlags f);

}  // namespace engine
