#pragma once
// Settings: a flat table of named values (text, numbers, true/false) read from
// JSON files such as content/settings/device.json, with command-line
// overrides ("--set key=value") on top.
//
// A file holds one JSON object whose members are strings, numbers or booleans.
// Loading a second file adds its keys and replaces those it repeats.
// Overrides always win over files, whatever order they were applied in; of two
// overrides of one key the later wins. An override's text is read as whatever
// type the reader asks for ("4096" as a number, "false" as a bool).
//
// The getters return the default for a missing key. A key holding a value of
// another type is an error, never a silent default: SettingsError names where
// the value came from (the file, or the --set option) and the key.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Settings {
 public:
  Settings() = default;
  // A table holding one file. Throws SettingsError as loadFile does.
  static Settings fromFile(const std::string& path);

  // Reads a settings file into the table. Throws SettingsError naming the file
  // when it cannot be read or is not valid JSON, and naming the key too when a
  // member is not a string, number or bool.
  void loadFile(const std::string& path);
  // "key=value"; the value is everything after the first '=' and may be empty.
  // Throws SettingsError when there is no '=' or the key is empty.
  void applyOverride(const std::string& assignment);
  void applyOverrides(const std::vector<std::string>& assignments);

  bool has(const std::string& key) const;
  std::vector<std::string> keys() const;  // sorted
  // Where a key's value came from: the file path, "--set key=value", or
  // "defaults" for a missing key.
  std::string origin(const std::string& key) const;

  std::string getString(const std::string& key, const std::string& def = "") const;
  double getNumber(const std::string& key, double def = 0) const;
  // A number that must be a whole number within int range.
  int getInt(const std::string& key, int def = 0) const;
  bool getBool(const std::string& key, bool def = false) const;
  // A string that must be one of `choices` (exact spelling).
  std::string getChoice(const std::string& key, const std::vector<std::string>& choices,
                        const std::string& def) const;

  // Throws SettingsError "<origin>: setting '<key>' <problem>", for users that
  // check values further (ranges, formats).
  [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

 private:
  struct Value {
    enum class Type { String, Number, Bool } type = Type::String;
    std::string text;  // String
    double number = 0;
    bool flag = false;
    bool fromOverride = false;  // text to be read as any type
    std::string origin;
  };
  const Value* find(const std::string& key) const;
  [[noreturn]] void wrongType(const std::string& key, const Value& v, const char* wanted) const;

  std::map<std::string, Value> files_;
  std::map<std::string, Value> overrides_;
};

}  // namespace engine
