// The localised text component's scene fields and bindable methods.

#include "engine/core/Registry.h"
#include "engine/services/Localization.h"

namespace engine {

void registerLocalizationTypes(Registry& r) {
  if (!r.once(registerLocalizationTypes)) return;
  r.add<LocalizedText>("LocalizedText")
      .field("key", &LocalizedText::key_)
      .method("setKey", &LocalizedText::setKey)
      .method("setLanguage", &LocalizedText::setLanguage);
}

}  // namespace engine
