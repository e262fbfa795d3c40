#pragma once
// The advertising manager: the one run-long component that talks to the
// advertising service for the top banner, the interstitial and the rewarded
// video.
//
// Other components reach it directly (through Instance()) or through the
// advertising mailbox: preference keys that requesters set to 1 and that the
// manager polls every frame, serves and writes back to 0. A watched rewarded
// video is reported in "RewardWacthed", which the garage screens consume.
//
// Threads: the service may raise events on any thread. The handlers here only
// log (through AdService::log), set the atomic BannerAdCounter, or hand the
// write "RewardWacthed" = 1 to the main thread (AdService::post), where it
// happens at the start of the next frame.
//
// The advert settings (unit ids per platform, the request's test devices,
// keyword, gender, birthday, child-directed flag and extra pair, the privacy
// link) live in content/settings/ads.json, the table the service was
// installed with; see AdsSettings.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/services/Ads.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace game {

struct AdUnitIds {
  std::string banner;        // the top banner
  std::string interstitial;
  std::string rewarded;
  std::string resultBanner;  // the result screen's medium rectangle
};

// Keys (all optional; a bad value is a SettingsError naming the file and key):
//   android.bannerUnitId, android.interstitialUnitId, android.rewardedUnitId,
//   android.resultBannerUnitId, and the same under "ios."
//   request.simulatorTestDevice  true: the service's simulator marker is a test device
//   request.testDevice           a 32-digit hexadecimal device id, or ""
//   request.keyword              one keyword, or ""
//   request.gender               "unknown", "male" or "female"
//   request.birthday             "YYYY-MM-DD", or "" for none
//   request.childDirected        true or false; missing: not tagged either way
//   request.extraKey, request.extraValue   one extra pair, or "" for none
//   privacyPolicyUrl             an https:// address, or ""
struct AdsSettings {
  AdUnitIds android;
  AdUnitIds ios;
  bool simulatorTestDevice = false;
  std::string testDevice;
  std::string keyword;
  engine::AdGender gender = engine::AdGender::Unknown;
  std::optional<engine::AdDate> birthday;
  std::optional<bool> childDirected;
  std::string extraKey;
  std::string extraValue;
  std::string privacyPolicyUrl;

  static AdsSettings read(const engine::Settings& settings);
  // The iOS ids on iOS, the Android ids everywhere else.
  const AdUnitIds& unitsFor(engine::Platform platform) const {
    return platform == engine::Platform::IOS ? ios : android;
  }
  // The request every advert of the game loads with.
  engine::AdRequest request() const;
};

class AdsCallerManager : public engine::Component {
 public:
  // The one instance that survives scene loads.
  static inline engine::Handle<AdsCallerManager> _instance;
  // The top banner: 0 none loaded (or the last load failed), 1 loaded and not
  // yet hidden, 2 loaded and hidden by the manager. Written by event handlers.
  static inline std::atomic<std::int32_t> BannerAdCounter{0};

  // The instance in _instance; when none is held, the first manager found by
  // type, stored there and made persistent. Null when there is none.
  static AdsCallerManager* Instance();

  std::shared_ptr<engine::BannerView> bannerView;
  std::shared_ptr<engine::InterstitialAd> interstitial;
  engine::RewardedVideo* rewardBasedVideo = nullptr;  // the service's shared object, from the first frame
  std::string BannerUnitId;
  std::string InterstitialUnitId;
  std::string RewardedUnitId;
  bool EnableTestAds = false;  // scene setting: the service's sample unit ids
  bool UseBanner = true;       // scene setting: create the top banner at all
  std::int32_t RammmSize = 1024;  // memory threshold in MB; set at creation

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // Called by other components and scene bindings.
  void ShowBanner();
  void HideBanner();
  void LevelCompleteAdCall();
  void PauseAdCall() { LevelCompleteAdCall(); }
  void LevelFailedAdCall() { LevelCompleteAdCall(); }
  void RewardedAdShowMultiple();
  void IntestritialAdCall();
  void ShowInterstitial();
  void ShowRewardBasedVideo();

  void InitBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  engine::AdRequest CreateAdRequest() const { return settings_.request(); }

  const AdsSettings& adsSettings() const { return settings_; }

 private:
  bool isInstance() const { return _instance.get() == this; }
  bool bannerCallAllowed() const;
  void info(const std::string& line) const;

  AdsSettings settings_;
  std::vector<engine::AdSubscription> rewardedSubscriptions_;
};

// Facts about the device for the advert gates; safe without a device (then
// no memory, offline, no screen).
int deviceMemoryMB();
bool deviceOnline();
// Writes an advert log line: through the service when there is one (any
// thread), else to the engine log.
void adsLog(engine::AdService* ads, const std::string& line);

}  // namespace game
