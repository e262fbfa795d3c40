// The garage's looks played through the menu from a fresh data folder: what a
// purchase stores, what the car wears in the next lesson and parking level,
// the horn a lesson plays, the upgrade panels, refusals for want of coins and
// a rewarded video's one grant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/SessionFixture.h"

namespace {

// The menu up, its first-run step done, the garage open on car 2, bought and
// chosen by a rich player.
constexpr const char* kGarageOnCar2 =
    "wait 2.5\n"
    "tap Canvas/PrivacyPolicy/Accept\n"
    "set int Money 20000\n"
    "tap Canvas/Menu/Buttons/Garage\n"
    "tap Canvas/Garage/Next\n"
    "tap Canvas/Garage/Next\n"
    "tap Canvas/Garage/Buy\n"
    "tap Canvas/Garage/Select/ForGarage\n";

// Out of the garage and into lesson 0 with the chosen car.
constexpr const char* kToLesson0 =
    "tap Canvas/Garage/Back\n"
    "tap Canvas/Menu/Buttons/Play\n"
    "tap Canvas/Modes/Lessons\n"
    "tap Canvas/Garage/Select/ForLessons\n"
    "tap Canvas/LevelSelection/Lessons/Lesson0\n"
    "wait 1\n";

// Fixture for sessions that shop in the garage by script. A test runs one long script, which
// prints stored keys and material values as it goes, then hands the lines it expects to
// expectInOrder, which reads the text that run left in `out`.
class GarageRun : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Sets the same clock for every garage session, so that no run here starts from a different
    // date than another.
    options.clock = "2026-03-02 09:00:00";
  }
  // Each line in this order in what the session printed.
  void expectInOrder(const std::vector<std::string>& lines) {
    // The search position only moves forward, so a line that is printed twice can be told apart by
    // a line expected between the two. Matching is by substring, not by whole line: "sound:
    // horn_7" is found whatever follows it.
    size_t at = 0;
    for (const std::string& l : lines) {
      const size_t found = out.str().find(l, at);
      // A missing line ends this helper but not the test that called it. The whole session output
      // goes into the message, since the cause is usually a tap further up.
      ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << l << "\n" << out.str();
      // The next search starts where this match starts, not behind it, so the same text given
      // twice in a row would be satisfied by a single printed line. Put another expected line
      // between two equal ones.
      at = found;
    }
    // A tap that the session reports as not clickable fails the test even when all the expected
    // lines were printed, so a script cannot quietly pass over a blocked button.
    EXPECT_FALSE(printed("not clickable")) << out.str();
  }
};

