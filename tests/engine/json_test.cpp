// The engine's JSON reader: values, errors with file, line and column,
// duplicate keys, the nesting limit, and freeing deep trees.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene_io/Json.h"
#include "engine/scene_io/SceneFile.h"
#include "tests/TempDir.h"

using namespace engine;

namespace {

// The same tree as the reference library reads it, member order included.
::testing::AssertionResult sameTree(const Value& v, const nlohmann::ordered_json& j, const std::string& at = "$") {
  // Every failure starts with the path in `at`, which grows by one step per call: the null in
  // {"b": [true, null]} would be reported at $.b[1].
  auto differ = [&](const std::string& what) { return ::testing::AssertionFailure() << at << ": " << what; };
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::null:
      if (!v.isNull()) return differ("not null");
      break;
    case nlohmann::ordered_json::value_t::boolean:
      if (!v.isBool() || v.asBool() != j.get<bool>()) return differ("boolean differs");
      break;
    case nlohmann::ordered_json::value_t::string:
      if (!v.isString() || v.asString() != j.get<std::string>()) return differ("string differs");
      break;
    case nlohmann::ordered_json::value_t::array: {
      if (!v.isArray() || v.items().size() != j.size()) return differ("array differs");
      // The size check above keeps index i in range for both trees, and the first mismatch returns
      // at once, so a failure carries one path, the innermost.
      for (size_t i = 0; i < j.size(); ++i)
        if (auto r = sameTree(v.items()[i], j[i], at + "[" + std::to_string(i) + "]"); !r) return r;
      break;
    }
    case nlohmann::ordered_json::value_t::object: {
      if (!v.isObject() || v.members().size() != j.size()) return differ("object differs");
      size_t i = 0;
      for (const auto& [key, item] : j.items()) {
        // The reference type keeps members in the order they were written, so both sides are
        // walked in lockstep by position. Looking keys up by name would miss a changed order.
        const Value::Member& m = v.members()[i++];
        if (m.first != key) return differ("key " + m.first + " where " + key + " was expected");
        if (auto r = sameTree(m.second, item, at + "." + key); !r) return r;
      }
      break;
    }
    // Signed, unsigned and floating reference values all land here and are compared exactly as
    // doubles. 9007199254740993 is 2^53 + 1, which no double can hold, so both sides must arrive
    // at 9007199254740992.
    default:
      if (!v.isNumber() || v.asNumber() != j.get<double>())
        return differ("number " + std::to_string(v.asNumber()) + " where " + j.dump() + " was expected");
  }
  return ::testing::AssertionSuccess();
}

// Text that parses without complaint yields "(no error)", so a comparison with an expected message
// fails readably instead of passing in silence.
std::string errorOf(const std::string& text) {
  try {
    parseJson(text, "in.json");
  } catch (const JsonError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(JsonReader, ReadsWhatTheReferenceLibraryReads) {
  const char* texts[] = {
      R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "z": -0.5})",
      R"([0, -0, 12, -7, 1.5, 2e3, 2E-3, -1.25e+2, 9007199254740993, 123456789012345678901234567890, 1e-320, 0.1])",
      R"(["", "plain", "q\"b\\s\/", "\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude97", "caf\u00c3", "€ und ü", "\u0000x"])",
      " \t\r\n {\"spaced\" : [ 1 , 2 ] } \n",
      "\xEF\xBB\xBF{\"after a byte order mark\": 1}",
      "[[[[[]]]], {}, [{}], {\"k\": []}]",
      "\"top-level string\"",
      "3",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string plain = text;
    // Only the reference gets the text without the three bytes of the mark; the engine's reader is
    // given them and has to skip them itself.
    if (plain.rfind("\xEF\xBB\xBF", 0) == 0) plain.erase(0, 3);
    EXPECT_TRUE(sameTree(parseJson(text, "in.json"), nlohmann::ordered_json::parse(plain)));
  }
}

TEST(JsonReader, ReadsTheShippedContentAsTheReferenceLibraryDoes) {
  // Counting the files keeps the test from passing on an empty or misplaced content directory,
  // where the loop would compare nothing.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(DS_SOURCE_DIR) + "/content")) {
    if (e.path().extension() != ".json") continue;
    SCOPED_TRACE(e.path().string());
    std::ifstream in(e.path());
    EXPECT_TRUE(sameTree(readJsonFile(e.path().string()), nlohmann::ordered_json::parse(in)));
    ++files;
  }
  EXPECT_GT(files, 10u);
}

