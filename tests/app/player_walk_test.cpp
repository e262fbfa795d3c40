// The player's way through the drawn game, headless: the screens a player sees,
// compared where two ways should show the same thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/app/SessionFixture.h"

namespace {

// The traffic side already chosen, so a lesson opens on its welcome panel.
constexpr const char* kSideChosen = "set int pakistani_style 1\nset int chooseside 1\n";
// From a first start through the menu to lesson 1, with the menu drawn on the way.
std::string menuToLessonOne(const std::string& menuShot) {
  return "wait 2.5\n"
         "tap Canvas/PrivacyPolicy/Accept\n"
         "screenshot " + menuShot + "\n"
         "tap Canvas/Menu/Buttons/Play\n"
         "wait 0.1\n"
         "tap Canvas/Modes/Lessons\n"
         "tap Canvas/Garage/Select/ForLessons\n"
         "wait 0.1\n"
         "tap Canvas/LevelSelection/Lessons/Lesson0\n";
}

// The share of the cells of a coarse grid over both pictures (any sizes) whose
// mean colours differ by more than `tolerance` in a channel: pictures drawn at two
// resolutions compare by what they show, not by their edges.
double differingShare(const engine::Texture& a, const engine::Texture& b, float tolerance) {
  constexpr int kColumns = 96, kRows = 54;
  auto mean = [](const engine::Texture& t, int col, int row) {
    const int x0 = col * t.width() / kColumns, x1 = (col + 1) * t.width() / kColumns;
    const int y0 = row * t.height() / kRows, y1 = (row + 1) * t.height() / kRows;
    engine::Color sum{0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const engine::Color c = t.getPixel(x, y);
        sum.r += c.r;
        sum.g += c.g;
        sum.b += c.b;
      }
    const float n = static_cast<float>(std::max((x1 - x0) * (y1 - y0), 1));
    return engine::Color{sum.r / n, sum.g / n, sum.b / n, 1};
  };
  int differing = 0;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const engine::Color p = mean(a, col, row), q = mean(b, col, row);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
        ++differing;
    }
  return static_cast<double>(differing) / (kColumns * kRows);
}

class PlayerWalk : public SessionTest {
 protected:
  // Runs a script in its own data folder and reads the screenshot it ends with.
  engine::Texture shot(const std::string& name, const std::string& text) {
    options.dataDir = (dir / ("data_" + name)).string();
    const std::string file = (dir / (name + ".png")).string();
    EXPECT_EQ(run(text + "screenshot " + file + "\n"), 0) << out.str();
    return engine::readPng(file);
  }
};

TEST_F(PlayerWalk, ALessonReachedThroughTheMenuLooksAsWhenStartedDirectly) {
  options.level = 0;
  options.mode = "lesson";
  const engine::Texture direct = shot("direct", std::string(kSideChosen) + "scene 2\nwait 2\n");
  options.level = -1;
  options.mode.clear();
  const engine::Texture viaMenu = shot("menu", std::string(kSideChosen) + menuToLessonOne((dir / "menu_on_the_way.png").string()) + "wait 2\n");
  EXPECT_LT(differingShare(direct, viaMenu, 0.08f), 0.02) << "the lesson through the menu differs from it started directly";
}

}  // namespace

TEST_F(PlayerWalk, TheParkingScenesLeadHomeFromThePausePanel) {
  for (int scene : {7, 8}) {
    options.scene = scene;
    options.dataDir = (dir / ("data" + std::to_string(scene))).string();
    ASSERT_EQ(run("wait 0.5\ntap Canvas/HUD/PauseButton\ntap Canvas/PausePanel/Home\nwait 3\n"), 0) << out.str();
    EXPECT_FALSE(printed("not clickable")) << out.str();
    EXPECT_TRUE(printed("scene loaded: 1 menu")) << "scene " << scene << ":\n" << out.str();
  }
}

TEST_F(PlayerWalk, TheWalkShowsEveryScreenWithItsPicturesAndTheDashboardAfterNext) {
  // The walk of tools/screens.sh, run as the app (its shots land in the folder it runs in);
  // the lesson it reaches through the menu is compared with a direct start above.
  const std::filesystem::path shots = dir / "shots";
  std::filesystem::create_directories(shots);
  const std::string log = (dir / "walk.log").string();
  const std::string command = "cd " + shots.string() + " && " + std::string(DS_APP_PATH) + " --data " +
                              (dir / "walkdata").string() + " --clock '2026-03-02 09:00:00' --script " DS_SOURCE_DIR
                              "/content/scripts/walk.txt > " + log + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("drawn as a placeholder"), std::string::npos) << text;
  EXPECT_NE(text.find("get Canvas/HUD/DashboardButtons CanvasGroup.alpha = 1"), std::string::npos)
      << "the dashboard row shows after Next\n" << text;
  for (const char* name : {"first_start", "menu", "options", "daily_reward", "controls", "garage", "level_list",
                           "lesson_start", "driving", "pause", "won", "next", "failed", "home"}) {
    const engine::Texture shot = engine::readPng((shots / (std::string(name) + ".png")).string());
    EXPECT_GT(differingShare(shot, engine::Texture(1, 1), 0.05f), 0.2) << name << " is one flat colour";
  }
}
