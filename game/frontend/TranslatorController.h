#pragma once
// A per-label language switch. A label takes part when its object's name
// contains NeedsToContain ("[+]"): on its first frame the first text widget
// among the object's children shows the text the label holds for
// SelectedLanguage (English, Suomi, Deutsch, Svenska, русский or Arabic). A
// name without the mark is logged and never translated; an unknown language
// logs "Language not found!" at error level and leaves the label as it is.
// SelectLanguage only stores the name; the label changes at the next
// translation.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class TranslatorController : public engine::Component {
 public:
  std::string NeedsToContain = "[+]";
  std::string TranslatorPrefix = "[AutoTranslator]";
  std::string DefaultLanguage = "English";
  std::string SelectedLanguage = "English";
  engine::Handle<engine::Text> translateText;  // the label
  // The label's text per language; each label sets its own in the scene.
  std::string Language_EN = "English";
  std::string Language_FI = "Suomi";
  std::string Language_DE = "Deutsch";
  std::string Language_SE = "Svenska";
  std::string Language_RU = "русский";
  std::string Language_AR = "Arabic";

  // The object's name, stored on the first frame.
  const std::string& objectName() const { return objectName_; }

  void start() override;
  // Shows the selected language's text on the label.
  void Translate();
  void SelectLanguage(const std::string& language) { SelectedLanguage = language; }

 private:
  std::string objectName_;
};

}  // namespace game
