/*
 * Loads the advert settings, keeps one manager alive across scenes, and turns preference flags
 * into advert calls. awake picks the unit ids and settles which copy survives; start then
 * initializes the service, subscribes to the shared rewarded video and makes the first requests;
 * update hides a freshly loaded banner and serves the flags; onDestroy drops the subscriptions and
 * destroys the banner and interstitial. The ids must be set before start, because the requests
 * made there read them. The device helpers return 0 or false when no engine or device exists,
 * which closes the memory and network gates.
 */
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/BannerEvents.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

using engine::AdService;
using engine::Device;

bool isHex32(const std::string& s) {
  if (s.size() != 32) return false;
  // The loop variable is unsigned because std::isxdigit is undefined for negative values, which a
  // plain char can hold.
  for (unsigned char c : s)
    if (!std::isxdigit(c)) return false;
  return true;
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not, 2024 is.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD" as a real calendar date.
std::optional<engine::AdDate> parseDate(const std::string& s) {
  // The length test comes first so that the fixed indexes below stay in range; the digit test then
  // guarantees that std::stoi cannot throw.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  engine::AdDate d{std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2))};
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays.
  if (d.year < 1900 || d.month < 1 || d.month > 12) return std::nullopt;
  // "2024-02-29" gets 28 + 1 days and passes; "2023-02-29" gets 28 and yields no date.
  const int days = kDays[d.month - 1] + (d.month == 2 && leapYear(d.year) ? 1 : 0);
  if (d.day < 1 || d.day > days) return std::nullopt;
  return d;
}

AdUnitIds readUnits(const engine::Settings& s, const std::string& prefix) {
  // The values fill AdUnitIds by position, so this order must match the order of its fields.
  return {s.getString(prefix + ".bannerUnitId"), s.getString(prefix + ".interstitialUnitId"),
          s.getString(prefix + ".rewardedUnitId"), s.getString(prefix + ".resultBannerUnitId")};
}

Device* device() { return engine::Engine::exists() ? engine::Engine::get().subsystem<Device>() : nullptr; }

// A rewarded amount as text: "10", "2.5".
std::string amountText(double amount) {
  // A stream drops trailing zeros, where std::to_string would give "10.000000".
  std::ostringstream out;
  out << amount;
  return out.str();
}

}  // namespace

int deviceMemoryMB() {
  const Device* d = device();
  return d ? d->totalMemoryMB() : 0;
}

bool deviceOnline() {
  const Device* d = device();
  return d && d->internetReachability() != engine::Reachability::None;
}

void adsLog(AdService* ads, const std::string& line) {
  if (ads)
    ads->log(line);
  else if (engine::Engine::exists())
    engine::Engine::get().log().info(line);
}

// ---------------------------------------------------------------------------

AdsSettings AdsSettings::read(const engine::Settings& s) {
  AdsSettings a;
  a.android = readUnits(s, "android");
  a.ios = readUnits(s, "ios");
  a.simulatorTestDevice = s.getBool("request.simulatorTestDevice", false);
  a.testDevice = s.getString("request.testDevice");
  // An empty value means no test device and skips the format check.
  if (!a.testDevice.empty() && !isHex32(a.testDevice))
    s.fail("request.testDevice", "must be 32 hexadecimal digits, not \"" + a.testDevice + "\"");
  a.keyword = s.getString("request.keyword");
  const std::string gender = s.getChoice("request.gender", {"unknown", "male", "female"}, "unknown");
  a.gender = gender == "male" ? engine::AdGender::Male
             : gender == "female" ? engine::AdGender::Female
                                  : engine::AdGender::Unknown;
  const std::string birthday = s.getString("request.birthday");
  if (!birthday.empty()) {
    a.birthday = parseDate(birthday);
    if (!a.birthday) s.fail("request.birthday", "must be a date as YYYY-MM-DD, not \"" + birthday + "\"");
  }
  // The presence test keeps a missing key apart from an explicit false; request() tags the advert
  // only when a value is held.
  if (s.has("request.childDirected")) a.childDirected = s.getBool("request.childDirected");
  a.extraKey = s.getString("request.extraKey");
  a.extraValue = s.getString("request.extraValue");
  if (a.extraKey.empty() && !a.extraValue.empty())
    s.fail("request.extraKey", "is needed when request.extraValue is set");
  a.privacyPolicyUrl = s.getString("privacyPolicyUrl");
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  if (!a.privacyPolicyUrl.empty() && a.privacyPolicyUrl.rfind("https://", 0) != 0)
    s.fail("privacyPolicyUrl", "must be an https:// address, not \"" + a.privacyPolicyUrl + "\"");
  return a;
}

