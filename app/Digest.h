#pragma once
// A digest of a run's state, to compare runs across machines, compilers and
// standard libraries: the player car's poses and every stored key, written as
// a canonical text and hashed.

#include <string>

namespace engine {
class Engine;
}

namespace app {

// One line per object of the player car's tree (the car first, then its
// children depth first): its path and its world position and rotation; then
// one line per stored key, sorted. Floats are written as the hexadecimal of
// their bits, so the text is exact and does not depend on how a library
// prints numbers.
std::string stateText(engine::Engine& e);

// The FNV-1a hash of stateText, as 16 hexadecimal digits.
std::string stateDigest(engine::Engine& e);

}  // namespace app
