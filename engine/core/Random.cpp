#include "engine/core/Random.h"

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Draws at or above the last whole multiple of the span are drawn again, so
  // that every value has the same number of draws mapping to it.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % span;
  std::uint64_t x = next();
  while (x >= limit) x = next();
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(x % span));
}

float Random::value01() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

float Random::range(float minInclusive, float maxInclusive) {
  if (!(maxInclusive > minInclusive)) return minInclusive;
  const float u = static_cast<float>(next() >> 8) / 16777215.0f;  // [0, 1], 1 included
  const float v = minInclusive + (maxInclusive - minInclusive) * u;
  return v > maxInclusive ? maxInclusive : v;
}

}  // namespace engine