engine::AdRequest AdsSettings::request() const {
  engine::AdRequest r;
  // Optional values are added only when set; gender is passed on even when it is Unknown.
  if (simulatorTestDevice) r.addTestDevice(engine::AdRequest::kSimulatorDevice);
  if (!testDevice.empty()) r.addTestDevice(testDevice);
  if (!keyword.empty()) r.addKeyword(keyword);
  r.setGender(gender);
  if (birthday) r.setBirthday(*birthday);
  if (childDirected) r.tagForChildDirectedTreatment(*childDirected);
  if (!extraKey.empty()) r.addExtra(extraKey, extraValue);
  return r;
}

// ---------------------------------------------------------------------------

AdsCallerManager* AdsCallerManager::Instance() {
  // The stored handle is the quick path; the search below matters when a caller arrives before any
  // manager's awake has filled it.
  if (AdsCallerManager* m = _instance.get()) return m;
  if (!engine::Engine::exists()) return nullptr;
  engine::Engine& e = engine::Engine::get();
  for (AdsCallerManager* m : e.findObjectsOfType<AdsCallerManager>()) {
    if (m->gameObject().destroyRequested()) continue;  // a copy that is removing itself
    _instance = m;
    e.dontDestroyOnLoad(&m->gameObject());
    return m;
  }
  return nullptr;
}

void AdsCallerManager::info(const std::string& line) const { adsLog(AdService::find(), line); }

void AdsCallerManager::awake() {
  AdService* ads = AdService::find();
  // 1. The unit ids.
  if (ads) {
    try {
      // read fills a separate object, so if it throws, settings_ keeps its defaults and the ids
      // chosen below from it are empty.
      settings_ = AdsSettings::read(ads->settings());
    } catch (const engine::SettingsError& e) {
      engine().log().error(std::string("AdsCallerManager: ") + e.what());
    }
  } else {
    engine().log().error("AdsCallerManager: no advertising service; adverts are off");
  }
  if (EnableTestAds && ads) {
    BannerUnitId = ads->sampleUnitId(engine::AdFormat::Banner);
    InterstitialUnitId = ads->sampleUnitId(engine::AdFormat::Interstitial);
    RewardedUnitId = ads->sampleUnitId(engine::AdFormat::Rewarded);
  } else {
    // Without a device the Android ids are used, the same fallback unitsFor applies to platforms
    // other than iOS.
    const Device* d = device();
    const AdUnitIds& units = settings_.unitsFor(d ? d->platform() : engine::Platform::Android);
    BannerUnitId = units.banner;
    InterstitialUnitId = units.interstitial;
    RewardedUnitId = units.rewarded;
  }
  // 2. and 3.
  RammmSize = 1024;
  // Clears a reward left over from before. The line also runs in a later copy, since the check for
  // the surviving instance comes after it.
  engine().prefs().setInt(keys::RewardWacthed, 0);
  // 4. One instance for the whole run.
  if (!_instance) {
    // If Instance() already found this object, the handle points here and neither branch runs;
    // Instance() has made it persistent by then.
    _instance = this;
    engine().dontDestroyOnLoad(&gameObject());
  } else if (_instance.get() != this) {
    engine().destroy(&gameObject());
  }
}

