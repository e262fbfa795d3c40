#pragma once
// What draws an object: meshes, sprites, lines, 3D text and particles. Drawing
// is headless, so these hold the state the game sets and reads back.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/time/Time.h"

namespace engine {

class Material;

class Renderer : public Component {
 public:
  // From MaterialLibrary: every renderer naming a material shares it, so
  // changing it here changes it everywhere. Null for none.
  Material* sharedMaterial = nullptr;
  int sortingOrder = 0;  // higher draws later, over lower

  void setMaterial(const std::string& name);  // "" for none
  std::string materialName() const;           // "" for none
};

class MeshRenderer : public Renderer {
 public:
  std::string mesh;  // mesh asset name
  bool castShadows = true;
};

// A model put together from meshes each frame by the component itself (a car
// drawn from its parts). The renderer draws the parts it lists while its object
// is active, with or without the component enabled, culled near the object.
class MeshAssembly : public Component {
 public:
  struct Part {
    std::string mesh;  // mesh asset name
    Mat4 transform;    // world transform
    Material* material = nullptr;
  };
  // Adds this frame's parts to `out`.
  virtual void meshParts(std::vector<Part>& out) const = 0;
};

class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // sprite asset name; "" shows the material's main texture (or plain colour)
  Color color{1, 1, 1, 1};
  bool flipX = false, flipY = false;

  void setSprite(const std::string& name) { sprite = name; }
};

class LineRenderer : public Renderer {
 public:
  std::vector<Vec3> positions;
  float startWidth = 1, endWidth = 1;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
  bool useWorldSpace = true;
  bool loop = false;  // joins the last position to the first

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int n) { positions.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  // Throw IndexOutOfRange for an index outside the positions.
  void setPosition(int index, const Vec3& p);
  Vec3 position(int index) const;
};

// Text drawn in the world.
class TextMesh : public Component {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 0;  // 0: the font's own size
  float characterSize = 1;
  std::string font;  // the face's name, kept for the game; drawn in the one bundled face

  void setText(const std::string& t) { text = t; }
};

// Playback state of a particle effect, in game time: held at time scale 0.
class ParticleSystem : public Component {
 public:
  Color startColor{1, 1, 1, 1};
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;  // seconds; a system that does not loop stops after it

  void play();
  void stop();
  bool isPlaying() const;
  float time() const;  // seconds since play, 0 when stopped

  void onEnable() override;   // plays when playOnAwake
  void onDisable() override;  // stops

 private:
  bool playing_ = false;
  Micros startedAt_ = 0;
};

}  // namespace engine
