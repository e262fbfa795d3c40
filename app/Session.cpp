#include "app/Session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "app/Autopilot.h"
#include "app/Digest.h"
#include "app/Inspect.h"
#include "app/Script.h"
#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/scene_io/Json.h"
#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"
#include "game/GameTypes.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/SceneIndex.h"
#include "game/Statics.h"

namespace app {

namespace {

std::string contentDir(const Options& o) { return o.contentDir.empty() ? std::string(DS_SOURCE_DIR) + "/content" : o.contentDir; }

// The whole --set list is applied here and in deviceSettings alike, after the file is read, so one
// list serves both sets of settings and unknownOverride has to accept the keys of either.
engine::Settings adSettings(const Options& o) {
  engine::Settings s = engine::Settings::fromFile(contentDir(o) + "/settings/ads.json");
  s.applyOverrides(o.overrides);
  return s;
}

engine::Settings deviceSettings(const Options& o) {
  engine::Settings s = engine::Settings::fromFile(contentDir(o) + "/settings/device.json");
  s.applyOverrides(o.overrides);
  // The data folder and clock options are applied after the --set list, so they come last when
  // both name the same key.
  if (!o.dataDir.empty()) s.applyOverride("dataFolder=" + o.dataDir);
  if (!o.clock.empty()) s.applyOverride("localTime=" + o.clock);
  return s;
}

// Settings a --set may change: those of the shipped settings files, and those
// that have a default in code and need not stand in a file.
std::vector<std::string> knownSettings(const Options& o) {
  std::vector<std::string> known = {"dataFolder",
                                    "localTime",
                                    "galleryFolder",
                                    "galleryAnswer",
                                    "galleryFreeBytes",
                                    "analytics.writeFile",
                                    "analytics.dependencyStatus",
                                    "analytics.checkDelay",
                                    "standIn.fill.banner",
                                    "standIn.fill.interstitial",
                                    "standIn.fill.rewarded"};
  for (const char* file : {"/settings/device.json", "/settings/ads.json"})
    for (const std::string& k : engine::Settings::fromFile(contentDir(o) + file).keys()) known.push_back(k);
  // std::unique drops only neighbouring duplicates, so the sort has to come first; a key named
  // above and also present in a settings file is then listed once. The sorted order also shows in
  // the error message.
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  return known;
}

// A --set of a key that nothing reads would leave the run on the wrong device
// without a word: refused, with the keys that are known.
std::string unknownOverride(const Options& o) {
  const std::vector<std::string> known = knownSettings(o);
  for (const std::string& a : o.overrides) {
    // The key ends at the first '=', so "a=b=c" has the key "a". Without any '=' find gives npos
    // and the whole text is taken as the key.
    const std::string key = a.substr(0, a.find('='));
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    // The first unknown key ends the check, so a run with two wrong keys names one of them. An
    // empty result means that each key is known.
    return "--set " + a + ": unknown setting '" + key + "'; known settings: " + list;
  }
  return "";
}

// runSession and printPrefs both build the path here, so a listing reads the store that a session
// with the same options writes.
std::string prefsPath(engine::Device& d) { return d.dataFolder() + "/prefs.db"; }

// Goes through the stored entries instead of asking for a value by type, so a missing key is told
// apart from one that holds 0 or an empty text, and the caller need not know the type.
std::string formatKey(const engine::Prefs& p, const std::string& key) {
  for (const auto& e : p.entries())
    if (e.key == key) return key + " = " + engine::Prefs::formatValue(e);
  return key + " is not set";
}

// Decides which objects get a "shown" or "hidden" line when they are switched: one of these three
// UI components is enough. Switching other scene objects stays silent.
bool isPanel(const engine::GameObject& o) {
  return o.getComponent<engine::UiRect>() || o.getComponent<engine::CanvasGroup>() || o.getComponent<engine::Canvas>();
}

// One line on an object: its active flags, where it stands and faces, and its
// components with their enabled flags.
std::string describe(const engine::GameObject& o) {
  const engine::Vec3 p = o.transform().position();
  char where[96];
  std::snprintf(where, sizeof where, " at (%.2f, %.2f, %.2f), heading %.1f", p.x, p.y, p.z,
                static_cast<double>(o.transform().eulerAngles().y));
  // Three cases: active together with its parents; its own flag on but a parent off ("inactive in
  // its parent"); its own flag off, whatever the parents are.
  std::string s = "object " + o.path() + ": " +
                  (o.activeInHierarchy() ? "active" : o.activeSelf() ? "inactive in its parent" : "inactive") + where;
  for (const auto& c : o.components())
    if (c->typeInfo()) s += ", " + c->typeInfo()->name + (c->enabled() ? "" : " (disabled)");
  return s;
}

// Everything a session prints goes through here, stamped with the real time of the run.
class Printer {
 public:
  // Keeps references to the engine and the stream, so both must outlive the printer. Messages
  // before it exists go straight to the stream, without a stamp.
  Printer(engine::Engine& e, std::ostream& out) : e_(e), out_(out) {}
  void line(const std::string& text) {
    char stamp[32];
    // A width of 8 with 3 decimals keeps the stamps in one column up to 9999.999 s: 1.5 s prints
    // as "[   1.500] ".
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", e_.time().realtimeSinceStartup());
    // Each line is out once written: what a killed run printed was done.
    out_ << stamp << text << '\n' << std::flush;
  }
  // New engine log lines since the last call, each once.
  void drainLog() {
    // The result counts lines lost before they could be read. Draining after each frame, and after
    // commands that may log, keeps that number down and puts log lines next to what caused them.
    const std::uint64_t dropped = e_.log().readSince(
        next_, [&](const engine::Log::Line& l) { line((l.level == engine::Log::Level::Error ? "error: " : "") + l.text); });
    if (dropped) line("error: " + std::to_string(dropped) + " log lines were dropped before they could be printed");
  }

