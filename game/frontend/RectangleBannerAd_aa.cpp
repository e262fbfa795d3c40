/*
 * The ad unit and settings are picked in awake(), start() requests one banner, and update() hides
 * it once it has loaded. BannerAdCounter carries the load result from the ad events to update(),
 * so the view is hidden from the component's own frame callback. ShowBanner and HideBanner do
 * nothing until a view exists. The eventcaller methods only forward to analytics or the
 * advertising manager.
 */
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/frontend/BannerEvents.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/shared/PrefKeys.h"

namespace game {

using engine::AdService;

void RectangleBannerAd_aa::awake() {
  AdService* ads = AdService::find();
  if (!ads) return;
  try {
    // If reading throws, settings_ stays as constructed and the unit id is still chosen below.
    settings_ = AdsSettings::read(ads->settings());
  } catch (const engine::SettingsError& e) {
    engine().log().error(std::string("RectangleBannerAd_aa: ") + e.what());
  }
  const engine::Device* d = engine().subsystem<engine::Device>();
  if (d && (d->platform() == engine::Platform::Android || d->platform() == engine::Platform::IOS))
    adUnitId = settings_.unitsFor(d->platform()).resultBanner;
}

void RectangleBannerAd_aa::start() {
  // The counter is static and outlives the scene, so it is reset before a new load can report into
  // it.
  BannerAdCounter = 0;
  AdService* ads = AdService::find();
  if (!ads) return;
  ads->initialize();
  RequestBanner();
}

void RectangleBannerAd_aa::update() {
  std::int32_t loaded = 1;
  // The exchange succeeds only on exactly 1, so a finished load is hidden once and a value written
  // meanwhile by an event is not overwritten.
  if (BannerAdCounter.compare_exchange_strong(loaded, 2) && bannerView) bannerView->hide();
}

void RectangleBannerAd_aa::onDestroy() {
  if (bannerView) bannerView->destroy();
  bannerView = nullptr;
}

void RectangleBannerAd_aa::RequestBanner() {
  AdService* ads = AdService::find();
  // A device with exactly 1024 MB gets no banner either.
  if (!ads || !deviceOnline() || deviceMemoryMB() <= 1024) return;
  if (bannerView) bannerView->destroy();
  bannerView = ads->createBanner(adUnitId, engine::kMediumRectangle, engine::AdPosition::TopLeft);
  // Handlers are attached before loadAd so that no event of this load is missed.
  subscribeBannerEvents(*bannerView, ads, BannerAdCounter);
  bannerView->loadAd(settings_.request());
}

void RectangleBannerAd_aa::ShowBanner() {
  if (engine().prefs().getInt(keys::PServices) == 0 && bannerView) bannerView->show();
}

void RectangleBannerAd_aa::HideBanner() {
  if (bannerView) bannerView->hide();
}

// ---------------------------------------------------------------------------

void eventcaller::levelStart() { CustomAnalytics::eventMessage("level_Start" + std::to_string(0)); }

void eventcaller::restart() { CustomAnalytics::eventMessage("level_restart" + std::to_string(0)); }

void eventcaller::showinterstaial() {
  if (AdsCallerManager* m = AdsCallerManager::Instance()) m->LevelCompleteAdCall();
}

void eventcaller::showbanner() {
  if (AdsCallerManager* m = AdsCallerManager::Instance()) m->ShowBanner();
}

void eventcaller::hidebanner() {
  if (AdsCallerManager* m = AdsCallerManager::Instance()) m->HideBanner();
}

void eventcaller::showreward() {
  if (AdsCallerManager* m = AdsCallerManager::Instance()) m->RewardedAdShowMultiple();
}

}  // namespace game