TEST(JsonReader, ErrorsNameTheFileLineAndColumn) {
  // Most errors point at the character that does not fit: in "[1, 2,]" the closing bracket is the
  // seventh. Errors about a whole token point at its start instead, so "[01]", "[1e999]" and the
  // string that never ends all report column 2, just after the bracket.
  const struct {
    const char* text;
    const char* error;  // the whole message
  } cases[] = {
      {"", "in.json: line 1, column 1: unexpected end of the file: expected a value"},
      {"{\"a\": 1,\n \"b\": }", "in.json: line 2, column 7: expected a value, found '}'"},
      {"[1, 2,]", "in.json: line 1, column 7: expected a value, found ']'"},
      {"{\"a\": 1,}", "in.json: line 1, column 9: expected a key in double quotes, found '}'"},
      {"{\"a\" 1}", "in.json: line 1, column 6: expected ':' after the key, found '1'"},
      {"[1 2]", "in.json: line 1, column 4: expected ',' or ']' after an array item, found '2'"},
      {"{\"a\": 1 \"b\": 2}", "in.json: line 1, column 9: expected ',' or '}' after an object member, found '\"'"},
      {"[1] [2]", "in.json: line 1, column 5: expected the end of the file after the value, found '['"},
      {"[01]", "in.json: line 1, column 2: a number with a leading zero"},
      {"[1.]", "in.json: line 1, column 4: expected a digit after the decimal point, found ']'"},
      {"[-]", "in.json: line 1, column 3: expected a digit in a number, found ']'"},
      {"[1e]", "in.json: line 1, column 4: expected a digit in the exponent, found ']'"},
      {"[1e999]", "in.json: line 1, column 2: a number too large for a double"},
      {"[tru]", "in.json: line 1, column 2: expected a value, found 't' (not true)"},
      {"// note\n{}", "in.json: line 1, column 1: expected a value, found '/'"},
      {"[\"open]", "in.json: line 1, column 2: a string that never ends"},
      {"[\"a\nb\"]", "in.json: line 1, column 4: control character U+000A in a string (write it as an escape)"},
      {"[\"\\q\"]", "in.json: line 1, column 3: unknown escape \\q in a string"},
      {"[\"\\u12G4\"]", "in.json: line 1, column 7: expected four hex digits after \\u, found 'G'"},
      {"[\"\\udc00\"]", "in.json: line 1, column 3: a \\u escape that is half of a pair (a low surrogate alone)"},
      {"[\"\\ud83d x\"]", "in.json: line 1, column 3: a \\u escape that is half of a pair (no low surrogate after it)"},
      {"[\"\xC3\"]", "in.json: line 1, column 3: text that is not UTF-8 in a string"},
      {"[\"\xED\xA0\x80\"]", "in.json: line 1, column 3: text that is not UTF-8 in a string"},
      {"[\"\xC0\xAF\"]", "in.json: line 1, column 3: text that is not UTF-8 in a string"},
      // Columns count characters: "é" is one.
      {"{\"é\": 1 2}", "in.json: line 1, column 9: expected ',' or '}' after an object member, found '2'"},
      // A key given twice, with where its object sits.
      {"{\"a\": 1, \"a\": 2}", "in.json: line 1, column 10: key \"a\" appears twice"},
      {"{\"objects\": [{}, {\"components\": [{\"type\": \"T\",\n  \"speed\": 1, \"speed\": 2}]}]}",
       "in.json: line 2, column 15: objects[1].components[0]: key \"speed\" appears twice"},
  };
  // Messages are compared whole, so any change of wording in the reader has to be repeated in the
  // table above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorOf(c.text), c.error);
  }
}

TEST(JsonReader, KeysTwiceAreFoundInLargeObjectsToo) {
  // The text stays open after a trailing comma, so each check below appends one last member and
  // the brace: a new key makes 101 members, a repeated one an error.
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  EXPECT_EQ(parseJson(text + "\"last\": 0}", "in.json").members().size(), 101u);
  // k3 repeats a key from near the start and k99 the one just before, so both far and adjacent
  // duplicates are covered.
  EXPECT_NE(errorOf(text + "\"k3\": 0}").find("key \"k3\" appears twice"), std::string::npos);
  EXPECT_NE(errorOf(text + "\"k99\": 0}").find("key \"k99\" appears twice"), std::string::npos);
}

