#pragma once
// Random numbers that come out the same on every machine and with every
// standard library: a 32-bit Mersenne twister (its raw output is fixed by the
// C++ standard) reduced to ranges by our own arithmetic, never by the
// standard's distributions, whose output differs between libraries.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = 12345) : bits_(seed) {}
  void seed(std::uint32_t s) { bits_.seed(s); }

  // The next raw 32 bits.
  std::uint32_t next() { return static_cast<std::uint32_t>(bits_()); }
  // A whole number in [minInclusive, maxExclusive), each equally likely;
  // minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // A float in [0, 1): a multiple of 2^-24.
  float value01();
  // A float in [minInclusive, maxInclusive], both ends reachable;
  // minInclusive when the range is empty.
  float range(float minInclusive, float maxInclusive);

 private:
  std::mt19937 bits_;
};

}  // namespace engine
