#pragma once
// A headless session in a fresh data folder, with helpers to read what it
// printed: the time stamp of a line, the store afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/Session.h"

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(::testing::TempDir()) /
          ("session_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    options.dataDir = (dir / "data").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string script(const std::string& text) {
    const std::string path = (dir / "script.txt").string();
    std::ofstream(path) << text;
    return path;
  }
  int run(const std::string& text) {
    options.script = script(text);
    out.str("");
    return app::runSession(options, out);
  }

  // The real time stamp of the first printed line that contains `text`, or -1.
  double stampOf(const std::string& text) const {
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos && line.size() > 10 && line[0] == '[') return std::stod(line.substr(1, 8));
    return -1;
  }
  bool printed(const std::string& text) const { return out.str().find(text) != std::string::npos; }

  // The store after the session, key -> value as `prefs` prints it.
  std::map<std::string, std::string> store() const {
    std::ostringstream text;
    EXPECT_EQ(app::printPrefs(options, text), 0);
    std::map<std::string, std::string> m;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
      if (auto eq = line.find(" = "); eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 3);
    return m;
  }

  std::filesystem::path dir;
  app::Options options;
  std::ostringstream out;
};
