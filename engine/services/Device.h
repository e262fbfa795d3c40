#pragma once
// The device and application services the game calls: which platform it runs
// on, memory, network reachability, screen size, product name and data folder;
// vibration, the busy indicator, opening links, quitting, and asking whether
// another app is installed.
//
// Headless, nothing here touches the machine beyond the data folder: the
// answers come from settings (content/settings/device.json plus --set
// overrides) and from setters for tests. Every action the game asks for is
// only recorded, in order, in the journal, and written to the engine log at
// info level ("vibrate", "open link: https://..."). Plain queries are not
// journaled: the game polls them every frame. Opening a link never starts a
// program or a shell.
//
// Settings keys (defaults in brackets):
//   platform        "Android", "iOS" or "Other"                 ["Android"]
//   memoryMB        total memory, > 0                           [3072]
//   reachability    "none", "carrier" or "wifi"                 ["wifi"]
//   screenWidth     pixels, > 0                                 [1920]
//   screenHeight    pixels, > 0                                 [1080]
//   productName                                                 ["DrivingSchool"]
//   dataFolder      [$XDG_DATA_HOME/drivingschool, else ~/.local/share/drivingschool]
//   storePackage    the platform app store's package name       ["com.android.vending"]
//   storeInstalled  whether that store app is installed         [true]
//
// The package check stands for the Android bridge (the player's current
// activity, its package manager, a launch-intent lookup by package name): it
// answers for the store's package only. A test can make the bridge fail
// (failPackageQueries); the check then throws.
//
// The device lives with the engine as a subsystem: install() adds one, and
// current() finds the current engine's.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Settings.h"

namespace engine {

enum class Platform { Android, IOS, Other };
// The look of the busy indicator (the spinner shown while a scene loads).
enum class BusyIndicatorStyle { Large, Small };
enum class Reachability { None, Carrier, Wifi };

// The spellings used in settings: "Android", "iOS", "Other"; "none", "carrier", "wifi".
const char* platformName(Platform p);
const char* reachabilityName(Reachability r);

class Device : public Subsystem {
 public:
  // One thing the game asked for.
  struct Event {
    std::string what;    // "vibrate", "open link", "quit", ...
    std::string detail;  // the link, the package...; empty when there is none
    // "what", or "what: detail" when there is a detail.
    std::string text() const;
    bool operator==(const Event&) const = default;
  };

  // A device with every setting at its default.
  Device();
  // Throws SettingsError naming the file (or --set option) and the key of a bad value.
  explicit Device(const Settings& settings);

  // Adds a device made from `settings` to the engine. Throws std::logic_error
  // when the engine has one already.
  static Device& install(Engine& engine, const Settings& settings = Settings());
  // The current engine's device. Throws MissingReference when there is no
  // engine or it has no device.
  static Device& current();

  // ---- queries
  Platform platform() const { return platform_; }
  int totalMemoryMB() const { return memoryMB_; }
  Reachability internetReachability() const { return reachability_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  const std::string& productName() const { return productName_; }
  // The package name of the platform's app store (a platform value).
  const std::string& storePackage() const { return storePackage_; }
  // The folder for saved data, made with its parents when it does not exist
  // (journaled as "create data folder"). Throws std::runtime_error naming the
  // folder when it cannot be made.
  const std::string& dataFolder();

  // ---- actions (journaled)
  void vibrate();
  // Journaled as "busy indicator style: small" (or "large").
  void setBusyIndicatorStyle(BusyIndicatorStyle style);
  void startBusyIndicator();
  void stopBusyIndicator();
  // Records the link and logs "open link: <url>"; nothing is opened.
  void openUrl(const std::string& url);
  // Records the request and asks the current engine, if any, to quit.
  void quit();
  // True only for the store's package, when the store is installed. Throws
  // std::runtime_error with the message given to failPackageQueries, if any.
  bool isPackageInstalled(const std::string& package);

  // ---- what happened
  const std::vector<Event>& journal() const { return journal_; }
  void clearJournal() { journal_.clear(); }
  int vibrationCount() const { return vibrations_; }
  bool busyIndicatorShown() const { return busy_; }
  BusyIndicatorStyle busyIndicatorStyle() const { return busyStyle_; }
  bool quitCalled() const { return quitCalled_; }

  // ---- for tests and the app (not journaled)
  void setPlatform(Platform p) { platform_ = p; }
  void setMemoryMB(int mb) { memoryMB_ = mb; }
  void setReachability(Reachability r) { reachability_ = r; }
  void setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  void setProductName(const std::string& name) { productName_ = name; }
  void setDataFolder(const std::string& folder) { dataFolder_ = folder; }
  void setStoreInstalled(bool installed) { storeInstalled_ = installed; }
  // A non-empty message makes every package check fail with it; "" heals it.
  void failPackageQueries(const std::string& message) { packageQueryError_ = message; }

 private:
  void record(const std::string& what, const std::string& detail = "");

  Platform platform_ = Platform::Android;
  int memoryMB_ = 3072;
  Reachability reachability_ = Reachability::Wifi;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  std::string productName_ = "DrivingSchool";
  std::string dataFolder_;
  std::string storePackage_ = "com.android.vending";
  bool storeInstalled_ = true;
  std::string packageQueryError_;

  std::vector<Event> journal_;
  int vibrations_ = 0;
  bool busy_ = false;
  BusyIndicatorStyle busyStyle_ = BusyIndicatorStyle::Large;
  bool quitCalled_ = false;
  static constexpr size_t kMaxJournal = 100000;  // a runaway loop must not eat memory
};

}  // namespace engine
