/*
 * Finds texts by key in one table per language and pushes them into widgets when the language or
 * its texts change. The state is held through the current engine, and tableOf() reads a table when
 * it is first needed and then keeps it. Changes to the current texts end in changed(), which
 * raises a revision number and re-applies the LocalizedText components. Each component remembers
 * the key and revision it last applied, so awake() can tell whether there is anything to do.
 */
#include "engine/services/Localization.h"

#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene_io/Json.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

using Table = std::unordered_map<std::string, std::string>;

struct State {
  std::string language = "English";
  std::string dir = DS_SOURCE_DIR "/content/texts";
  std::unordered_map<std::string, Table> tables;
  std::unordered_set<std::string> reported;  // "language/key" already logged as missing
  // Starts above the 0 a LocalizedText begins with, so an unapplied component does not match it.
  std::uint64_t revision = 1;
};

State& state() { return Engine::currentState<State>(); }

void logError(const std::string& text) { Engine::get().log().error(text); }

// A missing file is an empty language (logged); a file that is there but is
// not a table of texts throws JsonError, naming the file, line and column.
Table readTable(const std::string& language) {
  Table table;
  const std::string path = state().dir + "/" + language + ".json";
  Value j;
  try {
    j = readJsonFile(path);
  } catch (const JsonError& e) {
    // A line above 0 means the file was read but is malformed, which is passed on. Otherwise the
    // file could not be read, and the language is treated as having no texts.
    if (e.line() > 0) throw;
    logError("no texts for language '" + language + "': " + e.what());
    return table;
  }
  if (!j.isObject()) throw JsonError(path, 1, 1, "expected an object of key: text");
  for (const auto& [key, text] : j.members()) {
    // One bad entry does not spoil the table: {"a": "x", "b": 3} gives the text for "a" and one
    // error line for "b".
    if (text.isString()) table.emplace(key, text.asString());
    else logError(path + ": the text of '" + key + "' is not a string");
  }
  return table;
}

const Table& tableOf(const std::string& language) {
  State& s = state();
  auto it = s.tables.find(language);
  // readTable() runs before the insert, so a throw leaves no entry and the next call tries again.
  // A missing file is kept as an empty table, so it is not looked for at every lookup.
  if (it == s.tables.end()) it = s.tables.emplace(language, readTable(language)).first;
  return it->second;
}

const Table& currentTable() { return tableOf(state().language); }

// The language or its texts changed: every LocalizedText of the engine,
// inactive ones too, shows the new text.
void changed() {
  // Raised before the loop, so that each apply() stores the new number.
  ++state().revision;
  std::vector<Handle<LocalizedText>> all;  // gathered first: writing a text may create objects
  for (GameObject* o : Engine::get().objects())
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<LocalizedText*>(c.get()); t && !t->destroyed()) all.emplace_back(t);
  // Each handle is resolved just before use, as writing one text may destroy a component further
  // down the list.
  for (const auto& h : all)
    if (LocalizedText* t = h.get()) t->apply();
}

}  // namespace

const std::string& Localization::language() { return state().language; }

void Localization::setLanguage(const std::string& language) {
  if (language == state().language) return;
  tableOf(language);  // a broken table throws here, and the language stays as it was
  state().language = language;
  changed();
}

void Localization::load() { currentTable(); }

// The pointer leads into the stored table, so do not keep it across setTable() or setContentDir().
const std::string* Localization::find(const std::string& key) {
  const Table& t = currentTable();
  auto it = t.find(key);
  return it == t.end() ? nullptr : &it->second;
}

std::string Localization::translate(const std::string& key) {
  if (const std::string* text = find(key)) return *text;
  reportMissing(key);
  return key;
}

void Localization::reportMissing(const std::string& key) {
  // insert() reports true for a new entry such as "English/menu.play", so the error is logged that
  // once. Replacing a table does not clear the set.
  if (state().reported.insert(state().language + "/" + key).second)
    logError("no text for '" + key + "' in " + state().language);
}

void Localization::setTable(const std::string& language, std::unordered_map<std::string, std::string> texts) {
  state().tables[language] = std::move(texts);
  // Replacing another language's table touches no widget; its texts show after a switch to it.
  if (language == state().language) changed();
}

void Localization::setContentDir(const std::string& dir) {
  state().dir = dir;
  // Tables given through setTable() are dropped here too.
  state().tables.clear();
  changed();
}

const std::string& Localization::contentDir() { return state().dir; }

std::uint64_t Localization::revision() { return state().revision; }

// ---- LocalizedText

void LocalizedText::setKey(const std::string& key) {
  key_ = key;
  apply();
}

void LocalizedText::apply() {
  // Noted before the early returns, so an empty or missing key also counts as applied and awake()
  // does not try it again at the same revision.
  applied_ = true;
  appliedKey_ = key_;
  appliedRevision_ = Localization::revision();
  if (key_.empty()) return;
  const std::string* text = Localization::find(key_);
  if (!text) {
    Localization::reportMissing(key_);
    return;
  }
  write(*text);
}

void LocalizedText::awake() {
  // After setKey() all three match, so waking does not overwrite a text the game wrote since. A
  // key put straight into the field by a scene has not been applied and is written here.
  if (!applied_ || appliedKey_ != key_ || appliedRevision_ != Localization::revision()) apply();
}

void LocalizedText::write(const std::string& text) {
  if (target) {
    target(text);
    return;
  }
  // The first component in object order whose setText takes a string wins. With no such component
  // the text goes nowhere, without an error.
  for (const auto& c : gameObject().components()) {
    if (c.get() == this || c->destroyed() || !c->typeInfo()) continue;
    const MethodInfo* m = c->typeInfo()->method("setText");
    if (m && m->arg == MethodArg::Kind::String) {
      m->call(*c, MethodArg::of(text));
      return;
    }
  }
}

}  // namespace engine