 private:
  engine::Engine& e_;
  std::ostream& out_;
  std::uint64_t next_ = 0;  // the sequence number of the first log line not printed yet
};

}  // namespace

// Returns 0 when all went well; 1 for a bad script, settings or content, or when a command failed;
// 2 for a refused option or a store that cannot be opened; 3 when no window can be made; 4 when
// saving failed during the session.
int runSession(const Options& options, std::ostream& out) {
  std::vector<Command> script;
  engine::Settings settings, ads;
  try {
    if (!options.script.empty()) script = loadScript(options.script);
    settings = deviceSettings(options);
    ads = adSettings(options);
    // Written as a negated range so that NaN is refused too, since any comparison with NaN is
    // false. The upper bound keeps the frame count small enough for a long long: 1e6 s is 1e12
    // microseconds.
    if (!(options.seconds >= 0 && options.seconds <= 1e6)) {
      out << "error: --seconds must be a number from 0 to 1000000\n";
      return 2;
    }
    if (const std::string bad = unknownOverride(options); !bad.empty()) {
      out << "error: " << bad << '\n';
      return 2;
    }
  } catch (const std::exception& ex) {
    out << "error: " << ex.what() << '\n';
    return 1;
  }

  // Statics live as long as the process, so a second session in it would otherwise begin with the
  // values the first one left.
  game::resetStatics();  // a session starts as a fresh run of the game
  engine::Engine e;
  e.seed(options.seed);
  game::registerGameTypes(e.registry());
  try {
    engine::installPlatform(e, settings);
    engine::AdServiceStandIn::install(e, ads);
    engine::AnalyticsStandIn::install(e, settings);
  } catch (const std::exception& ex) {
    out << "error: " << ex.what() << '\n';
    return 1;
  }
  // Can be asked for only once the platform is installed above; its data folder then decides where
  // the store is opened.
  engine::Device& device = engine::Device::current();
  try {
    e.setPrefs(std::make_unique<engine::Prefs>(prefsPath(device)));
    // A purchase (or a payment) goes into the store itself, not only its -wal.
    e.prefs().checkpointWith(game::keys::Money);
  } catch (const std::exception& ex) {
    out << "error: " << ex.what() << '\n';
    return 2;
  }

  // The window, or headless drawing: both draw every frame on the frame loop's last step.
  std::unique_ptr<engine::Window> window;
  auto* renderer = e.subsystem<engine::RenderSystem>();
  if (options.window) {
    try {
      window = std::make_unique<engine::Window>("Driving School", 1280, 720);
    } catch (const std::exception& ex) {
      out << "error: " << ex.what() << '\n';
      return 3;
    }
    renderer->setContext(window.get());
    // The window is heard; headless runs stay silent. No device is a line in the log.
    if (auto* audio = e.subsystem<engine::AudioSystem>()) audio->openDevice(DS_SOUNDS_DIR);
  }
  // The renderer lets go of the window's resources before the window closes.
  struct Detach {
    engine::RenderSystem* renderer;
    // Locals are destroyed in reverse order of declaration: detach first, then window, then the
    // engine. This therefore holds on each return path below, early ones included.
    ~Detach() { renderer->setContext(nullptr); }
  } detach{renderer};
  // Without a window or the render option, frames advance the game but are not drawn each time.
  // countFrame reads this flag back to label its rate "(drawn)".
  renderer->setDrawEveryFrame(options.window || options.render);

  Printer print(e, out);
  if (const auto& r = e.prefs().recovery()) {
    // The damage is told twice: as an error in the engine log with the file names, and as a notice
    // in the player's words. Draining between them prints the error first.
    e.log().error("preferences: " + e.prefs().path() + " was damaged (" + r->damage + "); kept as " + r->movedTo +
                  ", " + std::to_string(r->salvaged) + " keys saved into a fresh store");
    print.drainLog();
    print.line("notice: your saved game was damaged; " + std::to_string(r->salvaged) +
               " values were recovered and the damaged file was kept");
  }
  // The player sees when the game stops saving and when it saves again.
  bool storeNotice = false;
  // Compares the store's state with the last one reported and prints on a change only: a store
  // that fails for 500 frames and then recovers gives two lines, not 500.
  auto noticeStore = [&] {
    if (e.prefsFailing() == storeNotice) return;
    storeNotice = e.prefsFailing();
    print.line(storeNotice ? "notice: the game cannot save your progress: " + e.prefsError()
                           : "notice: the game saves your progress again");
  };
  auto* ui = e.subsystem<engine::UiSystem>();
  auto* input = e.subsystem<engine::Input>();
  ui->onTextChanged = [&](const std::string& path, const std::string& text) { print.line("text " + path + ": " + text); };
  // Set before the start scene is loaded, so panels that its start-up shows or hides are reported
  // as well.
  e.onSetActive = [&](engine::GameObject& o, bool on) {
    if (isPanel(o)) print.line(std::string(on ? "shown: " : "hidden: ") + o.path());
  };
  if (auto* audio = e.subsystem<engine::AudioSystem>())
    audio->onPlay = [&](const engine::AudioSystem::Played& p) { print.line(p.describe()); };

  try {
    engine::Localization::setContentDir(contentDir(options) + "/texts");
    engine::Localization::load();
    engine::AudioLibrary::loadCatalogue(contentDir(options) + "/audio/clips.json");
    engine::registerContent(e, contentDir(options));
    engine::TextureLibrary::setPictureFolder(DS_PICTURES_DIR);
    // A direct start sets what the level selection and the garage's mode buttons would.
    if (options.level >= 0) game::Levelselection::levelnum = options.level;
    // Scene 0 also stands for "not chosen": with the classic or onetap mode it is replaced by that
    // mode's parking scene below, while any other number is kept.
    int startScene = options.scene;
    if (options.mode == "classic" || options.mode == "onetap") {
      // As the garage's mode button and the level selection leave it.
      game::gamemanger::lernova = false;
      game::shared::gamemangerparking::lernova = false;
      // One of the two parking flags is set and the other cleared, never both: "onetap" gives
      // parkingmode false and parkingmodenew true. The autopilot command reads them later to tell
      // which mode is being played.
      game::shared::gamemangerparking::parkingmode = options.mode == "classic";
      game::shared::gamemangerparking::parkingmodenew = options.mode == "onetap";
      if (startScene == 0) startScene = options.mode == "classic" ? game::scenes::kClassicParking : game::scenes::kOneTapParking;
    } else if (!options.mode.empty()) {
      // Any other non-empty mode only sets the lesson flag, on for "lesson" and off otherwise, and
      // leaves the start scene alone. An empty mode changes no flag.
      game::gamemanger::lernova = options.mode == "lesson";
    }
    if (options.intro) game::Levelselection::loadfromlevelselection = true;
    // Comes last because the texts, sounds, content and mode flags set above must be in place when
    // the scene starts. A failure here arrives as an exception, as onSceneLoadFailed is set only
    // further down.
    e.loadSceneNow(startScene);
  } catch (const std::exception& ex) {
    // Prints what was logged on the way to the failure before the error itself, so the lines stand
    // in the order they happened.
    print.drainLog();
    out << "error: " << ex.what() << '\n';
    return 1;
  }
  print.drainLog();

  // A scene that fails to build ends the run: the game would sit on its
  // loading screen for ever.
  std::string failedLoad;
  // Keeps the first failure, as later ones may only follow from it. Once failedLoad has text,
  // frames() and the script loop stop, and it is printed as an error at the end of the session.
  e.onSceneLoadFailed = [&](int buildIndex, const std::string& error) {
    if (failedLoad.empty()) failedLoad = "scene " + std::to_string(buildIndex) + " failed to load: " + error;
  };
  auto* adStandIn = dynamic_cast<engine::AdServiceStandIn*>(engine::AdService::find());
  auto* analytics = e.subsystem<engine::AnalyticsStandIn>();
  std::unique_ptr<Autopilot> autopilot;
  // Filled by the first autopilot command and kept for later ones, so a session that never drives
  // by itself reads no route files.
  std::unique_ptr<RouteBook> routes;
  // In the window, frames keep to real time: a script's frames still step by
  // the session's frame time (runs repeat), unscripted play by the clock.
  using Clock = std::chrono::steady_clock;
  // Taken after the start scene has loaded, so the loading time does not count towards the first
  // frame.
  Clock::time_point lastFrame = Clock::now();
  // Paces one window frame and returns the step in microseconds, or -1 when the window was closed.
  // With a frame time of 20000 and 5000 elapsed, a scripted frame sleeps 15000 and steps 20000.
  // With 30000 elapsed it does not sleep and still steps 20000: the game falls behind the clock
  // rather than changing its step.
  auto windowFrame = [&](bool realTime) -> engine::Micros {
    if (!window->pollEvents(*input)) {
      print.line("window closed");
      e.quit();  // flushes the store
      return -1;
    }
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - lastFrame).count();
    if (!realTime && elapsed < options.frameMicros)
      std::this_thread::sleep_for(std::chrono::microseconds(options.frameMicros - elapsed));
    // Gives unscripted frames a length of at least about a millisecond: after 300 microseconds it
    // sleeps another 700, so a very fast loop neither spins nor steps by almost nothing.
    if (realTime && elapsed < 1000) std::this_thread::sleep_for(std::chrono::microseconds(1000 - elapsed));
    const Clock::time_point then = Clock::now();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(then - lastFrame).count();
    // The time after the sleep becomes the next starting point, so the sleep belongs to this frame
    // and is not counted again in the next.
    lastFrame = then;
    return realTime ? static_cast<engine::Micros>(took) : options.frameMicros;
  };
  // Frames per second of real time, measured over each second, on a flag.
  Clock::time_point rateSince = Clock::now();
  long long rateFrames = 0;
  auto countFrame = [&] {
    if (!options.fps) return;
    ++rateFrames;
    const double seconds = std::chrono::duration<double>(Clock::now() - rateSince).count();
    if (seconds < 1) return;
    char text[64];
    // Divides by the measured time, not by 1, since the frame that completes the second overshoots
    // it: 61 frames in 1.02 s give 59.8.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(rateFrames) / seconds);
    print.line(std::string("fps: ") + text + (window ? " (window)" : renderer->drawEveryFrame() ? " (drawn)" : ""));
    if (window) window->setTitle(std::string("Driving School - ") + text + " fps");
    rateSince = Clock::now();
    rateFrames = 0;
  };
  // Runs up to n frames and is how the script makes time pass. It ends early on a quit, a failed
  // scene load or a closed window, so callers cannot rely on all n having run.
  auto frames = [&](long long n) {
    for (long long i = 0; i < n && !e.quitRequested() && failedLoad.empty(); ++i) {
      // The autopilot acts before the engine steps, so what it does counts in this same frame.
      if (autopilot) autopilot->beforeFrame();
      engine::Micros step = options.frameMicros;
      if (window && (step = windowFrame(false)) < 0) break;
      // Frames here take far less than their real time: events the advertising
      // stand-in hands to its worker thread are let through before the next
      // frame, as a device's frame would leave them time to, so runs repeat.
      // Also those that calls between frames handed over (a scene load, a tap).
      if (adStandIn) adStandIn->waitIdle();
      e.frame(step);
      countFrame();
      if (adStandIn) adStandIn->waitIdle();
      // Likewise the analytics start-up check: its lines show on the next frame.
      if (analytics) analytics->waitIdle();
      // Drained after both waits, so lines logged by work that finished in them are printed with
      // this frame.
      print.drainLog();
      noticeStore();
    }
  };
  auto framesFor = [&](double seconds) {
    // Rounds to the nearest frame instead of cutting off: 0.05 s at 16667 microseconds is 2.99994
    // frames and becomes 3, where truncation would run 2.
    return static_cast<long long>(std::llround(seconds * 1e6 / static_cast<double>(options.frameMicros)));
  };

