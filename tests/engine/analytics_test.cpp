// The analytics service's stand-in: events in memory and in the data folder's
// file, refused sends, and the start-up check on a worker thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Gives each test a folder of its own, made empty before the test and removed after it, so that
// files from one test cannot reach another.
class AnalyticsStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep parallel runs apart.
    dir_ = fs::path(::testing::TempDir()) / ("analytics_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A device whose data folder is `folder` (default: this test's folder) and the stand-in.
  AnalyticsStandIn& install(Engine& e, std::vector<std::string> overrides = {}, std::string folder = "") {
    Device::install(e).setDataFolder(folder.empty() ? dir_.string() : folder);
    Settings s;
    s.applyOverrides(overrides);
    return AnalyticsStandIn::install(e, s);
  }

  // Parses each line as a JSON document of its own. A malformed line throws and so fails the test,
  // while a missing file gives an empty list.
  std::vector<nlohmann::json> fileLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_ / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  fs::path dir_;
};

TEST_F(AnalyticsStandInTest, EventsAreKeptInOrderAndAppendedToTheDataFolder) {
  {
    // The inner scope ends this engine, so that the one after it stands for a later run on the
    // same folder.
    Engine e;
    AnalyticsStandIn& a = install(e);
    EXPECT_FALSE(fs::exists(dir_ / "analytics.jsonl")) << "no file before the first event";
    a.logEvent("driving_level_start_0");
    e.frame();
    a.logEvent("driving_level_clear_0");
    e.runFrames(2);
    a.logEvent("free_mode_start");
    EXPECT_EQ(a.events(), (std::vector<std::string>{"driving_level_start_0", "driving_level_clear_0", "free_mode_start"}));
    EXPECT_EQ(a.filePath(), (dir_ / "analytics.jsonl").string());

    // Read while the service still runs: every line is flushed as it is written.
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "driving_level_start_0");
    EXPECT_EQ(lines[1]["event"], "driving_level_clear_0");
    EXPECT_EQ(lines[2]["event"], "free_mode_start");
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["frame"], 1);
    // One frame and then two more have run, so the third event carries frame 3.
    EXPECT_EQ(lines[2]["frame"], 3);
    // Three frames of 16 667 us make 50 001 us, which is 0.050001 s.
    EXPECT_NEAR(lines[2]["time"].get<double>(), 0.050001, 1e-9);
  }
  // A later run appends.
  Engine e;
  install(e).logEvent("level_restart0");
  const auto lines = fileLines();
  // Three lines from the first run plus this one: opening the file again must not empty it.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3]["event"], "level_restart0");
}

TEST_F(AnalyticsStandInTest, NamesAreWrittenAsValidJson) {
  Engine e;
  AnalyticsStandIn& a = install(e);
  // A raw line break would split the event over two lines of the file, and a raw quote or
  // backslash would spoil the JSON. All three have to be escaped and read back unchanged.
  const std::string odd = "quote\" back\\slash\nnew line";
  a.logEvent(odd);
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], odd);
}

// Covers two ways to have no file, writing switched off and no device to name a folder. In both,
// the events are still kept in memory.
TEST_F(AnalyticsStandInTest, WithoutTheFileEventsStayInMemory) {
  {
    Engine e;
    AnalyticsStandIn& a = install(e, {"analytics.writeFile=false"});
    a.logEvent("a");
    EXPECT_EQ(a.events(), std::vector<std::string>{"a"});
    EXPECT_EQ(a.filePath(), "");
  }
  {
    Engine e;  // no device: no data folder
    AnalyticsStandIn& a = AnalyticsStandIn::install(e);
    a.logEvent("b");
    EXPECT_EQ(a.events(), std::vector<std::string>{"b"});
  }
  EXPECT_FALSE(fs::exists(dir_ / "analytics.jsonl"));
}

