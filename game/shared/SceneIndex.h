#pragma once
// The build indices the game loads or tests by number (content/scenes/scenes.json
// lists the files). Which scene plays which lessons, and free driving, is no
// constant: the scenes carry it (content/lessons/scenemap.json, written into
// `lessonscenes`, `freespawns` and `freedrivingscene` by the generators).

namespace game::scenes {

inline constexpr int kMenu = 1;
inline constexpr int kClassicParking = 7;
inline constexpr int kOneTapParking = 8;

}  // namespace game::scenes
