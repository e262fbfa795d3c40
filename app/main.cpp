// drivingschool: runs the game from scene 0 headless or in a window, or prints the store.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Session.h"

// Binds each command-line option to a field of one Options object, lets the parse fill them, then
// hands the object to either the store printer or the session, whose return value becomes the
// process exit code.
int main(int argc, char** argv) {
  CLI::App cli{"Driving school: a headless session of the game"};
  app::Options o;
  // Runs for both the main command and the prefs subcommand, so --data is accepted before or after
  // the word prefs and lands in the same field.
  auto addCommon = [&](CLI::App& c) {
    c.add_option("--data", o.dataDir, "folder of the preferences store");
    c.add_option("--content", o.contentDir, "content folder");
    c.add_option("--set", o.overrides, "device setting override, key=value");
  };
  addCommon(cli);
  cli.add_option("--script", o.script, "script of timed input (docs/script-format.md)");
  cli.add_option("--seconds", o.seconds, "seconds to run without a script")->check(CLI::Range(0.0, 1e6));
  cli.add_option("--clock", o.clock, "local date and time the device's clock starts at, \"YYYY-MM-DD HH:MM:SS\"");
  cli.add_option("--routes", o.routes, "the autopilot's route file (default: the content's routes/lessons.json)");
  cli.add_option("--seed", o.seed, "seed of the random generator");
  cli.add_option("--scene", o.scene, "start in this scene instead of scene 0 (for testing)");
  // The check applies only to a value that is given, so the default of -1 survives when the option
  // is absent, while --level -1 is refused.
  cli.add_option("--level", o.level, "the chosen level for a direct start")->check(CLI::NonNegativeNumber);
  cli.add_option("--mode", o.mode, "lesson, free, classic or onetap, for a direct start (classic and onetap start the parking scene)")
      ->check(CLI::IsMember({"lesson", "free", "classic", "onetap"}));
  cli.add_flag("--window", o.window, "play in a 1280x720 desktop window from scene 0 (needs a display)");
  cli.add_flag("--render", o.render, "headless: draw every frame off screen");
  cli.add_flag("--fps", o.fps, "print the frames per second once a second (the window also shows them in its title)");
  cli.add_flag("--intro", o.intro, "start the level with the intro orbit, as after a change in the garage");
  CLI::App* prefs = cli.add_subcommand("prefs", "print the preferences store");
  addCommon(*prefs);
  // The macro returns from main on a bad argument or --help, so o must not be read before this
  // line.
  CLI11_PARSE(cli, argc, argv);
  if (prefs->parsed()) return app::printPrefs(o, std::cout);
  return app::runSession(o, std::cout);
}