TEST_F(AnalyticsStandInTest, RefusedSendsThrowAndRecordNothing) {
  struct Case {
    const char* label;
    // Runs after the install and before the event, so the obstacle appears while the service is
    // already up.
    std::function<void(Engine&, AnalyticsStandIn&)> arrange;
    std::string name;
    std::string fragment;  // of the error
  };
  const std::vector<Case> cases = {
      {"injected failure", [](Engine&, AnalyticsStandIn& a) { a.setSendFailure("quota exceeded"); }, "x",
       "quota exceeded"},
      {"empty name", [](Engine&, AnalyticsStandIn&) {}, "", "name"},
      {"file cannot be opened",
       [this](Engine&, AnalyticsStandIn&) { fs::create_directories(dir_ / "analytics.jsonl"); }, "x",
       "analytics.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // One case leaves a directory under the file's name. Using remove_all clears it whether it is
    // a file or a directory.
    fs::remove_all(dir_ / "analytics.jsonl");
    Engine e;
    AnalyticsStandIn& a = install(e);
    c.arrange(e, a);
    try {
      a.logEvent(c.name);
      ADD_FAILURE() << "accepted";
    } catch (const AnalyticsError& err) {
      EXPECT_NE(std::string(err.what()).find(c.fragment), std::string::npos) << err.what();
    }
    // Nothing may be kept in memory either, even when it is the file that fails, so that memory
    // and file do not drift apart.
    EXPECT_TRUE(a.events().empty());
  }
  fs::remove_all(dir_ / "analytics.jsonl");

  Engine e;
  AnalyticsStandIn& a = install(e);
  // The failure stays in force until it is cleared with nullopt, after which events are accepted
  // again.
  a.setSendFailure("down");
  EXPECT_THROW(a.logEvent("x"), AnalyticsError);
  a.setSendFailure(std::nullopt);
  a.logEvent("y");
  EXPECT_EQ(a.events(), std::vector<std::string>{"y"});
}

TEST_F(AnalyticsStandInTest, DataFolderThatCannotBeMadeIsAnError) {
  // An ordinary file stands where the path needs a directory, so the data folder below it cannot
  // be created.
  std::ofstream(dir_ / "plain-file") << "x";
  Engine e;
  AnalyticsStandIn& a = install(e, {}, (dir_ / "plain-file" / "data").string());
  try {
    a.logEvent("x");
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& err) {
    // The catch takes any standard exception: the test does not fix the type, just that the
    // message names the path.
    EXPECT_NE(std::string(err.what()).find("plain-file"), std::string::npos) << err.what();
  }
  EXPECT_TRUE(a.events().empty());
}

// The callback must run exactly once, off the main thread, with the configured status. What it
// logs appears after the next frame.
TEST_F(AnalyticsStandInTest, DependencyCheckCompletesOnAWorkerThread) {
  struct Case {
    std::vector<std::string> overrides;
    AnalyticsStatus expected;
  };
  const std::vector<Case> cases = {
      {{}, AnalyticsStatus::Available},
      {{"analytics.dependencyStatus=missing"}, AnalyticsStatus::Missing},
      {{"analytics.dependencyStatus=updateRequired"}, AnalyticsStatus::UpdateRequired},
      {{"analytics.dependencyStatus=disabled", "analytics.checkDelay=0.01"}, AnalyticsStatus::Disabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(analyticsStatusName(c.expected));
    Engine e;
    AnalyticsStandIn& a = install(e, c.overrides);
    std::atomic<bool> onMain{true};
    std::atomic<int> calls{0};
    // Starts with a status that no case expects, so a callback that does not run cannot pass for a
    // right answer.
    std::atomic<AnalyticsStatus> got{AnalyticsStatus::Other};
    const auto mainId = std::this_thread::get_id();
    a.checkDependencies([&](AnalyticsStatus s) {
      onMain = std::this_thread::get_id() == mainId;
      got = s;
      ++calls;
      a.log("check done", Log::Level::Error);
    });
    a.waitIdle();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(onMain.load());
    EXPECT_EQ(got.load(), c.expected);
    // Waiting for the worker is not enough to bring its line into the log; a frame has to run on
    // the main thread.
    EXPECT_FALSE(e.log().contains("check done")) << "a worker's line waits for the main thread";
    e.frame();
    EXPECT_TRUE(e.log().contains("check done"));
    // The line was logged as an error, so the count also shows that its level survives the way
    // between threads.
    EXPECT_EQ(e.log().errorCount(), 1u);
  }
}

// The check is set to take 600 s and the engine ends at once. Finishing in under 60 s shows that
// shutdown cuts the delay short, and the loose bound tolerates a slow machine.
TEST_F(AnalyticsStandInTest, ShutdownDuringACheckDoesNotWaitForIt) {
  // Declared outside the engine's scope, so the callback's reference stays valid while the worker
  // is being stopped.
  std::atomic<int> calls{0};
  const auto begun = std::chrono::steady_clock::now();
  {
    Engine e;
    AnalyticsStandIn& a = install(e, {"analytics.checkDelay=600"});
    a.checkDependencies([&](AnalyticsStatus) { ++calls; });
  }
  EXPECT_EQ(calls.load(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(60));
}

TEST_F(AnalyticsStandInTest, BadSettingsNameTheirOriginAndKey) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"analytics.writeFile=maybe", "analytics.writeFile"},
      {"analytics.dependencyStatus=great", "analytics.dependencyStatus"},
      {"analytics.checkDelay=-1", "analytics.checkDelay"},
  };
  // As the override is taken outside the try block, the refusal must come from the install. A
  // plain return from it is reported as accepted.
  for (const auto& [assignment, key] : cases) {
    SCOPED_TRACE(assignment);
    Engine e;
    Settings s;
    s.applyOverride(assignment);
    try {
      AnalyticsStandIn::install(e, s);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& err) {
      EXPECT_NE(std::string(err.what()).find("--set " + assignment), std::string::npos) << err.what();
      EXPECT_NE(std::string(err.what()).find("'" + key + "'"), std::string::npos) << err.what();
    }
  }
  Engine e;
  AnalyticsStandIn::install(e);
  EXPECT_THROW(AnalyticsStandIn::install(e), std::logic_error);
  EXPECT_EQ(&AnalyticsService::current(), &AnalyticsStandIn::current());
}

}  // namespace
