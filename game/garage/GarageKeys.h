#pragma once
// Preference keys of the garage's looks, spelled as stored. A key followed by
// "+n" is the word followed by the car or item number ("bodycolor7").

#include <string>

namespace game::keys {

// The showroom selector's chosen car.
inline constexpr const char* CarSelected = "CarSelected";

inline std::string wordNum(const char* word, int n) { return word + std::to_string(n); }
inline std::string numWord(int n, const char* word) { return std::to_string(n) + word; }

}  // namespace game::keys
