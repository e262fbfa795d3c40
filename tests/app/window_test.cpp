// The drawn game: headless screenshots from a script, and the same run in a
// desktop window under a virtual display (Xvfb), whose screenshot matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/app/SessionFixture.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  engine::Texture texture;
  // RGBA of (x, y) from the top-left.
  const unsigned char* at(int x, int y) const {
    return texture.pixels().data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
  }
};

Picture readPng(const std::string& path) {
  Picture p;
  p.texture = engine::readPng(path);
  p.width = p.texture.width();
  p.height = p.texture.height();
  return p;
}

// The share of pixels whose channels differ by more than `tolerance`.
double differingShare(const Picture& a, const Picture& b, int tolerance) {
  long long differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.at(x, y)[c] - b.at(x, y)[c]) > tolerance) {
          ++differing;
          break;
        }
  return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

class DrawnSession : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A lesson start at the window's size, so both runs draw the same frame.
    options.scene = 2;
    options.level = 0;
    options.mode = "lesson";
    options.overrides = {"screenWidth=1280", "screenHeight=720"};
  }
};

TEST_F(DrawnSession, AScriptedScreenshotShowsTheLessonAndItsInterface) {
  const std::string shot = (dir / "start.png").string();
  ASSERT_EQ(run("wait 1\nscreenshot " + shot + "\n"), 0) << out.str();
  EXPECT_NE(out.str().find("screenshot " + shot), std::string::npos);
  Picture p = readPng(shot);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  // Sky at the top, road at the bottom centre: not one flat colour.
  const unsigned char* sky = p.at(640, 10);
  const unsigned char* road = p.at(520, 690);  // beside the centre line
  EXPECT_GT(sky[2], sky[0]) << "blue sky";
  EXPECT_LT(road[0], 140) << "dark road";
  EXPECT_GT(std::abs(sky[2] - road[2]), 40);
}

TEST_F(DrawnSession, AScreenshotToAFolderThatDoesNotExistIsAnError) {
  EXPECT_EQ(run("screenshot " + (dir / "missing" / "shot.png").string() + "\n"), 1);
  EXPECT_NE(out.str().find("cannot write"), std::string::npos) << out.str();
}

TEST_F(DrawnSession, TheWindowUnderAVirtualDisplayMatchesTheHeadlessFrame) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string headless = (dir / "headless.png").string();
  const std::string windowed = (dir / "window.png").string();
  ASSERT_EQ(run("wait 1\nscreenshot " + headless + "\n"), 0) << out.str();

  const std::string scriptPath = script("wait 1\nscreenshot " + windowed + "\nquit\n");
  // Sanitizer builds: the system's D-Bus and X libraries keep blocks to the end of
  // the process, which the leak checker would report as ours.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                              std::string(DS_APP_PATH) +
                              " --window --data " + (dir / "data2").string() +
                              " --scene 2 --level 0 --mode lesson --script " + scriptPath + " > " +
                              (dir / "window.log").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Picture a = readPng(headless), b = readPng(windowed);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  EXPECT_LT(differingShare(a, b, 24), 0.01);
}

TEST_F(DrawnSession, TheWindowIsHeardAndAHeadlessRunIsSilent) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // SDL's disk driver stands in for a sound card: what would be heard lands in a file.
  const std::string heard = (dir / "heard.raw").string();
  const std::string scriptPath =
      script("set int pakistani_style 1\nset int chooseside 1\nscene 2\nwait 1\ntap Canvas/HUD/DashboardButtons/Horn\nwait 1\nquit\n");
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + heard +
                              " xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(DS_APP_PATH) + " --window --data " +
                              (dir / "data4").string() + " --level 0 --mode lesson --script " + scriptPath + " > " +
                              (dir / "heard.log").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(heard, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loudest = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                    static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)))));
  EXPECT_GT(bytes.size(), 22050u) << "about a second of sound or more";
  EXPECT_GT(loudest, 1000) << "the music and the horn are heard";
  // Headless, the same run plays nothing through a device.
  ASSERT_EQ(run("set int pakistani_style 1\nset int chooseside 1\nscene 2\nwait 1\n"), 0) << out.str();
  EXPECT_FALSE(printed("no sound")) << "headless runs open no device";
}

TEST_F(DrawnSession, WithoutADisplayTheWindowSaysSoAndFails) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(DS_APP_PATH) + " --window --data " +
                              (dir / "data3").string() + " > " + (dir / "nodisplay.log").string() + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_NE(status, 0);
  std::ifstream log(dir / "nodisplay.log");
  std::stringstream s;
  s << log.rdbuf();
  EXPECT_NE(s.str().find("no display"), std::string::npos) << s.str();
}

}  // namespace