void AdsCallerManager::start() {
  if (!isInstance()) return;  // a later copy removing itself does nothing else
  BannerAdCounter = 0;
  AdService* ads = AdService::find();
  if (!ads) return;
  ads->initialize();

  rewardBasedVideo = &ads->rewardedVideo();
  engine::RewardedVideo& v = *rewardBasedVideo;
  // The handlers capture the engine and the service, not this component, so an event that arrives
  // late does not reach into a destroyed manager.
  engine::Engine* eng = &engine();
  auto& subs = rewardedSubscriptions_;
  // onDestroy unsubscribes by index, so the order of these seven entries must match the list
  // there; add or move one in both places.
  subs.push_back(v.onAdLoaded.subscribe([ads] { ads->log("HandleRewardBasedVideoLoaded event received"); }));
  subs.push_back(v.onAdFailedToLoad.subscribe([ads](const std::string& message) {
    ads->log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
  }));
  subs.push_back(v.onAdOpening.subscribe([ads] { ads->log("HandleRewardBasedVideoOpened event received"); }));
  subs.push_back(v.onAdStarted.subscribe([ads] { ads->log("HandleRewardBasedVideoStarted event received"); }));
  subs.push_back(v.onAdRewarded.subscribe([ads, eng](const engine::AdReward& reward) {
    ads->log("HandleRewardBasedVideoRewarded event received for " + amountText(reward.amount) + " " + reward.type);
    // The store belongs to the main thread: the write happens there.
    ads->post([eng] { eng->prefs().setInt(keys::RewardWacthed, 1); });
  }));
  subs.push_back(v.onAdClosed.subscribe([ads] { ads->log("HandleRewardBasedVideoClosed event received"); }));
  subs.push_back(v.onAdLeavingApplication.subscribe(
      [ads] { ads->log("HandleRewardBasedVideoLeftApplication event received"); }));

  // The rewarded video is requested whatever the memory size; only the banner and the interstitial
  // depend on the threshold below.
  RequestRewardBasedVideo();
  // The comparison is strict: with the threshold at 1024, a device reporting exactly 1024 MB gets
  // neither advert.
  if (deviceMemoryMB() > RammmSize) {
    if (UseBanner) InitBanner();
    RequestInterstitial();
  }
}

void AdsCallerManager::update() {
  if (!isInstance()) return;
  // A banner that has just loaded shows itself: hide it until asked for.
  std::int32_t loaded = 1;
  // Swaps 1 for 2 in one atomic step, so each load is hidden once and a 0 written meanwhile by a
  // failed load is not overwritten.
  if (BannerAdCounter.compare_exchange_strong(loaded, 2) && bannerView) bannerView->hide();

  engine::Prefs& p = engine().prefs();
  // When this gate is closed the flags below are left as they are, not cleared, and are served if
  // it opens later.
  if (p.getInt(keys::PServicesDB) == 0 && deviceMemoryMB() > RammmSize) {
    // The chain handles one flag a frame. If the pause and level-failed flags are both 1, pause is
    // served now and the other on the next frame. This first flag is only cleared, since no advert
    // call belongs to it.
    if (p.getInt(keys::LoadAdCallDB) == 1) {
      p.setInt(keys::LoadAdCallDB, 0);
    } else if (p.getInt(keys::PauseAdCallDB) == 1) {
      LevelCompleteAdCall();
      p.setInt(keys::PauseAdCallDB, 0);
    } else if (p.getInt(keys::LvlCompleteAdCallDB) == 1) {
      LevelCompleteAdCall();
      p.setInt(keys::LvlCompleteAdCallDB, 0);
    } else if (p.getInt(keys::LvlFailedAdCallDB) == 1) {
      LevelCompleteAdCall();
      p.setInt(keys::LvlFailedAdCallDB, 0);
    }
  }
  // Outside the gate above, so rewarded videos work on small devices and with PServicesDB set.
  if (p.getInt(keys::RewardAdCallDB) == 1) {
    RewardedAdShowMultiple();
    p.setInt(keys::RewardAdCallDB, 0);
  }
}

void AdsCallerManager::onDestroy() {
  // The shared rewarded video outlives this component: stop listening to it.
  if (rewardBasedVideo && AdService::find()) {
    engine::RewardedVideo& v = *rewardBasedVideo;
    const auto& s = rewardedSubscriptions_;
    // The list is empty if start returned early, as in a later copy or without a service; the
    // indexes are valid only for the full seven.
    if (s.size() == 7) {
      v.onAdLoaded.unsubscribe(s[0]);
      v.onAdFailedToLoad.unsubscribe(s[1]);
      v.onAdOpening.unsubscribe(s[2]);
      v.onAdStarted.unsubscribe(s[3]);
      v.onAdRewarded.unsubscribe(s[4]);
      v.onAdClosed.unsubscribe(s[5]);
      v.onAdLeavingApplication.unsubscribe(s[6]);
    }
  }
  rewardedSubscriptions_.clear();
  rewardBasedVideo = nullptr;
  if (bannerView) bannerView->destroy();
  if (interstitial) interstitial->destroy();
  bannerView = nullptr;
  interstitial = nullptr;
}

