#pragma once
// Components of the app itself: stand-ins for content that comes later.

namespace app {

// Registers the app's component types (once per process).
void registerAppTypes();

}  // namespace app
