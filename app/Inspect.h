#pragma once
// What the script's `get` and `call` reach: a readable property of a component
// on an object, a static of the game's shared state, and a method that scenes
// may bind. Errors (std::invalid_argument) name what can be read or called.

#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace app {

// "Type.field" of the first component of that registered type on `o`, as text
// ("GameObject.active" for the object's own flag). Throws std::invalid_argument
// when the object has no such component or the field is not readable.
std::string readProperty(const engine::GameObject& o, const std::string& typeDotField);

// "Class.field" of a static of the game's shared state ("Levelselection.levelnum").
std::string readStatic(const std::string& classDotField);
// A field of the material of that name: color, mainTexture, mainTextureOffset,
// mainTextureScale, emissionColor. Throws std::invalid_argument naming what
// is missing.
std::string readMaterial(const std::string& name, const std::string& field);

// Runs "Type.method" of the first component of that type on `o` with `arg`
// (none, or a number, a text, true/false or an object path, as the method
// takes). Throws std::invalid_argument for an unknown method or a bad
// argument; the method's own errors pass through.
void callMethod(engine::GameObject& o, const std::string& typeDotMethod, const std::optional<std::string>& arg);

}  // namespace app