// ---------------------------------------------------------------------------

bool AdsCallerManager::bannerCallAllowed() const {
  // On screens below 1280 by 720 both ShowBanner and HideBanner do nothing. The automatic hide in
  // update does not pass through this check.
  const Device* d = device();
  return d && d->screenWidth() >= 1280 && d->screenHeight() >= 720 &&
         engine().prefs().getInt(keys::PServicesDB) == 0 && bannerView;
}

void AdsCallerManager::ShowBanner() {
  if (bannerCallAllowed()) bannerView->show();
}

void AdsCallerManager::HideBanner() {
  if (bannerCallAllowed()) bannerView->hide();
}

void AdsCallerManager::LevelCompleteAdCall() {
  if (!interstitial) return;  // none on small devices
  if (interstitial->isLoaded()) interstitial->show();
  // Requests a new interstitial even when none was ready to show, so a failed load is retried at
  // the next call.
  RequestInterstitial();
}

void AdsCallerManager::IntestritialAdCall() {
  // Unlike LevelCompleteAdCall, this leaves an advert that is still loading in place and requests
  // another only after showing one.
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    RequestInterstitial();
  }
}

void AdsCallerManager::ShowInterstitial() {
  // Shows without requesting a replacement; the next one has to come from another call.
  if (interstitial && interstitial->isLoaded())
    interstitial->show();
  else
    info("Interstitial is not ready yet");
}

void AdsCallerManager::RewardedAdShowMultiple() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
    RequestRewardBasedVideo();
  }
}

void AdsCallerManager::ShowRewardBasedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded())
    rewardBasedVideo->show();
  else
    info("Reward based video ad is not ready yet");
}

void AdsCallerManager::InitBanner() {
  AdService* ads = AdService::find();
  if (!ads) return;
  // Needs PServicesDB at 0, a connection and at least 513 MB. start applies the stricter RammmSize
  // test first, so this lower limit matters to other callers.
  if (engine().prefs().getInt(keys::PServicesDB) != 0 || !deviceOnline() || deviceMemoryMB() < 513) return;
  // An existing banner is destroyed before its pointer is replaced, so two are not held at once.
  if (bannerView) bannerView->destroy();
  bannerView = ads->createBanner(BannerUnitId, engine::kStandardBanner, engine::AdPosition::Top);
  // Handlers are attached before loadAd so that no load event can be missed.
  subscribeBannerEvents(*bannerView, ads, BannerAdCounter);
  bannerView->loadAd(CreateAdRequest());
}

void AdsCallerManager::RequestInterstitial() {
  AdService* ads = AdService::find();
  if (!ads) return;
  // Each request builds a new object with its own handlers, so nothing has to be unsubscribed from
  // the old one.
  if (interstitial) interstitial->destroy();
  interstitial = ads->createInterstitial(InterstitialUnitId);
  engine::InterstitialAd& i = *interstitial;
  i.onAdLoaded.subscribe([ads] { ads->log("HandleInterstitialLoaded event received"); });
  i.onAdFailedToLoad.subscribe([ads](const std::string& message) {
    ads->log("HandleInterstitialFailedToLoad event received with message: " + message);
  });
  i.onAdOpening.subscribe([ads] { ads->log("HandleInterstitialOpened event received"); });
  i.onAdClosed.subscribe([ads] { ads->log("HandleInterstitialClosed event received"); });
  i.onAdLeavingApplication.subscribe([ads] { ads->log("HandleInterstitialLeftApplication event received"); });
  i.loadAd(CreateAdRequest());
}

void AdsCallerManager::RequestRewardBasedVideo() {
  // The pointer is null until start has found a service, and a request before that does nothing.
  if (rewardBasedVideo) rewardBasedVideo->loadAd(CreateAdRequest(), RewardedUnitId);
}

}  // namespace game
