#pragma once
// The handlers every banner view gets: they only log and set the banner's
// load counter, so they are safe on whatever thread the service raises them.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/services/Ads.h"

namespace game {

inline void subscribeBannerEvents(engine::BannerView& b, engine::AdService* ads, std::atomic<std::int32_t>& counter) {
  b.onAdLoaded.subscribe([ads, &counter] {
    ads->log("HandleAdLoaded event received");
    counter = 1;
  });
  b.onAdFailedToLoad.subscribe([ads, &counter](const std::string& message) {
    ads->log("HandleFailedToReceiveAd event received with message: " + message);
    counter = 0;
  });
  b.onAdOpening.subscribe([ads] { ads->log("HandleAdOpened event received"); });
  b.onAdClosed.subscribe([ads] { ads->log("HandleAdClosed event received"); });
  b.onAdLeavingApplication.subscribe([ads] { ads->log("HandleAdLeftApplication event received"); });
}

}  // namespace game
