#include "game/frontend/FrontendTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/frontend/RectangleBannerAd_aa.h"

namespace game {

void registerFrontendTypes() {
  static const bool done = [] {
    engine::Registry& r = engine::Registry::global();
    r.add<AdsCallerManager>("AdsCallerManager")
        .field("EnableTestAds", &AdsCallerManager::EnableTestAds)
        .field("UseBanner", &AdsCallerManager::UseBanner)
        .field("RammmSize", &AdsCallerManager::RammmSize)
        .method("ShowBanner", &AdsCallerManager::ShowBanner)
        .method("HideBanner", &AdsCallerManager::HideBanner)
        .method("LevelCompleteAdCall", &AdsCallerManager::LevelCompleteAdCall)
        .method("PauseAdCall", &AdsCallerManager::PauseAdCall)
        .method("LevelFailedAdCall", &AdsCallerManager::LevelFailedAdCall)
        .method("RewardedAdShowMultiple", &AdsCallerManager::RewardedAdShowMultiple)
        .method("IntestritialAdCall", &AdsCallerManager::IntestritialAdCall)
        .method("ShowInterstitial", &AdsCallerManager::ShowInterstitial)
        .method("ShowRewardBasedVideo", &AdsCallerManager::ShowRewardBasedVideo)
        .method("InitBanner", &AdsCallerManager::InitBanner)
        .method("RequestInterstitial", &AdsCallerManager::RequestInterstitial)
        .method("RequestRewardBasedVideo", &AdsCallerManager::RequestRewardBasedVideo);
    r.add<RectangleBannerAd_aa>("RectangleBannerAd_aa")
        .field("adUnitId", &RectangleBannerAd_aa::adUnitId)
        .method("ShowBanner", &RectangleBannerAd_aa::ShowBanner)
        .method("HideBanner", &RectangleBannerAd_aa::HideBanner)
        .method("RequestBanner", &RectangleBannerAd_aa::RequestBanner);
    r.add<eventcaller>("eventcaller")
        .method("start", &eventcaller::levelStart)
        .method("restart", &eventcaller::restart)
        .method("showinterstaial", &eventcaller::showinterstaial)
        .method("showbanner", &eventcaller::showbanner)
        .method("hidebanner", &eventcaller::hidebanner)
        .method("showreward", &eventcaller::showreward);
    r.add<AnalyticsStartup>("AnalyticsStartup");
    return true;
  }();
  (void)done;
}

}  // namespace game
