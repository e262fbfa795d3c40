// Settings files and overrides, and the device service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The game's own settings file. DS_SOURCE_DIR has to be a string literal supplied by the build, so
// the path doesn't depend on the working directory.
const std::string kContentSettings = std::string(DS_SOURCE_DIR) + "/content/settings/device.json";

// A fresh folder for each test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep tests that run in parallel processes out of each
    // other's folders.
    dir_ = fs::path(::testing::TempDir()) /
           ("device_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    // Process ids are reused, so a run that ended early may have left a folder with this same
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the path is returned. Binary mode keeps it byte for byte, and an existing file is
    // replaced.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
};

// The message of the SettingsError `f` throws; fails the test when it throws nothing.
std::string settingsError(const std::function<void()>& f) {
  // Catches SettingsError alone; another exception type passes through and fails the test by
  // itself.
  try {
    f();
  } catch (const SettingsError& e) {
    return e.what();
  }
  // Doesn't stop the test, so callers go on with an empty message and their searches for text in
  // it fail too.
  ADD_FAILURE() << "no SettingsError";
  return "";
}

// Adds nothing to the folder fixture; it gives the settings tests a suite name of their own.
class DeviceSettings : public TempFolder {};

TEST_F(DeviceSettings, FileValuesAndDefaults) {
  const std::string path = write("a.json", R"({"name": "Car", "speed": 12.5, "gears": 6, "manual": false})");
  const Settings s = Settings::fromFile(path);
  EXPECT_EQ(s.getString("name"), "Car");
  EXPECT_DOUBLE_EQ(s.getNumber("speed"), 12.5);
  EXPECT_EQ(s.getInt("gears"), 6);
  // A whole number in the file can be read either as an int or as a double.
  EXPECT_DOUBLE_EQ(s.getNumber("gears"), 6.0);
  // The fallback is the opposite of the file's value, so false can only have come from the file.
  EXPECT_FALSE(s.getBool("manual", true));
  // Keys come back in alphabetical order, not in the order of the file.
  EXPECT_EQ(s.keys(), (std::vector<std::string>{"gears", "manual", "name", "speed"}));
  EXPECT_EQ(s.origin("speed"), path);

  EXPECT_FALSE(s.has("missing"));
  EXPECT_EQ(s.getString("missing", "x"), "x");
  EXPECT_EQ(s.getInt("missing", 7), 7);
  EXPECT_TRUE(s.getBool("missing", true));
  EXPECT_EQ(s.getChoice("missing", {"a", "b"}, "b"), "b");
  // origin() answers for an absent key as well, so a message can still say where the value came
  // from.
  EXPECT_EQ(s.origin("missing"), "defaults");
}

TEST_F(DeviceSettings, OverridesWinOverFilesInAnyOrder) {
  Settings s;
  s.applyOverride("memoryMB=4096");  // before the file: must still win
  s.loadFile(write("a.json", R"({"memoryMB": 2048, "name": "a", "link": "none", "sound": true})"));
  EXPECT_EQ(s.getInt("memoryMB"), 4096);
  // The origin of an override is written as the option that set it; error messages use the same
  // form.
  EXPECT_EQ(s.origin("memoryMB"), "--set memoryMB=4096");

  s.applyOverrides({"name=b", "name=c"});
  EXPECT_EQ(s.getString("name"), "c") << "the later override wins";

  // A second file merges with what is there. Its values for memoryMB and name lose to the
  // overrides, and its new key is added.
  s.loadFile(write("b.json", R"({"memoryMB": 1024, "name": "d", "extra": 1})"));
  EXPECT_EQ(s.getInt("memoryMB"), 4096) << "a later file does not beat an override";
  EXPECT_EQ(s.getString("name"), "c");
  EXPECT_EQ(s.getInt("extra"), 1) << "a later file adds its keys";

  s.applyOverride("link=https://example.test/?a=b&c=d");
  EXPECT_EQ(s.getString("link"), "https://example.test/?a=b&c=d") << "split at the first '=' only";
  // Nothing after the '=' is a valid override with an empty value. It replaces the file's true,
  // and the key then reads as empty text.
  s.applyOverride("sound=");
  EXPECT_EQ(s.getString("sound"), "");
}

