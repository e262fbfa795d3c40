#pragma once
// The result screen's medium-rectangle banner, and the scene-bound advert and
// analytics calls.
//
// RectangleBannerAd_aa: one per gameplay scene. It loads one 300x250 banner at
// the top-left corner on its first frame, keeps it hidden, and the level
// managers show it over the result panel and hide it again. The banner lives
// with its scene: the view is destroyed with the component. Its state,
// BannerAdCounter, is separate from the top banner's and written by event
// handlers that may run on any thread.
//
// eventcaller: no state; its operations are bound in scenes (buttons,
// animation events) and reach the advertising manager through
// AdsCallerManager::Instance(), bypassing the mailbox. They do nothing when
// there is no manager.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Ads.h"
#include "game/frontend/AdsCallerManager.h"

namespace game {

class RectangleBannerAd_aa : public engine::Component {
 public:
  // 0 none loaded or the last load failed, 1 loaded and not yet hidden, 2 loaded and hidden.
  static inline std::atomic<std::int32_t> BannerAdCounter{0};

  std::shared_ptr<engine::BannerView> bannerView;
  // The unit id in use: the platform's setting on Android and iOS, the scene
  // value elsewhere.
  std::string adUnitId;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void ShowBanner();
  void HideBanner();
  void RequestBanner();

 private:
  AdsSettings settings_;
};

class eventcaller : public engine::Component {
 public:
  // Bound as "start": the engine's own start() is the first-frame callback,
  // which this component leaves alone.
  void levelStart();
  void restart();
  void showinterstaial();
  void showbanner();
  void hidebanner();
  void showreward();
};

}  // namespace game
