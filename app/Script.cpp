/*
 * Turns script text into a list of Commands without running any. loadScript reads the whole file
 * and hands it to parseScript, which splits each line into words, picks a branch by the first word
 * and fills the Command fields that kind uses. A bad line throws ScriptError, so the caller gets
 * either the full list or nothing. The order of the branches matters: the special forms "wait
 * until", "press" with an offset, "car speed" and "get material" are tested before the plain
 * commands that share their first word.
 */
#include "app/Script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "engine/services/WallClock.h"

namespace app {

namespace {

// The whole word must be a finite number: "12x" uses 2 of 3 characters and is refused, as are
// "inf" and "nan". What std::stod throws is swallowed, so every failure ends in the one
// ScriptError below, which names the line.
double toNumber(const std::string& word, const std::string& where) {
  try {
    size_t used = 0;
    double v = std::stod(word, &used);
    if (used == word.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  throw ScriptError(where + "expected a number, found \"" + word + "\"");
}

// The longest run a script may ask for at once: about 11 days of frames at 60
// per second, far beyond any test, and well inside the frame counter.
constexpr double kMaxSeconds = 1e6;
// 1000000 seconds times 60 frames. The messages in parseScript spell out both limits as digits, so
// they must change together with these constants.
constexpr double kMaxFrames = 6e7;
// The largest tilt component, in g; a device reports a few.
constexpr double kMaxTilt = 100;
// How long "wait until" waits when the script does not say.
constexpr double kDefaultWaitUntil = 60;

// A number from lo to hi; `what` says what the command needs.
double boundedNumber(const std::string& word, const std::string& where, double lo, double hi,
                     const std::string& what) {
  // Both limits are allowed values. NaN would slip through the comparison below, but toNumber has
  // already refused it.
  const double v = toNumber(word, where);
  if (v < lo || v > hi) throw ScriptError(where + what + ", found \"" + word + "\"");
  return v;
}

// The rest of a line after its first n words, without surrounding blanks.
std::string afterWords(const std::string& line, int n) {
  // Works on the line, not on the split words, so quotes and inner blanks come back as typed. With
  // n = 3, "set string name  a  b" gives "a  b".
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    // Each round steps over blanks and then over one word. When no word is left this gives npos,
    // and a search from npos gives npos again, so the one test below covers both cases.
    i = line.find_first_not_of(" \t", i);
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return "";
  }
  size_t b = line.find_first_not_of(" \t", i);
  if (b == std::string::npos) return "";
  // The '\r' is what a Windows line end leaves behind after std::getline.
  size_t e = line.find_last_not_of(" \t\r");
  return line.substr(b, e - b + 1);
}

// Splits a line into words; a word in double quotes may hold blanks and '#'.
// A '#' outside quotes starts a comment, which is cut from `line` too.
std::vector<std::string> splitWords(std::string& line, const std::string& where) {
  std::vector<std::string> out;
  std::string word;
  // `inWord` is kept apart from `word` being non-empty, so that "" in quotes still counts as a
  // word, an empty one.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // There is no escape character: the next quote closes. Quotes may also sit inside a word, so
      // ab"c d"e is the single word abc de.
      if (ch == '"') {
        quoted = false;
      } else {
        word += ch;
      }
    } else if (ch == '#') {
      // Cutting the line itself matters for "set string", which takes its value from the line and
      // would otherwise store the comment too.
      line.erase(i);
      break;
    } else if (ch == '"') {
      quoted = inWord = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      // std::exchange hands the word over and leaves `word` empty for the next one.
      if (inWord) out.push_back(std::exchange(word, {}));
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  // Lines are split one at a time, so a quoted text cannot run on to the next line.
  if (quoted) throw ScriptError(where + "a quote is not closed");
  // The last word has no blank after it to end it.
  if (inWord) out.push_back(word);
  return out;
}

}  // namespace

std::vector<Command> parseScript(const std::string& text, const std::string& fileName) {
  std::vector<Command> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches the file.
    ++lineNo;
    const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
    // Also cuts the comment off `raw`, so it must run before afterWords reads that line.
    const std::vector<std::string> w = splitWords(raw, where);
    if (w.empty()) continue;
    // `n` counts the command word too: need(3) means two arguments, and the message says 2.
    auto need = [&](size_t n) {
      if (w.size() != n) throw ScriptError(where + "\"" + w[0] + "\" takes " + std::to_string(n - 1) + " argument(s)");
    };
    Command c;
    c.line = lineNo;
    const std::string& op = w[0];
    // A bare "wait" fails the size test, which also keeps w[1] in range, and is reported by the
    // next branch.
    if (op == "wait" && w.size() >= 2 && w[1] == "until") {
      // wait until PATH active|inactive [TIMEOUT]
      if (w.size() < 4 || w.size() > 5 || (w[3] != "active" && w[3] != "inactive"))
        throw ScriptError(where + "\"wait until\" takes a path, active or inactive, and an optional timeout in seconds");
      c.kind = Command::Kind::WaitUntil;
      c.text = w[2];
      c.value = w[3];
      c.number = w.size() == 5 ? boundedNumber(w[4], where, 0, kMaxSeconds,
                                               "\"wait until\" needs a timeout of 0 to 1000000 seconds")
                               : kDefaultWaitUntil;
    } else if (op == "wait" || op == "frames") {
      need(2);
      c.kind = op == "wait" ? Command::Kind::Wait : Command::Kind::Frames;
      if (op == "wait") {
        c.number = boundedNumber(w[1], where, 0, kMaxSeconds, "\"wait\" needs a non-negative number of seconds up to 1000000");
      } else {
        // The range is checked first and whole numbers after it, so 1.5 passes this line and is
        // refused by the next.
        c.number = boundedNumber(w[1], where, 0, kMaxFrames, "\"frames\" needs a non-negative whole number up to 60000000");
        if (c.number != std::floor(c.number))
          throw ScriptError(where + "\"frames\" needs a non-negative whole number up to 60000000, found \"" + w[1] + "\"");
      }
    } else if (op == "press" && w.size() == 4) {
      // press PATH DX DY: the finger that far from the centre (a turned wheel)
      c.kind = Command::Kind::Press;
      // Only the four-word form comes here. "press" with another number of words goes to the
      // shared branch further down, where need(2) accepts or refuses it.
      c.text = w[1];
      c.x = boundedNumber(w[2], where, -10000, 10000, "\"press\" needs an offset in pixels");
      c.y = boundedNumber(w[3], where, -10000, 10000, "\"press\" needs an offset in pixels");
    } else if (op == "touch") {
      // touch X Y: a quick touch at a screen point, pixels from the bottom left
      need(3);
      c.kind = Command::Kind::Touch;
      c.x = boundedNumber(w[1], where, 0, 100000, "\"touch\" needs a screen point in pixels");
      c.y = boundedNumber(w[2], where, 0, 100000, "\"touch\" needs a screen point in pixels");
    } else if (op == "drag") {
      // drag PATH VALUE: a slider dragged to a value
      need(3);
      c.kind = Command::Kind::Drag;
      c.text = w[1];
      c.number = boundedNumber(w[2], where, -1e9, 1e9, "\"drag\" needs a number");
    } else if (op == "tap" || op == "press" || op == "release" || op == "object") {
      need(2);
      c.kind = op == "tap"     ? Command::Kind::Tap
               : op == "press" ? Command::Kind::Press
               : op == "object" ? Command::Kind::Object
                                : Command::Kind::Release;
      c.text = w[1];
    } else if (op == "key") {
      need(3);
      if (w[1] == "hold") c.kind = Command::Kind::KeyHold;
      else if (w[1] == "release") c.kind = Command::Kind::KeyRelease;
      else if (w[1] == "tap") c.kind = Command::Kind::KeyTap;
      else throw ScriptError(where + "\"key\" takes hold, release or tap, found \"" + w[1] + "\"");
      c.text = w[2];
    } else if (op == "tilt") {
      need(4);
      c.kind = Command::Kind::Tilt;
      const std::string tiltRange = "\"tilt\" needs numbers from -100 to 100";
      c.x = boundedNumber(w[1], where, -kMaxTilt, kMaxTilt, tiltRange);
      c.y = boundedNumber(w[2], where, -kMaxTilt, kMaxTilt, tiltRange);
      c.z = boundedNumber(w[3], where, -kMaxTilt, kMaxTilt, tiltRange);
    } else if (op == "set") {
      // A minimum for all three types. int and float then insist on exactly four words; only a
      // string may run on.
      if (w.size() < 4) throw ScriptError(where + "\"set\" takes a type (int, float, string), a key and a value");
      c.text = w[2];
      if (w[1] == "int") {
        need(4);
        c.kind = Command::Kind::SetInt;
        c.number = toNumber(w[3], where);
        // The limit is the same both ways, so -2147483648 is refused.
        if (c.number != std::floor(c.number) || std::fabs(c.number) > 2147483647.0)
          throw ScriptError(where + "\"set int\" needs a whole number");
      } else if (w[1] == "float") {
        need(4);
        c.kind = Command::Kind::SetFloat;
        // Keeps the number within what a float can hold, so narrowing it later cannot overflow. A
        // very small value can still round to 0.
        const double most = std::numeric_limits<float>::max();
        c.number = boundedNumber(w[3], where, -most, most, "\"set float\" needs a number a float can hold");
      } else if (w[1] == "string") {
        c.kind = Command::Kind::SetString;
        // The rest of the line, as written.
        c.value = afterWords(raw, 3);
      } else {
        throw ScriptError(where + "\"set\" takes int, float or string, found \"" + w[1] + "\"");
      }
    } else if (op == "print") {
      need(2);
      c.kind = Command::Kind::Print;
      c.text = w[1];
    } else if (op == "car" && w.size() == 3 && w[1] == "speed") {
      // car speed KMH: the player's car moving straight ahead at that speed
      c.kind = Command::Kind::CarSpeed;
      c.number = boundedNumber(w[2], where, -400, 400, "\"car speed\" needs km/h from -400 to 400");
    } else if (op == "car") {
      // "car speed" with a missing or extra word also lands here and is refused.
      if (w.size() != 1) throw ScriptError(where + "\"car\" takes nothing, or speed KMH");
      c.kind = Command::Kind::Car;
    } else if (op == "scene") {
      need(2);
      c.kind = Command::Kind::Scene;
      c.number = toNumber(w[1], where);
      // Checks only the form of the number, not that a scene with that index exists.
      if (c.number < 0 || c.number != std::floor(c.number) || c.number > 1000000)
        throw ScriptError(where + "\"scene\" needs a build index");
    } else if (op == "autopilot") {
      if (w.size() > 2 || (w.size() == 2 && w[1] != "off"))
        throw ScriptError(where + "\"autopilot\" takes nothing, or off");
      // After the check above, a second word can only be "off".
      c.kind = w.size() == 2 ? Command::Kind::AutopilotOff : Command::Kind::Autopilot;
    } else if (op == "prefs") {
      need(1);
      c.kind = Command::Kind::Prefs;
    } else if (op == "digest") {
      need(1);
      c.kind = Command::Kind::Digest;
    } else if (op == "get" && w.size() >= 2 && w[1] == "material") {
      if (w.size() != 4) throw ScriptError(where + "\"get material\" takes a material name and a field");
      c.kind = Command::Kind::GetMaterial;
      c.text = w[2];
      c.value = w[3];
    } else if (op == "get") {
      need(3);
      // The word "static" stands where the object path would be, so an object whose path is just
      // "static" cannot be read with "get".
      c.kind = w[1] == "static" ? Command::Kind::GetStatic : Command::Kind::Get;
      c.text = w[1];
      c.value = w[2];
    } else if (op == "type") {
      if (w.size() < 2) throw ScriptError(where + "\"type\" takes a path and the text to type");
      c.kind = Command::Kind::Type;
      c.text = w[1];
      // Words are joined with single blanks, so a   b is typed as "a b"; quotes keep the blanks
      // inside them. With nothing after the path the text is empty.
      for (size_t i = 2; i < w.size(); ++i) c.value += (i > 2 ? " " : "") + w[i];
    } else if (op == "call") {
      if (w.size() < 3 || w.size() > 4)
        throw ScriptError(where + "\"call\" takes a path, Component.method and an optional argument");
      c.kind = Command::Kind::Call;
      c.text = w[1];
      c.value = w[2];
      if (w.size() == 4) {
        c.arg = w[3];
        // Tells an empty quoted argument from none at all; both leave `arg` empty.
        c.hasArg = true;
      }
    } else if (op == "ads") {
      need(1);
      c.kind = Command::Kind::Ads;
    } else if (op == "clock") {
      c.kind = Command::Kind::Clock;
      // The date and the time arrive as two words and are joined again. A bare "clock" leaves the
      // text empty and skips the check. Parsing is only a test here: the command keeps the text.
      for (size_t i = 1; i < w.size(); ++i) c.text += (i > 1 ? " " : "") + w[i];
      if (!c.text.empty() && !engine::LocalDateTime::parse(c.text))
        throw ScriptError(where + "\"clock\" takes a local date and time \"YYYY-MM-DD HH:MM:SS\", found \"" + c.text +
                          "\"");
    } else if (op == "screenshot") {
      need(2);
      c.kind = Command::Kind::Screenshot;
      c.text = w[1];
    } else if (op == "quit") {
      need(1);
      c.kind = Command::Kind::Quit;
    } else {
      throw ScriptError(where + "unknown command \"" + op + "\"");
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Command> loadScript(const std::string& path) {
  std::error_code ec;
  // Tested first because on some systems a folder opens as a stream without an error and would
  // pass for an empty script. With `ec` a missing path does not throw; it is reported by the open
  // below.
  if (std::filesystem::is_directory(path, ec)) throw ScriptError(path + ": cannot read the script: it is a folder");
  std::ifstream f(path);
  if (!f) throw ScriptError(path + ": cannot read the script");
  std::stringstream s;
  // An empty file sets the fail bit on `s`, which does no harm: str() is still "" and the result
  // is an empty list.
  s << f.rdbuf();
  // The path doubles as the file name in messages, so an error on the third line starts with the
  // path and ":3: ".
  return parseScript(s.str(), path);
}

}  // namespace app