  std::map<std::string, int> fingers;  // held controls by path
  // Numbers only go up and are shared by press and touch, so a touch made while a control is held
  // is a second finger and not a move of the first.
  int nextFinger = 1;
  // Becomes 1 at the first failed command and is not set back. The script goes on, so one run can
  // report several errors.
  int status = 0;
  // The seconds option counts only without a script and without a window; in a window the loop
  // after the script plays on until it is closed.
  if (script.empty() && !window) frames(framesFor(options.seconds));
  for (const Command& c : script) {
    if (e.quitRequested() || !failedLoad.empty()) break;
    const std::string where = options.script + ":" + std::to_string(c.line) + ": ";
    // Looks up the command's object and prints the error itself when there is none, so the callers
    // only have to set the status.
    auto object = [&]() -> engine::GameObject* {
      engine::GameObject* o = e.findByPath(c.text);
      if (!o) print.line("error: " + where + "no object " + c.text);
      return o;
    };
    auto centre = [&](engine::GameObject& o) {
      const engine::UiRect* r = o.getComponent<engine::UiRect>();
      // The rectangle holds its corner in x and y and its size in z and w: (100, 50, 200, 40) has
      // its centre at (200, 70). An object without one gives (0, 0).
      return r ? engine::Vec2(r->rect().x + r->rect().z / 2, r->rect().y + r->rect().w / 2) : engine::Vec2(0);
    };
    try {
      switch (c.kind) {
        case Command::Kind::Wait: frames(framesFor(c.number)); break;
        case Command::Kind::Frames: frames(static_cast<long long>(c.number)); break;
        case Command::Kind::Tap:
          if (engine::GameObject* o = object()) {
            // A control that refuses the tap is noted in the line but does not fail the run; a
            // missing object does.
            const bool took = ui->tap(*o);
            print.line("tap " + c.text + (took ? "" : ": not clickable"));
            print.drainLog();
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Press:
          if (engine::GameObject* o = object()) {
            if (!o->getComponent<engine::UiRect>()) {
              print.line("error: " + where + c.text + " has no screen rectangle to press");
              status = 1;
              break;
            }
            // x and y are an offset from the control's centre, so a press can aim at one side of
            // it, and 0 0 means the middle.
            const engine::Vec2 at = centre(*o) + engine::Vec2(static_cast<float>(c.x), static_cast<float>(c.y));
            // A path stays in the map while its finger is down, so a second press on it moves that
            // finger instead of adding another.
            if (auto held = fingers.find(c.text); held != fingers.end()) {
              input->touchMove(held->second, at);  // the held finger slides there
            } else {
              input->touchBegin(fingers[c.text] = nextFinger++, at);
            }
            print.line("press " + c.text + (c.x != 0 || c.y != 0 ? " " + std::to_string(static_cast<int>(c.x)) + " " +
                                                                     std::to_string(static_cast<int>(c.y))
                                                               : std::string()));
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Release:
          if (auto it = fingers.find(c.text); it != fingers.end()) {
            // The object is looked up afresh and may be gone by now, for instance after a scene
            // change. The finger must still be lifted, then at (0, 0), and its entry removed so
            // that the next press starts a new one.
            engine::GameObject* o = e.findByPath(c.text);
            input->touchEnd(it->second, o ? centre(*o) : engine::Vec2(0));
            fingers.erase(it);
            print.line("release " + c.text);
          } else {
            print.line("error: " + where + c.text + " is not pressed");
            status = 1;
          }
          break;
        case Command::Kind::Touch: {
          const engine::Vec2 at(static_cast<float>(c.x), static_cast<float>(c.y));
          const int finger = nextFinger++;
          print.line("touch " + std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(c.y)));
          input->touchBegin(finger, at);
          // One frame sees the finger down, and the frame after the lift lets the game react to it
          // before the next command runs. A touch therefore takes two frames of game time.
          frames(1);
          input->touchEnd(finger, at);
          frames(1);
          break;
        }
        case Command::Kind::Drag:
          if (engine::GameObject* o = object()) {
            const bool took = ui->drag(*o, static_cast<float>(c.number));
            print.line("drag " + c.text + " " + engine::jsonNumber(c.number) + (took ? "" : ": not draggable"));
            print.drainLog();
          } else {
            status = 1;
          }
          break;
        case Command::Kind::KeyHold: input->pressKey(c.text); break;
        case Command::Kind::KeyRelease: input->releaseKey(c.text); break;
        case Command::Kind::KeyTap:
          input->pressKey(c.text);
          // The key has to be down during a frame for the game to see it. Its release is seen by
          // whichever frame runs next, as none is run here.
          frames(1);
          input->releaseKey(c.text);
          break;
        case Command::Kind::Tilt:
          input->setAcceleration({static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)});
          break;
        case Command::Kind::SetInt: e.prefs().setInt(c.text, static_cast<int>(c.number)); break;
        case Command::Kind::SetFloat: e.prefs().setFloat(c.text, static_cast<float>(c.number)); break;
        case Command::Kind::SetString: e.prefs().setString(c.text, c.value); break;
        case Command::Kind::Print: print.line(formatKey(e.prefs(), c.text)); break;
        case Command::Kind::Prefs:
          for (const auto& entry : e.prefs().entries()) print.line(entry.key + " = " + engine::Prefs::formatValue(entry));
          break;
        case Command::Kind::CarSpeed:
          if (engine::VehicleController* car = engine::VehicleSceneManager::playerVehicle(); car && car->body()) {
            const engine::Vec3 ahead = car->gameObject().transform().forward();
            // Converts km/h to metres per second: 36 km/h is 10 m/s. The body's whole velocity is
            // replaced, so any sideways or falling motion ends too.
            car->body()->setVelocity(ahead * static_cast<float>(c.number / 3.6));
            print.line("car speed " + std::to_string(static_cast<int>(c.number)) + " km/h");
          } else {
            print.line("error: " + where + "no car to set going");
            status = 1;
          }
          break;
        case Command::Kind::Car:
          if (engine::VehicleController* car = engine::VehicleSceneManager::playerVehicle()) {
            char text[96];
            std::snprintf(text, sizeof text, "car: %.1f km/h, gear %d%s", car->speedKmh(), car->gear(),
                          car->engineRunning() ? "" : ", engine off");
            print.line(text);
          } else {
            // Having no car is a valid answer to this question and leaves the status alone, unlike
            // the command that sets the speed.
            print.line("car: none");
          }
          break;
        case Command::Kind::Autopilot: {
          if (!routes) {
            // A route file given by option replaces both shipped ones; otherwise the lesson and
            // parking routes are joined in one book.
            if (options.routes.empty()) {
              routes = std::make_unique<RouteBook>(RouteBook::load(contentDir(options) + "/routes/lessons.json"));
              routes->add(contentDir(options) + "/routes/parking.json");
            } else {
              routes = std::make_unique<RouteBook>(RouteBook::load(options.routes));
            }
          }
          const int level = game::Levelselection::levelnum;
          const bool rightHand = e.prefs().getInt(game::keys::american_style, 0) == 1;
          // The mode being played, as the scene's manager sees it.
          const int scene = e.activeSceneBuildIndex();
          // A parking mode needs both its scene and its flag, since a flag can stay set after its
          // scene is left. If neither pair fits, the lesson flag decides, and without it the mode
          // is empty, which is free driving and has no route.
          const std::string mode = scene == game::scenes::kClassicParking && game::shared::gamemangerparking::parkingmode ? "classic"
                                   : scene == game::scenes::kOneTapParking && game::shared::gamemangerparking::parkingmodenew
                                       ? "onetap"
                                   : game::gamemanger::lernova ? "lesson"
                                                               : "";
          // Gives for example "lesson 3, left-hand traffic" or "classic level 3, right-hand
          // traffic".
          const std::string which = (mode == "lesson" ? "lesson " : mode == "" ? "" : mode + " level ") +
                                    std::to_string(level) + (rightHand ? ", right-hand" : ", left-hand") + " traffic";
          // The old autopilot goes before the new route is looked up, so a failed lookup leaves
          // nobody driving instead of the previous route.
          autopilot.reset();
          if (const Route* r = mode.empty() ? nullptr : routes->find(mode, level, rightHand)) {
            autopilot = std::make_unique<Autopilot>(e, *r, [&](const std::string& s) { print.line(s); });
            print.line("autopilot: " + which + ", " + std::to_string(r->points.size()) + " points");
          } else {
            print.line("error: " + where + "no route for " + (mode.empty() ? std::string("free driving") : which));
            status = 1;
          }
          break;
        }
        case Command::Kind::Object:
          if (engine::GameObject* o = object()) {
            print.line(describe(*o));
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Scene:
          e.loadSceneNow(static_cast<int>(c.number));
          print.drainLog();
          break;
        case Command::Kind::AutopilotOff:
          autopilot.reset();
          print.line("autopilot: off");
          break;
        case Command::Kind::WaitUntil:
          if (engine::GameObject* o = object()) {
            const bool wantActive = c.value == "active";
            const long long most = framesFor(c.number);
            // The frames run below may destroy the object, so it is held through a handle that is
            // asked again each time and not through the bare pointer.
            engine::Handle<engine::GameObject> h(o);
            long long n = 0;
            auto reached = [&] { return h.get() && h->activeInHierarchy() == wantActive; };
            // Tested before the first frame, so a condition that already holds takes 0.000 s. A
            // destroyed object counts as not reached, even when waiting for "inactive", and the
            // wait then runs to its limit. With 20000 microseconds a frame, 25 frames are reported
            // as 0.500 s.
            while (!reached() && n < most && !e.quitRequested() && failedLoad.empty()) {
              frames(1);
              ++n;
            }
            char after[48];
            std::snprintf(after, sizeof after, "%.3f s", static_cast<double>(n) * static_cast<double>(options.frameMicros) / 1e6);
            if (reached()) {
              print.line("wait until " + c.text + " " + c.value + ": after " + after);
            } else {
              print.line("error: " + where + c.text + (h.get() ? " not " + c.value : std::string(" is gone")) + " after " + after);
              status = 1;
            }
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Get:
          if (engine::GameObject* o = object()) print.line("get " + c.text + " " + c.value + " = " + readProperty(*o, c.value));
          else status = 1;
          break;
        case Command::Kind::GetStatic: print.line("get static " + c.value + " = " + readStatic(c.value)); break;
        case Command::Kind::GetMaterial:
          try {
            print.line("get material " + c.text + " " + c.value + " = " + readMaterial(c.text, c.value));
          } catch (const std::invalid_argument& err) {
            print.line("error: " + where + err.what());
            status = 1;
          }
          break;
        case Command::Kind::Type:
          if (engine::GameObject* o = object()) {
            const bool took = ui->type(*o, c.value);
            print.line("type " + c.text + " " + c.value + (took ? "" : ": not an input field that takes text"));
            // Text that is not accepted fails the run, stricter than a refused tap or drag, which
            // is only noted.
            if (!took) status = 1;
            print.drainLog();
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Call:
          if (engine::GameObject* o = object()) {
            // Announced before it runs, so whatever the method causes to be printed follows its
            // own call line.
            print.line("call " + c.text + " " + c.value + (c.arg.empty() ? "" : " " + c.arg));
            callMethod(*o, c.value, c.hasArg ? std::optional<std::string>(c.arg) : std::nullopt);
            print.drainLog();
          } else {
            status = 1;
          }
          break;
        case Command::Kind::Ads:
          if (adStandIn) {
            for (const auto& entry : adStandIn->journal())
              print.line("ads: frame " + std::to_string(entry.frame) + (entry.event ? " event " : " call ") + entry.text() +
                         (entry.unitId.empty() ? "" : " [" + entry.unitId + "]"));
          } else {
            print.line("ads: no advertising stand-in");
          }
          break;
        case Command::Kind::Clock:
          // Without a text the clock is only read; with one it is set first, so the line below
          // shows the new time.
          if (!c.text.empty()) engine::WallClock::current().set(*engine::LocalDateTime::parse(c.text));
          print.line("clock: " + engine::WallClock::current().now().text());
          break;
        case Command::Kind::Screenshot:
          renderer->screenshot(c.text);
          print.line("screenshot " + c.text);
          break;
        case Command::Kind::Digest: print.line("digest: " + stateDigest(e)); break;
        case Command::Kind::Quit: e.quit(); break;
      }
    } catch (const std::exception& ex) {
      // An exception ends the one command it came from: it is reported with the script's file and
      // line, and the next command still runs.
      print.line("error: " + where + ex.what());
      status = 1;
    }
  }
  // In the window the game goes on after the script, until the window is closed.
  while (window && !e.quitRequested()) {
    // An autopilot started by the script keeps driving here, now with steps that follow the real
    // clock.
    if (autopilot) autopilot->beforeFrame();
    const engine::Micros step = windowFrame(true);
    if (step < 0) break;
    e.frame(step);
    countFrame();
    if (adStandIn) adStandIn->waitIdle();
    print.drainLog();
  }
  // Reached after a script's own quit as well. It flushes the store, so it has to come before the
  // last notice and the failure count below, which then include this final save.
  e.quit();
  print.drainLog();
  noticeStore();
  if (!failedLoad.empty()) {
    print.line("error: " + failedLoad);
    status = 1;
  }
  print.line("session ended in scene " + std::to_string(e.activeSceneBuildIndex()));
  // Counts failures over the whole session, so a store that recovered still gives 4, and this wins
  // over the status of the commands. The ending on unsaved changes appears only if the store is
  // still dirty.
  if (e.prefsFailures() > 0) {
    print.line(std::string("error: the store failed to save ") + std::to_string(e.prefsFailures()) +
               " time(s) during the session" + (e.prefs().dirty() ? "; the last changes are not saved" : ""));
    return 4;
  }
  return status;
}

// Lists the store without starting the engine, so the lines carry no time stamp. Opening it may
// still recover a damaged file, which is told before the entries.
int printPrefs(const Options& options, std::ostream& out) {
  try {
    engine::Device device(deviceSettings(options));
    engine::Prefs prefs(prefsPath(device));
    if (const auto& r = prefs.recovery())
      out << "notice: " << prefs.path() << " was damaged (" << r->damage << "); kept as " << r->movedTo << ", "
          << r->salvaged << " keys saved into a fresh store\n";
    for (const auto& entry : prefs.entries()) out << entry.key << " = " << engine::Prefs::formatValue(entry) << '\n';
    return 0;
  } catch (const engine::PrefsError& ex) {
    out << "error: " << ex.what() << '\n';
    return 2;
  } catch (const std::exception& ex) {
    out << "error: " << ex.what() << '\n';
    return 1;
  }
}

}  // namespace app
