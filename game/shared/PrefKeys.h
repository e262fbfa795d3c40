#pragma once
// Names of the preference keys the game reads and writes, one constant per
// key, spelled as stored.

#include <string>

namespace game::keys {

// 1 once the first gas ever given has been seen (the left-indicator latch).
inline constexpr const char* leftnav = "leftnav";
// The control layouts: 1 for the one chosen (standard and mirrored).
inline constexpr const char* control_pakistani_style = "control_pakistani_style";
inline constexpr const char* control_american_style = "control_american_style";

// Advertising mailbox and reports (front end).
inline constexpr const char* LoadAdCallDB = "LoadAdCallDB";
inline constexpr const char* PauseAdCallDB = "PauseAdCallDB";
inline constexpr const char* LvlCompleteAdCallDB = "LvlCompleteAdCallDB";
inline constexpr const char* LvlFailedAdCallDB = "LvlFailedAdCallDB";
inline constexpr const char* RewardAdCallDB = "RewardAdCallDB";
inline constexpr const char* RewardWacthed = "RewardWacthed";
inline constexpr const char* PServicesDB = "PServicesDB";
inline constexpr const char* PServices = "PServices";

// Driving lessons: control style, traffic side, HUD, score, coins, progression.
// Input style: the chosen one 1, the others 0; "defaultcontrols" 1 once chosen in a level.
inline constexpr const char* touch_screen = "touch_screen";
inline constexpr const char* gyro = "gyro";
inline constexpr const char* steer_wheel = "steer_wheel";
inline constexpr const char* defaultcontrols = "defaultcontrols";
// Traffic side: left-hand ("pakistani") or right-hand ("american") traffic, 1 for the one chosen.
inline constexpr const char* pakistani_style = "pakistani_style";
inline constexpr const char* american_style = "american_style";
// 1 once the traffic-side chooser of a level was confirmed.
inline constexpr const char* chooseside = "chooseside";
// 1 while the HUD's control buttons may show.
inline constexpr const char* showbtn = "showbtn";
inline constexpr const char* instructor = "instructor";
// The car selected for play, 0..20.
inline constexpr const char* whichcar = "whichcar";
// Music and horn volume (float), one default for every reader.
inline constexpr const char* MusicVolume = "MusicVolume";
inline constexpr float MusicVolumeDefault = 0.17f;
// The points of the level being played (may go negative).
inline constexpr const char* TotalScore = "TotalScore";
// The coin balance, and the last payout of a won level.
inline constexpr const char* Money = "Money";
inline constexpr const char* Reward = "Reward";
// The highest-numbered horn owned (0 the stock horn).
inline constexpr const char* hornnumber = "hornnumber";
// The lesson walkthrough's step and the one-tap walkthrough's step.
inline constexpr const char* tutorial = "tutorial";
inline constexpr const char* HTD = "HTD";
// Progression: levels won in order per mode, and one counter over all modes.
// "level" is also the prefix of the lesson unlock keys ("level" + n), as
// "levelp" and "levelpm" are of the classic and one-tap parking ones.
inline constexpr const char* level = "level";
inline constexpr const char* parkinglevel = "parkinglevel";
inline constexpr const char* parkinglevelonetap = "parkinglevelonetap";
inline constexpr const char* level_tutorial = "level_tutorial";
inline constexpr const char* levelp = "levelp";
inline constexpr const char* levelpm = "levelpm";

// The lesson hints' first-drive walkthrough. "seatbelt": 0 while the belt step
// is open in this lesson (reset when the hints start); "engineon", "blinbker"
// and "gas": 1 once that step was done, never reset (once per installation).
inline constexpr const char* seatbelt = "seatbelt";
inline constexpr const char* engineon = "engineon";
inline constexpr const char* blinbker = "blinbker";
inline constexpr const char* gas = "gas";

// The garage's car screen: the car browsed, the starting coins given once, and
// the ownership keys n + "CarUnlocked" (see carUnlocked).
inline constexpr const char* currentcar = "currentcar";
inline constexpr const char* defaultprice = "defaultprice";
inline constexpr const char* CarUnlocked = "CarUnlocked";
inline std::string carUnlocked(int car) { return std::to_string(car) + CarUnlocked; }
// Tuning keys are the car object's name followed by one of these (floats).
inline constexpr const char* FrontHeight = "_FrontHeight";
inline constexpr const char* FrontCamber = "_FrontCamber";
inline constexpr const char* BackCamber = "_BackCamber";

// The menu: 1 once the first-run control defaults were applied.
inline constexpr const char* controls = "controls";
// The options screen: the player's name (string), avatar, quality, the
// first-run privacy step (1 once confirmed).
inline constexpr const char* PLayerName = "PLayerName";
inline constexpr const char* avator = "avator";
inline constexpr const char* Quality = "Quality";
inline constexpr const char* firsttime = "firsttime";
// The daily reward: the day of the cycle paid next (0 = day 1), the last
// payment's local date and time (string), 1 once the first was paid.
inline constexpr const char* ClaimRewardDB = "ClaimRewardDB";
inline constexpr const char* PlayDate = "PlayDate";
inline constexpr const char* FTime = "FTime";

}  // namespace game::keys
