/*
 * Looks the store package up once in awake() and lets start() act on the stored result.
 */
#include "game/frontend/PlayservicesChecker.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "game/shared/PrefKeys.h"

namespace game {

void PlayservicesChecker::awake() {
  serviceavlbl = false;
  engine::Log& log = engine().log();
  try {
    engine::Device& device = engine::Device::current();
    // Leaves with the flag still false.
    if (device.platform() != engine::Platform::Android) return;
    log.info(" ********LaunchOtherApp ");
    serviceavlbl = device.isPackageInstalled(device.storePackage());
  } catch (const std::exception& e) {
    log.info(std::string("exception") + e.what());
    serviceavlbl = false;
  }
}

void PlayservicesChecker::start() {
  // When the store is not found the key is not touched, so an earlier value stays.
  if (serviceavlbl) engine().prefs().setInt(keys::PServicesDB, 0);
}

}  // namespace game