TEST(JsonReader, NestingHasALimitAndDeepTreesAreFreedWithoutRecursion) {
  // nested(2) gives "[[]]": with one character per level, the column of an opening bracket equals
  // its depth.
  auto nested = [](int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); };
  EXPECT_TRUE(parseJson(nested(kJsonMaxDepth), "in.json").isArray());
  // The limit itself is allowed; the first bracket beyond it is the one reported, hence column
  // kJsonMaxDepth + 1.
  EXPECT_EQ(errorOf(nested(kJsonMaxDepth + 1)),
            "in.json: line 1, column " + std::to_string(kJsonMaxDepth + 1) +
                ": nested too deeply (more than " + std::to_string(kJsonMaxDepth) + " arrays and objects inside each other)");
  EXPECT_NE(errorOf(nested(600000)).find("nested too deeply"), std::string::npos);

  // A tree far deeper than the stack could take one level per call, built in
  // code, copied, assigned from inside itself, then freed.
  Value deep = Value::array();
  // Each pass adds two levels, an object under "k" and an array around it, so the finished tree is
  // about 1.2 million levels deep with an array outermost. Moving the tree inward spares a copy of
  // all that was built before.
  for (int i = 0; i < 600000; ++i) {
    std::vector<Value::Member> members;
    members.push_back({"k", std::move(deep)});
    std::vector<Value> items;
    items.push_back(Value::object(std::move(members)));
    deep = Value::array(std::move(items));
  }
  Value copy = deep;
  EXPECT_TRUE(copy.isArray());
  // The source sits inside the tree being replaced, so the assignment must take hold of it before
  // letting go of the old contents. The outermost array's single item is an object, which the next
  // check relies on.
  deep = deep.items()[0];
  EXPECT_TRUE(deep.isObject());
  deep = Value();
  copy = Value();
  EXPECT_TRUE(deep.isNull());
}

TEST(JsonReader, ASceneNestedTooDeepIsRejectedWithItsFileAndPosition) {
  TempDir dir("json_depth");
  // The opening part is 51 characters long and already four levels deep. Column 304 is therefore
  // the 253rd added bracket, at level 257, which is one more than a limit of 256; changing
  // kJsonMaxDepth or this prefix moves the column.
  const std::string text = "{\"objects\": [{\"id\": 1, \"name\": \"A\", \"components\": [" + std::string(600000, '[') +
                           std::string(600000, ']') + "]}]}\n";
  const std::string path = dir.write("deep.json", text);
  // Reading from disk and parsing text in memory must fail alike: a SceneFileError whose message
  // starts with the given path.
  for (bool fromFile : {true, false}) {
    try {
      if (fromFile)
        SceneFile::parse(path);
      else
        SceneFile::parseText(text, path);
      ADD_FAILURE() << "parsed";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ": line 1, column 304: nested too deeply", 0), 0u) << e.what();
    }
  }
}

TEST(JsonReader, UnreadableFilesNameThePath) {
  TempDir dir("json_files");
  for (const std::string& path : {dir.path("missing.json"), dir.path("")}) {
    try {
      readJsonFile(path);
      ADD_FAILURE() << "read " << path;
    } catch (const JsonError& e) {
      EXPECT_EQ(e.line(), 0);
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot ", 0), 0u) << e.what();
    }
  }
  // The same call on a file that does exist shows that the failures above come from the paths.
  EXPECT_EQ(readJsonFile(dir.write("ok.json", "{\"a\": [1]}")).find("a")->items()[0].asNumber(), 1);
}

TEST(JsonReader, WrittenStringsAndNumbersReadBack) {
  // The reader rejects raw control characters in strings, so jsonQuote has to escape them for the
  // round trip to work.
  for (const std::string s : {"", "plain", "q\"b\\s/", "\b\f\n\r\t\x01\x1f", "é € 🚗"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(parseJson(jsonQuote(s), "in.json").asString(), s);
  }
  // Equality is exact, so jsonNumber must write enough digits to identify each double: 1.0 / 3
  // needs at least 16, and 5e-324 is the smallest positive value there is.
  for (double d : {0.0, -0.0, 1.0, -3.0, 0.1, 1.0 / 3, 1e300, 5e-324, 123456789.125}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(parseJson(jsonNumber(d), "in.json").asNumber(), d);
  }
  // JSON has no way to write these two as numbers, so they become null and would not read back as
  // numbers.
  EXPECT_EQ(jsonNumber(std::nan("")), "null");
  EXPECT_EQ(jsonNumber(INFINITY), "null");
}
