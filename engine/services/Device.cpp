/*
 * Answers the game's questions about the machine from values taken out of the settings at
 * construction, and turns each action the game asks for into a journal entry. The constructor
 * checks and converts the settings, so a bad one stops construction, while the setters in the
 * header change values without those checks. Actions pass through record(), which appends to the
 * journal and copies the line to the engine log when an engine exists. The data folder is looked
 * for, and made if needed, when dataFolder() is called, not before.
 */
#include "engine/services/Device.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "drivingschool";

// $XDG_DATA_HOME/drivingschool, else ~/.local/share/drivingschool. A relative
// XDG_DATA_HOME is ignored, as the desktop convention asks.
std::string defaultDataFolder() {
  // An empty XDG_DATA_HOME is not an absolute path either, so it falls through to the home folder
  // just as an unset one does.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / kFolderName).string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // The user database stands in when HOME is unset or empty. pw_dir points into storage that a
    // later getpwuid call may overwrite, so it is copied into the result before returning.
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return kFolderName;  // nowhere better: the working folder
  return (fs::path(home) / ".local" / "share" / kFolderName).string();
}

Platform toPlatform(const std::string& s) {
  if (s == "iOS") return Platform::IOS;
  if (s == "Other") return Platform::Other;
  return Platform::Android;
}

Reachability toReachability(const std::string& s) {
  if (s == "none") return Reachability::None;
  if (s == "carrier") return Reachability::Carrier;
  return Reachability::Wifi;
}

// The default goes through the same check, and fail() throws, so a returned value is at least 1.
int positive(const Settings& s, const std::string& key, int def) {
  const int v = s.getInt(key, def);
  if (v <= 0) s.fail(key, "must be greater than 0, not " + std::to_string(v));
  return v;
}

}  // namespace

const char* platformName(Platform p) {
  switch (p) {
    case Platform::Android: return "Android";
    case Platform::IOS: return "iOS";
    case Platform::Other: return "Other";
  }
  return "?";
}

const char* reachabilityName(Reachability r) {
  switch (r) {
    case Reachability::None: return "none";
    case Reachability::Carrier: return "carrier";
    case Reachability::Wifi: return "wifi";
  }
  return "?";
}

std::string Device::Event::text() const { return detail.empty() ? what : what + ": " + detail; }

Device::Device() : Device(Settings()) {}

// Members are initialised in their declaration order, so with several bad settings the first in
// that order is reported, platform before memoryMB.
Device::Device(const Settings& s)
    : platform_(toPlatform(s.getChoice("platform", {"Android", "iOS", "Other"}, "Android"))),
      memoryMB_(positive(s, "memoryMB", 3072)),
      reachability_(toReachability(s.getChoice("reachability", {"none", "carrier", "wifi"}, "wifi"))),
      screenWidth_(positive(s, "screenWidth", 1920)),
      screenHeight_(positive(s, "screenHeight", 1080)),
      productName_(s.getString("productName", "DrivingSchool")),
      dataFolder_(s.getString("dataFolder", "")),
      storePackage_(s.getString("storePackage", "com.android.vending")),
      storeInstalled_(s.getBool("storeInstalled", true)) {
  // An empty dataFolder setting counts as none. The path is worked out here, but no folder is made
  // yet.
  if (dataFolder_.empty()) dataFolder_ = defaultDataFolder();
}

Device& Device::install(Engine& engine, const Settings& settings) {
  if (engine.subsystem<Device>()) throw std::logic_error("the engine has a device already");
  return static_cast<Device&>(engine.addSubsystem(std::make_unique<Device>(settings)));
}

Device& Device::current() {
  Device* d = Engine::get().subsystem<Device>();
  if (!d) throw MissingReference("no device installed in the engine");
  return *d;
}

const std::string& Device::dataFolder() {
  std::error_code ec;
  // Returning early keeps repeat calls out of the journal, which gains an entry when the folder
  // was missing and has been made.
  if (fs::is_directory(dataFolder_, ec)) return dataFolder_;
  // create_directories reports success for an existing non-folder: check after.
  fs::create_directories(dataFolder_, ec);
  if (ec || !fs::is_directory(dataFolder_))
    throw std::runtime_error("cannot make the data folder " + dataFolder_ + (ec ? ": " + ec.message() : ""));
  record("create data folder", dataFolder_);
  return dataFolder_;
}

void Device::vibrate() {
  ++vibrations_;
  record("vibrate");
}

void Device::setBusyIndicatorStyle(BusyIndicatorStyle style) {
  busyStyle_ = style;
  record("busy indicator style", style == BusyIndicatorStyle::Small ? "small" : "large");
}

void Device::startBusyIndicator() {
  busy_ = true;
  record("busy indicator", "start");
}

void Device::stopBusyIndicator() {
  busy_ = false;
  record("busy indicator", "stop");
}

void Device::openUrl(const std::string& url) { record("open link", url); }

void Device::quit() {
  quitCalled_ = true;
  record("quit");
  // The request is flagged and journaled even when there is no engine to stop.
  if (Engine::exists()) Engine::get().quit();
}

bool Device::isPackageInstalled(const std::string& package) {
  // The failed check is journaled before the throw, so the attempt still shows.
  if (!packageQueryError_.empty()) {
    record("package check", package + " failed");
    throw std::runtime_error(packageQueryError_);
  }
  // An empty name never counts as installed, even if storePackage was set to "".
  const bool installed = storeInstalled_ && !package.empty() && package == storePackage_;
  record("package check", package + (installed ? " installed" : " not installed"));
  return installed;
}

void Device::record(const std::string& what, const std::string& detail) {
  // At 100000 entries the oldest 50000 go at once, so the costly shift is rare. Positions in the
  // journal move when this happens; vibrations_ is counted apart and keeps the full total.
  if (journal_.size() >= kMaxJournal) journal_.erase(journal_.begin(), journal_.begin() + kMaxJournal / 2);
  journal_.push_back({what, detail});
  if (Engine::exists()) Engine::get().log().info(journal_.back().text());
}

}  // namespace engine
