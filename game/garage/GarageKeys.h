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

namespace game::keys {

// Paint (a palette colour is owned for every car once bought).
inline constexpr const char* colorselected = "colorselected";      // + palette number
inline constexpr const char* bodycolor = "bodycolor";              // + car: palette or factory number
inline constexpr const char* defaultcolor = "defaultcolor";        // + car: 1 palette, 0 factory
inline constexpr const char* customtexture = "customtexture";      // car +: 1 shows the saved livery
inline constexpr const char* Livery = "Livery";                    // car +: the saved livery slot, 99..104
// The body finish: 0 factory, 1 paint, 2 skin, 3 livery; "set" the last one
// chosen, "set" + car that car's own.
inline constexpr const char* set = "set";
// Skins and flags.
inline constexpr const char* textureselected = "textureselected";          // + skin number
inline constexpr const char* textureflagselected = "textureflagselected";  // + flag number
inline constexpr const char* bodytexture = "bodytexture";                  // + car
inline constexpr const char* bodytexturecolor = "bodytexturecolor";        // + car: the tint
inline constexpr const char* defaultmaterial = "defaultmaterial";          // + car: 1 catalogue skin, 0 own texture
inline constexpr const char* bodyflag = "bodyflag";                        // + car
inline constexpr const char* defaultflag = "defaultflag";
// Plates.
inline constexpr const char* platebodycolor = "platebodycolor";
inline constexpr const char* textureplateselected = "textureplateselected";  // + design
inline constexpr const char* defaultplatecolor = "defaultplatecolor";
inline constexpr const char* numberplatetext = "numberplatetext";
inline constexpr const char* numberplateDefault = "Karvello";
// Upgrades.
inline constexpr const char* camberunlocked = "camberunlocked";
inline constexpr const char* suspenionunlocked = "suspenionunlocked";
inline constexpr const char* Engineselected = "Engineselected";              // + engine
inline constexpr const char* engineselectedingame = "engineselectedingame";  // + engine
inline constexpr const char* hornselected = "hornselected";                  // + horn

}  // namespace game::keys
