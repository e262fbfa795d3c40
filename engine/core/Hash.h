#pragma once
// A 64-bit FNV-1a hash: small, fixed and the same everywhere, for digests of a
// run's state that are compared across machines.

#include <cstdint>
#include <string_view>

namespace engine {

constexpr std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

static_assert(fnv1a64("") == 14695981039346656037ull);
static_assert(fnv1a64("a") == 0xaf63dc4c8601ec8cull);

}  // namespace engine
