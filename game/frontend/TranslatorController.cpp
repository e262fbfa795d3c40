/*
 * Settles the default language, checks the name mark, finds the label and then calls Translate(),
 * which looks the language up in a fixed table. Translate() can be called again later and reuses
 * the label found at start.
 */
#include "game/frontend/TranslatorController.h"

#include <utility>

#include "engine/core/Engine.h"

namespace game {

void TranslatorController::start() {
  engine::Log& log = engine().log();
  if (DefaultLanguage.empty()) {
    DefaultLanguage = "English";
    log.info(TranslatorPrefix + " Default Language set as " + "English");
  }
  objectName_ = gameObject().name();
  if (objectName_.find(NeedsToContain) == std::string::npos) {
    log.info(TranslatorPrefix + " " + objectName_ + " doesn't contain " + NeedsToContain);
    return;
  }
  // When no child holds a text, translateText keeps the value it already had.
  for (engine::GameObject* child : gameObject().children())
    if (engine::Text* t = child->getComponentInChildren<engine::Text>()) {
      translateText = t;
      break;
    }
  Translate();
}

void TranslatorController::Translate() {
  // The fallback is written back to SelectedLanguage, not just used for this call.
  if (SelectedLanguage.empty()) SelectedLanguage = DefaultLanguage;
  const std::pair<const char*, const std::string*> texts[] = {
      {"English", &Language_EN}, {"Suomi", &Language_FI},   {"Deutsch", &Language_DE},
      {"Svenska", &Language_SE}, {"русский", &Language_RU}, {"Arabic", &Language_AR},
  };
  for (const auto& [language, text] : texts) {
    // The match is exact, so "english" would find nothing and end at the error below.
    if (SelectedLanguage != language) continue;
    if (engine::Text* label = translateText.get())
      label->setText(*text);
    else
      engine().log().error(TranslatorPrefix + " " + gameObject().path() + " has no text to translate");
    return;
  }
  engine().log().error("Language not found!");
}

}  // namespace game