TEST_F(DeviceSettings, OverrideTextReadsAsTheAskedType) {
  struct Case {
    std::string text;
    // The type is chosen here, by the getter that is called. An override is kept as text and
    // converted when it is read.
    std::function<void(const Settings&)> check;
  };
  // Overrides convert more freely than files: "1" is a bool here and "1e3" a whole number, while
  // the next test shows a file's 1 refused as a bool.
  const std::vector<Case> cases = {
      {"4096", [](const Settings& s) { EXPECT_EQ(s.getInt("k"), 4096); }},
      {"-3", [](const Settings& s) { EXPECT_EQ(s.getInt("k"), -3); }},
      {"1e3", [](const Settings& s) { EXPECT_EQ(s.getInt("k"), 1000); }},
      {"2.5", [](const Settings& s) { EXPECT_DOUBLE_EQ(s.getNumber("k"), 2.5); }},
      {"true", [](const Settings& s) { EXPECT_TRUE(s.getBool("k", false)); }},
      {"1", [](const Settings& s) { EXPECT_TRUE(s.getBool("k", false)); }},
      {"false", [](const Settings& s) { EXPECT_FALSE(s.getBool("k", true)); }},
      {"0", [](const Settings& s) { EXPECT_FALSE(s.getBool("k", true)); }},
      {"123", [](const Settings& s) { EXPECT_EQ(s.getString("k"), "123") << "a name made of digits stays text"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // New for each case, so no earlier override of the key "k" is left over.
    Settings s;
    s.applyOverride("k=" + c.text);
    c.check(s);
  }
}

TEST_F(DeviceSettings, BadValuesNameTheirSourceAndKey) {
  struct Case {
    std::string name;
    std::optional<std::string> file;  // the file's text; none for no file at all
    std::vector<std::string> overrides;
    // Provokes errors that appear on reading. A value of the wrong type loads without complaint
    // and fails only once a getter asks for it.
    std::function<void(const Settings&)> read;
    std::vector<std::string> mentions;  // besides the file path when there is a file
  };
  // For cases that must already fail while applying overrides or loading the file.
  auto nothing = [](const Settings&) {};
  const std::vector<Case> cases = {
      {"syntax error", R"({"memoryMB": 3072,, })", {}, nothing, {"not valid JSON"}},
      {"truncated", R"({"memoryMB": )", {}, nothing, {"not valid JSON"}},
      {"not an object", R"([1, 2])", {}, nothing, {"one JSON object"}},
      {"nested object", R"({"ok": 1, "screen": {"w": 1}})", {}, nothing, {"'screen'", "an object"}},
      {"list", R"({"ids": ["a"]})", {}, nothing, {"'ids'", "a list"}},
      {"null", R"({"productName": null})", {}, nothing, {"'productName'", "null"}},
      {"text for a number", R"({"memoryMB": "3072"})", {},
       [](const Settings& s) { s.getInt("memoryMB"); }, {"'memoryMB'", "\"3072\""}},
      {"fraction for a whole number", R"({"memoryMB": 3.5})", {},
       [](const Settings& s) { s.getInt("memoryMB"); }, {"'memoryMB'", "whole number"}},
      {"beyond int range", R"({"memoryMB": 1e12})", {},
       [](const Settings& s) { s.getInt("memoryMB"); }, {"'memoryMB'", "int range"}},
      {"number for a bool", R"({"storeInstalled": 1})", {},
       [](const Settings& s) { s.getBool("storeInstalled"); }, {"'storeInstalled'", "true or false"}},
      {"bool for text", R"({"productName": true})", {},
       [](const Settings& s) { s.getString("productName"); }, {"'productName'", "a string"}},
      {"not a choice", R"({"platform": "Windows"})", {},
       [](const Settings& s) { s.getChoice("platform", {"Android", "iOS"}, "Android"); },
       {"'platform'", "Android, iOS", "Windows"}},
      {"missing file", std::nullopt, {}, nothing, {"cannot read"}},
      {"override not a number", std::nullopt, {"memoryMB=lots"},
       [](const Settings& s) { s.getInt("memoryMB"); }, {"--set memoryMB=lots", "'memoryMB'"}},
      {"override number with junk", std::nullopt, {"memoryMB=12MB"},
       [](const Settings& s) { s.getNumber("memoryMB"); }, {"--set memoryMB=12MB"}},
      {"override not a bool", std::nullopt, {"storeInstalled=maybe"},
       [](const Settings& s) { s.getBool("storeInstalled"); }, {"--set storeInstalled=maybe", "'storeInstalled'"}},
      {"override beats a good file value", R"({"memoryMB": 3072})", {"memoryMB=x"},
       [](const Settings& s) { s.getInt("memoryMB"); }, {"--set memoryMB=x"}},
      {"override without '='", std::nullopt, {"memoryMB"}, nothing, {"--set memoryMB", "key=value"}},
      {"override without a key", std::nullopt, {"=5"}, nothing, {"--set =5", "key=value"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / "bad.json").string();
    // The cases share one path, so "missing file" would otherwise find the text of the case before
    // it.
    fs::remove(path);
    if (c.file) write("bad.json", *c.file);
    // With neither a file nor overrides the load is still tried, which is how "missing file" gets
    // its error. Cases with overrides alone skip it, since a failed load would hide the error they
    // are after.
    const bool loadsFile = c.file || c.overrides.empty();
    const std::string message = settingsError([&] {
      Settings s;
      // A malformed override such as "=5" throws here, before a file is touched. One with a bad
      // value passes and fails in `read`.
      s.applyOverrides(c.overrides);
      if (loadsFile) s.loadFile(path);
      c.read(s);
    });
    // An override error names the option, not the file it overrode.
    if (loadsFile && c.overrides.empty()) {
      EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    for (const auto& m : c.mentions) {
      EXPECT_NE(message.find(m), std::string::npos) << message << "\nlacks " << m;
    }
  }
}

TEST_F(DeviceSettings, FailedLoadChangesNothing) {
  Settings s = Settings::fromFile(write("good.json", R"({"name": "a"})"));
  // "name" and "added" are fine and come before the nested object that is refused. A load that
  // stored keys as it went would leave them behind.
  EXPECT_THROW(s.loadFile(write("bad.json", R"({"name": "b", "added": 1, "nested": {}})")), SettingsError);
  EXPECT_EQ(s.getString("name"), "a");
  EXPECT_FALSE(s.has("added"));
}

class DeviceService : public TempFolder {
 protected:
  // Settings from overrides, data folder inside the test folder.
  Settings overrides(const std::vector<std::string>& list) {
    Settings s;
    // Keeps the tests out of the user's real data folder. It is applied first, so a later
    // dataFolder in `list` would win over it.
    s.applyOverride("dataFolder=" + (dir_ / "data").string());
    s.applyOverrides(list);
    return s;
  }
};

TEST_F(DeviceService, ConfiguredFromSettings) {
  struct Expect {
    Platform platform;
    int memoryMB;
    Reachability reachability;
    int width, height;
    std::string productName;
    bool storeFound;  // isPackageInstalled("com.android.vending")
  };
  struct Case {
    std::string name;
    std::vector<std::string> overrides;
    bool contentFile;
    Expect expect;
  };
  // Expected both from the built-in defaults and from the game's settings file, so a change to one
  // of them has to be made in the other and here.
  const Expect defaults{Platform::Android, 3072, Reachability::Wifi, 1920, 1080, "DrivingSchool", true};
  const std::vector<Case> cases = {
      {"defaults", {}, false, defaults},
      {"the game's settings file", {}, true, defaults},
      {"phone with no network",
       {"platform=iOS", "memoryMB=1024", "reachability=none", "screenWidth=1334", "screenHeight=750",
        "productName=Driving School Test", "storeInstalled=false"},
       true,
       {Platform::IOS, 1024, Reachability::None, 1334, 750, "Driving School Test", false}},
      {"desktop on carrier", {"platform=Other", "reachability=carrier"}, false,
       {Platform::Other, 3072, Reachability::Carrier, 1920, 1080, "DrivingSchool", true}},
      {"another store", {"storePackage=com.example.store"}, false,
       {Platform::Android, 3072, Reachability::Wifi, 1920, 1080, "DrivingSchool", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = overrides(c.overrides);
    // Loaded after the overrides, which still win: the phone case reads 1024 for memoryMB although
    // the file is loaded too.
    if (c.contentFile) s.loadFile(kContentSettings);
    Device d(s);
    EXPECT_EQ(d.platform(), c.expect.platform);
    EXPECT_EQ(d.totalMemoryMB(), c.expect.memoryMB);
    EXPECT_EQ(d.internetReachability(), c.expect.reachability);
    EXPECT_EQ(d.screenWidth(), c.expect.width);
    EXPECT_EQ(d.screenHeight(), c.expect.height);
    EXPECT_EQ(d.productName(), c.expect.productName);
    // The question stays fixed while storePackage varies: in "another store" a store is installed,
    // but under a different name, so the answer is false.
    EXPECT_EQ(d.isPackageInstalled("com.android.vending"), c.expect.storeFound);
  }
  EXPECT_STREQ(platformName(Platform::IOS), "iOS");
  EXPECT_STREQ(reachabilityName(Reachability::Carrier), "carrier");
}

TEST_F(DeviceService, BadSettingsNameFileAndKey) {
  struct Case {
    std::string json;
    std::string key;
  };
  // Includes values of the right type that are still refused: "ios" because the choice is
  // case-sensitive, and 0 and -1 because sizes must be positive.
  const std::vector<Case> cases = {
      {R"({"platform": "Windows"})", "'platform'"},
      {R"({"platform": "ios"})", "'platform'"},
      {R"({"reachability": "5g"})", "'reachability'"},
      {R"({"memoryMB": 0})", "'memoryMB'"},
      {R"({"memoryMB": "3072"})", "'memoryMB'"},
      {R"({"screenWidth": -1})", "'screenWidth'"},
      {R"({"screenHeight": 720.5})", "'screenHeight'"},
      {R"({"productName": 3})", "'productName'"},
      {R"({"storeInstalled": "yes"})", "'storeInstalled'"},
      {R"({"dataFolder": false})", "'dataFolder'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string path = write("device.json", c.json);
    // Succeeds for each case, since the JSON itself is valid; the error comes from the Device
    // constructor below, which reads the values.
    const Settings s = Settings::fromFile(path);
    const std::string message = settingsError([&] { Device d(s); });
    // The file was read earlier, so the path can only come from the origin that Settings keeps
    // with each value.
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.key), std::string::npos) << message;
  }
}

TEST_F(DeviceService, PackageCheckAnswersOnlyForTheStore) {
  struct Case {
    std::vector<std::string> overrides;
    std::string package;
    bool installed;
  };
  // Names must match exactly: a longer name that starts with the store's isn't enough, and an
  // empty package counts as not installed even when the store name is empty too.
  const std::vector<Case> cases = {
      {{}, "com.android.vending", true},
      {{"storeInstalled=false"}, "com.android.vending", false},
      {{}, "com.example.other", false},
      {{}, "", false},
      {{}, "com.android.vending.extra", false},
      {{"storePackage=com.example.store"}, "com.example.store", true},
      {{"storePackage="}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    Device d(overrides(c.overrides));
    EXPECT_EQ(d.isPackageInstalled(c.package), c.installed);
    // A check is recorded whatever its answer. ASSERT stops here if the journal is empty, before
    // the next line indexes it.
    ASSERT_EQ(d.journal().size(), 1u);
    EXPECT_EQ(d.journal()[0].what, "package check");
  }
}

TEST_F(DeviceService, JournalRecordsActionsInOrder) {
  Engine e;
  // The engine keeps the device; `d` is just a reference and must not be used after `e` is gone.
  Device& d = Device::install(e, overrides({}));
  d.vibrate();
  d.startBusyIndicator();
  EXPECT_TRUE(d.busyIndicatorShown());
  d.vibrate();
  d.stopBusyIndicator();
  EXPECT_FALSE(d.busyIndicatorShown());
  d.openUrl("https://example.test/privacy");
  d.isPackageInstalled("com.example.other");
  EXPECT_FALSE(e.quitRequested());
  d.quit();

  using Ev = Device::Event;
  // An entry is an action and its detail. For a package check the detail includes the answer, and
  // for an action without arguments it is empty.
  const std::vector<Ev> expected = {{"vibrate", ""},
                                    {"busy indicator", "start"},
                                    {"vibrate", ""},
                                    {"busy indicator", "stop"},
                                    {"open link", "https://example.test/privacy"},
                                    {"package check", "com.example.other not installed"},
                                    {"quit", ""}};
  EXPECT_EQ(d.journal(), expected);
  EXPECT_EQ(d.vibrationCount(), 2);
  EXPECT_TRUE(d.quitCalled());
  EXPECT_TRUE(e.quitRequested()) << "quit reaches the engine";

  // Each entry went to the engine log at info level, in the same order.
  std::vector<std::string> logged;
  // Filters by level, so entries at other levels don't matter, but an extra info line from
  // elsewhere in the engine would break the comparison.
  for (const auto& line : e.log().lines())
    if (line.level == Log::Level::Info) logged.push_back(line.text);
  std::vector<std::string> texts;
  // text() joins action and detail with ": ", the form in which the engine log holds the entry.
  for (const auto& ev : expected) texts.push_back(ev.text());
  EXPECT_EQ(logged, texts);
  EXPECT_EQ(texts[4], "open link: https://example.test/privacy");
  EXPECT_EQ(e.log().errorCount(), 0u);

  d.clearJournal();
  EXPECT_TRUE(d.journal().empty());
}

TEST_F(DeviceService, CurrentIsTheEngineDevice) {
  // Holds as long as no engine is alive in the process, which is why engines here are locals that
  // end with their scope.
  EXPECT_THROW(Device::current(), MissingReference) << "no engine";
  {
    Device loose;
    // The entry is made with or without an engine; only passing the request on needs one.
    loose.quit();  // without an engine: only recorded
    EXPECT_EQ(loose.journal().size(), 1u);
  }
  {
    Engine e;
    EXPECT_THROW(Device::current(), MissingReference) << "an engine without a device";
    Device& d = Device::install(e, overrides({"platform=iOS"}));
    // Compares addresses: current() must give the installed object itself, so that a call through
    // it changes `d` as well.
    EXPECT_EQ(&Device::current(), &d);
    EXPECT_EQ(Device::current().platform(), Platform::IOS);
    // An engine takes one device. A second install throws and leaves the first in place, as the
    // calls below rely on.
    EXPECT_THROW(Device::install(e), std::logic_error);
    Device::current().vibrate();
    EXPECT_EQ(d.vibrationCount(), 1);
  }
  EXPECT_THROW(Device::current(), MissingReference) << "the device went with its engine";
  Engine e2;
  Device::install(e2);
  EXPECT_EQ(Device::current().vibrationCount(), 0) << "a new engine, a fresh device";
  EXPECT_EQ(Device::current().platform(), Platform::Android);
}

TEST_F(DeviceService, DataFolderMadeOnDemand) {
  // Three levels are missing, so creating just the last one would not be enough.
  const fs::path folder = dir_ / "save" / "nested" / "data";
  Settings s;
  s.applyOverride("dataFolder=" + folder.string());
  Device d(s);
  EXPECT_FALSE(fs::exists(folder)) << "nothing is made before it is asked for";
  // The getter has a side effect: it creates the folder with its parents and records that in the
  // journal.
  EXPECT_EQ(d.dataFolder(), folder.string());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(d.journal(), (std::vector<Device::Event>{{"create data folder", folder.string()}}));
  // A file inside shows that the second call leaves the existing folder and its contents alone.
  std::ofstream(folder / "keep.txt") << "progress";
  EXPECT_EQ(d.dataFolder(), folder.string());
  EXPECT_EQ(d.journal().size(), 1u) << "an existing folder is just used";
  EXPECT_TRUE(fs::exists(folder / "keep.txt"));

  // A file where the folder should be.
  const std::string blocked = write("blocked", "not a folder");
  // Accepts the path as it is; the problem shows when dataFolder() is asked for it.
  d.setDataFolder(blocked);
  // Caught by hand instead of with EXPECT_THROW, because the message has to name the path.
  try {
    d.dataFolder();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
  }
  // Here a parent of the folder is a plain file, so creating the missing levels fails as well.
  d.setDataFolder(blocked + "/below");
  EXPECT_THROW(d.dataFolder(), std::runtime_error);
}

TEST_F(DeviceService, DefaultDataFolderFollowsTheEnvironment) {
  struct Env {
    const char* name;
    // Empty means the variable wasn't set at all, which is different from being set to an empty
    // text.
    std::optional<std::string> saved;
  };
  std::vector<Env> env = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
  // Copies the values before the loop below changes them; the pointer from getenv may no longer be
  // good after a setenv.
  for (auto& v : env)
    if (const char* s = std::getenv(v.name)) v.saved = s;

  const std::string home = (dir_ / "home").string();
  const std::string xdg = (dir_ / "xdg").string();
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  // Just an absolute XDG_DATA_HOME is used. Unset, empty or relative, it gives way to the folder
  // below HOME.
  const std::vector<Case> cases = {
      {xdg, xdg + "/drivingschool"},
      {std::nullopt, home + "/.local/share/drivingschool"},
      {"", home + "/.local/share/drivingschool"},
      {"relative/share", home + "/.local/share/drivingschool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    // HOME points into the test folder, so the fallback cases don't create anything in the user's
    // real home.
    setenv("HOME", home.c_str(), 1);
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    // Built after the variables are set and without settings, so the environment decides the
    // folder.
    Device d;
    EXPECT_EQ(d.dataFolder(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));

    Settings s;
    s.applyOverride("dataFolder=" + (dir_ / "given").string());
    EXPECT_EQ(Device(s).dataFolder(), (dir_ / "given").string()) << "the setting beats the environment";
  }
  // The environment belongs to the whole process, so later tests would see these changes.
  // Variables that were unset are removed again, not set to empty.
  for (const auto& v : env)
    if (v.saved)
      setenv(v.name, v.saved->c_str(), 1);
    else
      unsetenv(v.name);
}

TEST_F(DeviceService, LinksWithShellCharactersAreOnlyRecorded) {
  Engine e;
  Device& d = Device::install(e, overrides({}));
  // Each link below carries a command that would create this file if a shell interpreted the text.
  const std::string marker = (dir_ / "ran").string();
  // The forms differ in how a shell would come to the command: separators, substitutions, a pipe,
  // closing quotes, a line break, and a leading "--" that could be taken for an option.
  const std::vector<std::string> urls = {
      "https://example.test/a;touch " + marker,
      "https://example.test/$(touch " + marker + ")",
      "https://example.test/`touch " + marker + "`",
      "https://example.test/?a=1&&touch " + marker,
      "https://example.test/?a=1|touch " + marker,
      "https://example.test/'\"; touch " + marker + " #",
      "https://example.test/\ntouch " + marker,
      "--help; touch " + marker,
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    d.clearJournal();
    d.openUrl(url);
    ASSERT_EQ(d.journal().size(), 1u);
    // The text must come back unchanged, with no quoting or escaping added, line break included.
    EXPECT_EQ(d.journal()[0], (Device::Event{"open link", url})) << "recorded exactly";
    EXPECT_TRUE(e.log().contains("open link: " + url));
  }
  // Checked once after the loop, since a single interpreted link would have been enough to create
  // the file.
  EXPECT_FALSE(fs::exists(marker)) << "a link must never reach a shell";
}

}  // namespace