TEST_F(GarageRun, ThePaintSkinFlagPlateAndHornBoughtAreWhatTheNextLessonShows) {
  // The keys are printed right after the purchase that writes them, because a later one changes
  // some of them: `set` is 1 after the paint and 2 after the skin. Keys such as bodycolor2 and
  // bodytexture2 end in the car's number and hold the item's number, while colorselected5 ends in
  // the item's number and holds 1. The last part leaves the garage and reads the same choices back
  // from the car in the lesson.
  ASSERT_EQ(run(std::string(kGarageOnCar2) +
                "tap Canvas/Garage/PaintButton\n"
                "tap Canvas/Garage/Paint/Palette/Colour5\n"
                "tap Canvas/Garage/Paint/Buy\n"
                "print colorselected5\nprint bodycolor2\nprint defaultcolor2\nprint set\n"
                "get material Car/Car02 color\n"
                "tap Canvas/Garage/Paint/Back\n"
                "tap Canvas/Garage/SkinsButton\n"
                "tap Canvas/Garage/Skins/SkinList/Skin7\n"
                "tap Canvas/Garage/Skins/Buy\n"
                "print textureselected7\nprint bodytexture2\nprint set\n"
                "tap Canvas/Garage/Skins/FlagsTab\n"
                "tap Canvas/Garage/Skins/FlagList/Flag3\n"
                "tap Canvas/Garage/Skins/Buy\n"
                "print bodyflag2\n"
                "tap Canvas/Garage/Skins/Back\n"
                "tap Canvas/Garage/PlatesButton\n"
                "tap Canvas/Garage/Plates/Designs/Plate5\n"
                "tap Canvas/Garage/Plates/Buy\n"
                "tap Canvas/Garage/Plates/PlateText\n"
                "type Canvas/Garage/Plates/PlateText AB 123\n"
                "tap Canvas/Garage/Plates/Done\n"
                "print platebodycolor\nprint numberplatetext\n"
                "tap Canvas/Garage/Plates/Back\n"
                "tap Canvas/Garage/HornsButton\n"
                "tap Canvas/Garage/Horns/HornCards/Horn7\n"
                "tap Canvas/Garage/UpgradeOffer/Buy\n"
                "print hornnumber\n"
                "tap Canvas/Garage/Horns/Back\n" +
                kToLesson0 +
                "object Cars/Car02\n"
                "get material Car/Car02 mainTexture\n"
                "get material Flag/Car02 mainTexture\n"
                "get material Plate/Car02 mainTexture\n"
                "get Cars/Car02/PlateRear/Text TextMesh.text\n"
                "get Cars/Car02/PlateRear/Text TextMesh.color\n"
                "tap Canvas/HUD/DashboardButtons/Horn\n"),
            0)
      << out.str();
  // The order follows the script, so the values read before "scene loaded: 2" come from the garage
  // and those behind it from the lesson. The colour is the palette's hex value divided by 255: e6
  // is 230, giving 0.902; 74 is 116, giving 0.455; 22 is 34, giving 0.133. The fourth number is
  // the alpha. In the lesson the skin is checked and the paint is not, since the skin was bought
  // last.
  expectInOrder({"colorselected5 = 1", "bodycolor2 = 5", "defaultcolor2 = 1", "set = 1",
                 // palette colour 5 of content/garage/looks.json, #e67422
                 "get material Car/Car02 color = 0.902 0.455 0.133 1",
                 "textureselected7 = 1", "bodytexture2 = 7", "set = 2", "bodyflag2 = 3",
                 "platebodycolor = 5", "numberplatetext = \"AB 123\"", "hornnumber = 7",
                 "scene loaded: 2", "object Cars/Car02: active",
                 "get material Car/Car02 mainTexture = skin07", "get material Flag/Car02 mainTexture = flag03",
                 "get material Plate/Car02 mainTexture = plate05",
                 "get Cars/Car02/PlateRear/Text TextMesh.text = AB 123",
                 "get Cars/Car02/PlateRear/Text TextMesh.color = 1 1 1 1",  // design 5 takes white text
                 "sound: horn_7"});
}

