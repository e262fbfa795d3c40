#pragma once
// Texts in the player's language.
//
// Each language has a table of key -> text, read from
// <content dir>/<Language>.json ({"menu.play": "Play", ...}) the first time it
// is needed; tests and tools may set tables directly instead. The language
// starts as "English". The language, the tables and the folder belong to the
// engine: a new engine starts in English with nothing read.
//
// A LocalizedText component puts the translation of its key into the text
// widget on its object. When that happens:
//  - at once when code sets the key (setKey), so a setText by game code after
//    that wins, until the next language change;
//  - on awake, for a key a scene wrote (once per key and language);
//  - on every language change, for every LocalizedText of the engine, on
//    active and inactive objects alike.
// A key the language has no text for leaves the widget's text as it was and is
// logged once per language. A language without a file has no texts (logged);
// a file that is not valid JSON, or not an object of texts, is an error
// (JsonError, naming the file, line and column) wherever the table is first
// needed, and switching to such a language leaves the language as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"

namespace engine {

class Registry;

class Localization {
 public:
  static const std::string& language();
  // Switching to another language re-applies every LocalizedText; setting the
  // current one again does nothing. Throws JsonError for a broken table.
  static void setLanguage(const std::string& language);
  // Reads the current language's table now, if it is not read yet (at start,
  // so that a broken table stops the game there). Throws JsonError.
  static void load();

  // The text for `key` in the current language, or null.
  static const std::string* find(const std::string& key);
  // The text, or the key itself when there is none (logged once).
  static std::string translate(const std::string& key);

  // Replaces a language's table; for the current language every LocalizedText
  // is applied again.
  static void setTable(const std::string& language, std::unordered_map<std::string, std::string> texts);
  // Where <Language>.json files are read from; forgets tables read before.
  static void setContentDir(const std::string& dir);
  static const std::string& contentDir();

  // Counts changes of language or of the current language's table.
  static std::uint64_t revision();

  // Logs a key missing from the current language, once per language and key.
  static void reportMissing(const std::string& key);
};

class LocalizedText : public Component {
 public:
  const std::string& key() const { return key_; }
  // Sets the key and applies its translation now.
  void setKey(const std::string& key);
  // Puts the translation of the key into the target now.
  void apply();

  // Where the translation goes. Unset, it goes to the first other component
  // on the object with a registered setText(string) method (a Text, a
  // TextMesh, an input field).
  std::function<void(const std::string&)> target;

  // For menu buttons: switches the language of the whole game.
  void setLanguage(const std::string& language) { Localization::setLanguage(language); }

  void awake() override;

 private:
  friend void registerLocalizationTypes(Registry&);
  void write(const std::string& text);

  std::string key_;
  std::string appliedKey_;
  std::uint64_t appliedRevision_ = 0;
  bool applied_ = false;
};

// Registers LocalizedText. Only the first call registers.
void registerLocalizationTypes(Registry& registry);

}  // namespace engine
