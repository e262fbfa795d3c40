#pragma once
// The one reader of the engine's JSON files: scenes and templates, the scene
// list, the audio catalogue, texts, settings and route books all come through
// here, so they share one set of rules:
//  - strict JSON (no comments, no trailing commas), text in UTF-8;
//  - a key given twice in one object is an error, never a silent choice;
//  - nesting deeper than kJsonMaxDepth arrays and objects is an error;
//  - every error names the file, the line and the column (1-based, in characters).
//
//   Value v = parseJson(text, "content/texts/English.json");   // throws JsonError
//   Value w = readJsonFile("content/audio/clips.json");        // also when the file cannot be read
//
// The writers of JSON lines (the analytics stand-in) use jsonQuote and jsonNumber.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine {

inline constexpr int kJsonMaxDepth = 256;

// "<file>: line 3, column 7: expected ',' or '}' after an object member, found '\"'".
// For a file that cannot be read, line and column are 0 and the message is
// "<file>: cannot open the file (...)".
class JsonError : public std::runtime_error {
 public:
  JsonError(const std::string& file, int line, int column, const std::string& problem);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string problem_;
};

// Parses `text`; `file` is the name errors give. The tree keeps its own copy
// of the text, which its keys and strings view.
Value parseJson(std::string_view text, const std::string& file);
// Reads and parses the file at `path`.
Value readJsonFile(const std::string& path);

// The text as a JSON string, quotes included.
std::string jsonQuote(std::string_view text);
// The shortest text that reads back as the same double; "null" for a value
// that is not finite.
std::string jsonNumber(double d);

}  // namespace engine
