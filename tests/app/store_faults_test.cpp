// A session whose store fails to save: said once, on the screen and in the
// log, and the session ends with an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Session.h"
#include "engine/prefs/Prefs.h"
#include "tests/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using namespace child;

// Runs a whole session on a 256k disk. The long livery cannot fit, so its save fails; the short
// one that replaces it lets the retry succeed, and the store is then reopened to see what was
// kept.
TEST(StoreFaults, ASessionWhoseStoreFailsSaysSoOnceAndEndsWithAnError) {
  inChild([] {
    const std::string disk = privateDisk("256k");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    Checks c;
    app::Options o;
    o.dataDir = disk + "/data";
    o.script = disk + ".script.txt";  // beside the small disk, not on it
    std::ofstream(o.script) << "wait 0.5\nset int Money 321\nset string livery " << std::string(400 * 1024, 'x')
                            << "\nwait 1\nset string livery small\nwait 0.5\n";
    std::ostringstream out;
    const int code = app::runSession(o, out);
    const std::string text = out.str();
    // The output is cut to 2000 characters because the script's 400 KiB value could otherwise fill
    // the message.
    c.expect(code == 4, "exit code 4, not " + std::to_string(code) + ":\n" + text.substr(0, 2000));
    std::size_t notices = 0;
    // Each search starts one character after the last match, so every notice is counted once.
    for (std::size_t at = 0; (at = text.find("notice: the game cannot save your progress", at)) != std::string::npos; ++at)
      ++notices;
    c.expect(notices == 1, "one notice, not " + std::to_string(notices));
    c.expect(contains(text, "the disk is full"), "the notice names the cause");
    c.expect(contains(text, "notice: the game saves your progress again"), "and says when it saves again");
    c.expect(contains(text, "error: the store failed to save 1 time(s) during the session"), "the session's last line");
    // Opened only after the session has returned, so it reads what reached the disk.
    Prefs p(o.dataDir + "/prefs.db");
    c.expect(p.getInt("Money") == 321, "the retried change is kept");
    fs::remove(o.script);
    return c.text();
  });
}

}  // namespace
