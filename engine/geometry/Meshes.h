#pragma once
// The meshes renderers name and mesh colliders hit: primitive shapes and a low-poly car, built in
// code. Sizes follow the scenes' conventions: "Cube" is 1 m on a side about
// its centre, "Plane" 10 x 10 m facing up, "Quad" 1 x 1 m facing -z (seen by
// a camera looking along +z), "Cylinder" 1 m across and 2 m tall, "Sphere"
// 1 m across, "CarBody" a 1.8 x 4.2 m car body with its cabin and lights
// (origin at the axle height, as the cars are built), "Wheel" a 0.66 m tyre
// on its axle along x.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Vec3 tint{1, 1, 1};  // multiplies the material colour (a car's windows and tyres)
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  // Texture coordinates in metres of the scaled surface (boxes, planes), so
  // materials tile instead of stretching over long roads.
  bool metricUv = false;
};

// The mesh of that name; unknown names give null.
const MeshData* builtinMesh(const std::string& name);

}  // namespace engine