// Each parking mode's car wears the whole look: body colour or skin, flag,
// plate design and plate text, through the materials the garage dresses (the
// body wears "Car/" and the object's name, so the parking car is named Car02).
TEST_F(GarageRun, TheLookChosenShowsOnTheCarInEachParkingMode) {
  // One parking mode and the look to try in it. The first three strings are pieces of object paths
  // that the script puts together, `look` is a block of script lines, and bodyShows holds the
  // output lines that only this look gives.
  struct Case {
    std::string mode, select, list;  // the mode button, the Select child, the level list
    std::string look;                // what dresses the body, bought in the garage
    std::string scene;
    std::vector<std::string> bodyShows;
  };
  // Paint and skin are split over the two modes: the painted car must show the colour and no
  // texture, the skinned one its texture. Flag and plate are the same for both and stand in the
  // common script below.
  const std::vector<Case> cases = {
      {"ClassicParking", "ForClassic", "Classic",
       "tap Canvas/Garage/PaintButton\n"
       "tap Canvas/Garage/Paint/Palette/Colour5\n"
       "tap Canvas/Garage/Paint/Buy\n"
       "tap Canvas/Garage/Paint/Back\n",
       "scene loaded: 7",
       {"get material Car/Car02 color = 0.902 0.455 0.133 1", "get material Car/Car02 mainTexture = none"}},
      {"OneTapParking", "ForOneTap", "OneTap",
       "tap Canvas/Garage/SkinsButton\n"
       "tap Canvas/Garage/Skins/SkinList/Skin7\n"
       "tap Canvas/Garage/Skins/Buy\n"
       "tap Canvas/Garage/Skins/Back\n",
       "scene loaded: 8",
       {"get material Car/Car02 mainTexture = skin07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode gets a data folder of its own, so the car, paint and coins of the first case are
    // not there when the second starts from a fresh store.
    options.dataDir = (dir / ("data_" + c.mode)).string();
    // The path pieces go in at three taps. For the first case they give
    // Canvas/Modes/ClassicParking, Canvas/Garage/Select/ForClassic and
    // Canvas/LevelSelection/Classic/Level1. The look is bought before the flag and the plate,
    // while the garage is still open.
    ASSERT_EQ(run(std::string(kGarageOnCar2) +
                  "set int level 4\n" +  // both parking modes are open
                  c.look +
                  "tap Canvas/Garage/SkinsButton\n"
                  "tap Canvas/Garage/Skins/FlagsTab\n"
                  "tap Canvas/Garage/Skins/FlagList/Flag3\n"
                  "tap Canvas/Garage/Skins/Buy\n"
                  "tap Canvas/Garage/Skins/Back\n"
                  "tap Canvas/Garage/PlatesButton\n"
                  "tap Canvas/Garage/Plates/Designs/Plate5\n"
                  "tap Canvas/Garage/Plates/Buy\n"
                  "tap Canvas/Garage/Plates/PlateText\n"
                  "type Canvas/Garage/Plates/PlateText PARK 7\n"
                  "tap Canvas/Garage/Plates/Done\n"
                  "tap Canvas/Garage/Plates/Back\n"
                  "tap Canvas/Garage/Back\n"
                  "tap Canvas/Menu/Buttons/Play\n"
                  "wait 0.1\n"
                  "tap Canvas/Modes/" + c.mode + "\n"
                  "tap Canvas/Garage/Select/" + c.select + "\n"
                  "tap Canvas/LevelSelection/" + c.list + "/Level1\n"
                  "wait 1\n"
                  "object Cars/Car02\n"
                  "get material Car/Car02 color\n"
                  "get material Car/Car02 mainTexture\n"
                  "get Cars/Car02/Flag MeshRenderer.material\n"
                  "get material Flag/Car02 mainTexture\n"
                  "get Cars/Car02/PlateRear/Plate MeshRenderer.material\n"
                  "get Cars/Car02/PlateFront/Plate MeshRenderer.material\n"
                  "get material Plate/Car02 mainTexture\n"
                  "get Cars/Car02/PlateRear/Text TextMesh.text\n"
                  "get Cars/Car02/PlateFront/Text TextMesh.text\n"
                  "get Cars/Car02/PlateRear/Text TextMesh.color\n"),
              0)
        << out.str();
    // The expected lines are put together in the order of the script's `get` commands: scene and
    // car, then the body, then flag, plates and text. A new `get` has to be added at the same
    // place in both. The one-tap case also prints the body colour but leaves it unchecked.
    std::vector<std::string> lines = {c.scene, "object Cars/Car02: active"};
    lines.insert(lines.end(), c.bodyShows.begin(), c.bodyShows.end());
    // The front and rear plates name the same material, Plate/Car02, so its texture is read once
    // for both. The text belongs to separate objects and is checked on each of them.
    lines.insert(lines.end(), {"get Cars/Car02/Flag MeshRenderer.material = Flag/Car02",
                               "get material Flag/Car02 mainTexture = flag03",
                               "get Cars/Car02/PlateRear/Plate MeshRenderer.material = Plate/Car02",
                               "get Cars/Car02/PlateFront/Plate MeshRenderer.material = Plate/Car02",
                               "get material Plate/Car02 mainTexture = plate05",
                               "get Cars/Car02/PlateRear/Text TextMesh.text = PARK 7",
                               "get Cars/Car02/PlateFront/Text TextMesh.text = PARK 7",
                               "get Cars/Car02/PlateRear/Text TextMesh.color = 1 1 1 1"});
    // A missing line here is reported with the mode's name from the trace above, and the loop goes
    // on to the next mode.
    expectInOrder(lines);
  }
}

TEST_F(GarageRun, APaintedCarKeepsItsColourInTheLessonAndLeavingOnAPreviewRestoresIt) {
  // Colour 5 is bought and colour 20 only tapped, so going Back has to return the material to
  // colour 5. The colour is read twice, once in the garage after Back and once in the lesson.
  ASSERT_EQ(run(std::string(kGarageOnCar2) +
                "tap Canvas/Garage/PaintButton\n"
                "tap Canvas/Garage/Paint/Palette/Colour5\n"
                "tap Canvas/Garage/Paint/Buy\n"
                "tap Canvas/Garage/Paint/Palette/Colour20\n"  // a preview, not bought
                "tap Canvas/Garage/Paint/Back\n"
                "get material Car/Car02 color\n" +
                kToLesson0 + "get material Car/Car02 color\n"),
            0)
      << out.str();
  // Both colour lines are the same text. The scene line between them forces the second match to
  // come from the lesson.
  expectInOrder({"get material Car/Car02 color = 0.902 0.455 0.133 1", "scene loaded: 2",
                 "get material Car/Car02 color = 0.902 0.455 0.133 1"});
}

TEST_F(GarageRun, TooFewCoinsBuyNothingAndShowTheNotEnoughPanel) {
  // Ten coins do not cover skin 3. The store is printed after the tap on Buy, so a key or a
  // payment written by a refused purchase would show.
  ASSERT_EQ(run("wait 2.5\n"
                "tap Canvas/PrivacyPolicy/Accept\n"
                "set int Money 10\n"
                "tap Canvas/Menu/Buttons/Garage\n"
                "tap Canvas/Garage/SkinsButton\n"
                "tap Canvas/Garage/Skins/SkinList/Skin3\n"
                "tap Canvas/Garage/Skins/Buy\n"
                "wait 0.1\n"
                "print textureselected3\nprint Money\n"),
            0)
      << out.str();
  // "is not set" means that the key is absent, which is stricter than a stored 0: the refusal must
  // not write the key at all. The coins must still be the 10 that the script gave.
  expectInOrder({"shown: Canvas/Garage/NotMoney", "textureselected3 is not set", "Money = 10"});
}

TEST_F(GarageRun, BuyingTheCamberPanelTakesItsLockOffTheSliders) {
  // The lock's state is read before and after the purchase, so the test sees the change and not
  // just the end state. No coins are set here, so the 350 at the end is what remains of a fresh
  // store's own coins.
  ASSERT_EQ(run("wait 2.5\n"
                "tap Canvas/PrivacyPolicy/Accept\n"
                "tap Canvas/Menu/Buttons/Garage\n"
                "tap Canvas/Garage/TuningButton\n"
                "get Canvas/Garage/Tuning/CamberLock GameObject.activeSelf\n"
                "tap Canvas/Garage/Tuning/CamberLock\n"
                "tap Canvas/Garage/UpgradeOffer/Buy\n"
                "print camberunlocked\n"
                "get Canvas/Garage/Tuning/CamberLock GameObject.activeSelf\n"
                "print Money\n"),
            0)
      << out.str();
  expectInOrder({"get Canvas/Garage/Tuning/CamberLock GameObject.activeSelf = true", "camberunlocked = 1",
                 "get Canvas/Garage/Tuning/CamberLock GameObject.activeSelf = false", "Money = 350"});
}

// The video asked for skin 4 grants skin 4 once, whatever the player taps
// while it plays; a second report grants nothing.
TEST_F(GarageRun, ARewardedVideoGrantsTheItemThatAskedForItOnce) {
  // With no coins, skin 4 can only come from the video. Skin 30 is tapped while the reward is
  // still due, so a grant that went by the current selection would unlock 30 instead of 4. Setting
  // RewardWacthed by hand then plays the part of a second report.
  ASSERT_EQ(run("wait 2.5\n"
                "tap Canvas/PrivacyPolicy/Accept\n"
                "set int Money 0\n"
                "tap Canvas/Menu/Buttons/Garage\n"
                "tap Canvas/Garage/SkinsButton\n"
                "tap Canvas/Garage/Skins/SkinList/Skin4\n"
                "tap Canvas/Garage/Skins/UnlockByVideo\n"
                "tap Canvas/Garage/Skins/SkinList/Skin30\n"
                "wait 3\n"
                "print textureselected4\nprint textureselected30\nprint bodytexture0\n"
                "set int RewardWacthed 1\n"
                "wait 0.2\n"
                "print RewardWacthed\nprint textureselected30\n"),
            0)
      << out.str();
  // The skin lands on bodytexture0 because this script never chooses another car. RewardWacthed is
  // still 1 after the wait: with no item waiting for a reward, the garage leaves the key as it is.
  // The line for skin 30 is expected twice, and the second match has to come after the second
  // report.
  expectInOrder({"textureselected4 = 1", "textureselected30 is not set", "bodytexture0 = 4", "RewardWacthed = 1",
                 "textureselected30 is not set"});
}

}  // namespace
