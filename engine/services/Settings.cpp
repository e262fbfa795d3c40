/*
 * Holds named settings in two layers, values loaded from JSON files and overrides given as
 * key=value text, and answers typed lookups on them. find() tries the overrides first, then the
 * files, and the getters fall back on the default their caller passes. File values keep their JSON
 * type, while an override stays text until a getter reads it as a number or bool. Problems are
 * thrown as SettingsError, with a message that starts with where the value came from: the file's
 * path, the --set text or "defaults".
 */
#include "engine/services/Settings.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/scene_io/Json.h"

namespace engine {
namespace {

// Names just the kinds loadFile() refuses; strings, numbers and bools are taken before it is
// called.
const char* typeName(const engine::Value& j) {
  if (j.isNull()) return "null";
  if (j.isObject()) return "an object";
  if (j.isArray()) return "a list";
  return "something else";
}

// The whole text as a finite number; false when it is not one.
bool parseNumber(const std::string& text, double& out) {
  // from_chars ignores the locale and stops at the first character that does not fit, so "12px"
  // ends short of the end and is refused, while "1e3" gives 1000. The last test turns away "inf"
  // and "nan", which it would accept.
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The spelling must match exactly: "True" and "yes" are refused, and out is then left untouched.
bool parseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "1") {
    out = true;
    return true;
  }
  if (text == "false" || text == "0") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace

Settings Settings::fromFile(const std::string& path) {
  Settings s;
  s.loadFile(path);
  return s;
}

void Settings::loadFile(const std::string& path) {
  // Inside Settings a plain Value is the nested settings type, so the JSON type needs its
  // namespace.
  engine::Value doc;
  try {
    doc = readJsonFile(path);
  } catch (const JsonError& e) {
    // Without a line number the file could not be read at all, so there is no position to report.
    if (e.line() <= 0) throw SettingsError(path + ": cannot read settings file (" + e.problem() + ")");
    throw SettingsError(path + ": not valid JSON: line " + std::to_string(e.line()) + ", column " +
                        std::to_string(e.column()) + ": " + e.problem());
  }
  if (!doc.isObject()) throw SettingsError(path + ": settings must be one JSON object of named values");

  // Check everything before taking anything, so a bad file changes nothing.
  std::map<std::string, Value> loaded;
  for (const auto& [key, j] : doc.members()) {
    Value v;
    v.origin = path;
    if (j.isString()) {
      v.type = Value::Type::String;
      v.text = j.asString();
    } else if (j.isBool()) {
      v.type = Value::Type::Bool;
      v.flag = j.asBool();
    } else if (j.isNumber()) {
      v.type = Value::Type::Number;
      v.number = j.asNumber();
    } else {
      throw SettingsError(path + ": setting '" + key + "' must be a string, number or bool, not " + typeName(j));
    }
    loaded[key] = std::move(v);
  }
  // Merged key by key: a later file replaces the keys it names and leaves the rest from earlier
  // files.
  for (auto& [key, v] : loaded) files_[key] = std::move(v);
}

void Settings::applyOverride(const std::string& assignment) {
  // Split at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to an empty text. "=x" has
  // no key and is refused.
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0)
    throw SettingsError("--set " + assignment + ": expected key=value");
  Value v;
  v.type = Value::Type::String;
  v.text = assignment.substr(eq + 1);
  v.fromOverride = true;
  v.origin = "--set " + assignment;
  overrides_[assignment.substr(0, eq)] = std::move(v);
}

void Settings::applyOverrides(const std::vector<std::string>& assignments) {
  // Taken in order, so the last of several overrides for a key wins. A bad one throws and leaves
  // those before it in place.
  for (const auto& a : assignments) applyOverride(a);
}

const Settings::Value* Settings::find(const std::string& key) const {
  // Overrides win even over a file loaded after them. The pointer leads into the map, so it is for
  // immediate use.
  if (auto it = overrides_.find(key); it != overrides_.end()) return &it->second;
  if (auto it = files_.find(key); it != files_.end()) return &it->second;
  return nullptr;
}

bool Settings::has(const std::string& key) const { return find(key) != nullptr; }

std::vector<std::string> Settings::keys() const {
  // The map drops duplicates and sorts, so a key in both layers is listed once.
  std::map<std::string, bool> all;
  for (const auto& kv : files_) all[kv.first] = true;
  for (const auto& kv : overrides_) all[kv.first] = true;
  std::vector<std::string> out;
  for (const auto& kv : all) out.push_back(kv.first);
  return out;
}

std::string Settings::origin(const std::string& key) const {
  const Value* v = find(key);
  return v ? v->origin : "defaults";
}

void Settings::fail(const std::string& key, const std::string& problem) const {
  throw SettingsError(origin(key) + ": setting '" + key + "' " + problem);
}

// Ends in fail(), which throws, so the getters have no return after calling it. For an override of
// "abc" the message reads: must be a number, not "abc".
void Settings::wrongType(const std::string& key, const Value& v, const char* wanted) const {
  std::string got;
  switch (v.type) {
    case Value::Type::String: got = "\"" + v.text + "\""; break;
    case Value::Type::Number: got = "the number " + jsonNumber(v.number); break;
    case Value::Type::Bool: got = v.flag ? "true" : "false"; break;
  }
  fail(key, std::string("must be ") + wanted + ", not " + got);
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
  const Value* v = find(key);
  if (!v) return def;
  // Overrides are stored as strings, so --set productName=5 gives "5", whereas a bare 5 in a file
  // is refused.
  if (v->type != Value::Type::String) wrongType(key, *v, "a string");
  return v->text;
}

double Settings::getNumber(const std::string& key, double def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (v->type == Value::Type::Number) return v->number;
  double d = 0;
  // Text is parsed for overrides alone: a quoted "5" in a file is still a wrong type.
  if (v->fromOverride && parseNumber(v->text, d)) return d;
  wrongType(key, *v, "a number");
}

int Settings::getInt(const std::string& key, int def) const {
  const Value* v = find(key);
  if (!v) return def;
  double d = 0;
  if (v->type == Value::Type::Number)
    d = v->number;
  else if (!v->fromOverride || !parseNumber(v->text, d))
    wrongType(key, *v, "a whole number");
  // 3.0 passes and 3.5 does not. The range must be tested before the cast, because converting a
  // double such as 3000000000 that int cannot hold is undefined.
  if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
    wrongType(key, *v, "a whole number within int range");
  return static_cast<int>(d);
}

bool Settings::getBool(const std::string& key, bool def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (v->type == Value::Type::Bool) return v->flag;
  bool b = false;
  // --set key=1 means true, but the number 1 in a file is refused.
  if (v->fromOverride && parseBool(v->text, b)) return b;
  wrongType(key, *v, "true or false");
}

std::string Settings::getChoice(const std::string& key, const std::vector<std::string>& choices,
                                const std::string& def) const {
  // The default is checked against the list as well, so callers must pass one of the choices. Case
  // counts: "android" does not match "Android".
  const std::string s = getString(key, def);
  for (const auto& c : choices)
    if (s == c) return s;
  std::string list;
  for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
  fail(key, "must be one of " + list + ", not \"" + s + "\"");
}

}  // namespace engine
