#pragma once
// The game's static state, all of it, declared in one table (game/Statics.cpp):
// each static with its name and its start value. The reset, the app's
// `get static` and the tests read that table, so a static in it cannot be
// forgotten by any of them, and `Structure.EveryGameStaticIsDeclared`
// (tools/check_statics.py) fails on a static of the game that is not in it.
//
// Adding a static is one line in the table:
//   value("Parkinglot.spots", Parkinglot::spots),        // a number or flag: starts as declared
//   value("Parkinglot.instance", Parkinglot::instance),  // a handle or a hook: starts as none
// A number or flag starts at the value it is declared with (a constant), read
// when the table is made, before the game runs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct GameStatic {
  std::string name;                   // "Class.field", as `get static` names it
  std::function<void()> reset;        // back to the start value
  std::function<std::string()> read;  // the value as text: a number, true/false, an object path or "none"
  std::function<bool()> atStart;      // holds its start value
};

// Every static of the game, in declaration order.
const std::vector<GameStatic>& gameStatics();

// Everything back to its start value, as on a fresh launch (a session; tests).
void resetStatics();
// The statics of one class ("AdsCallerManager": every "AdsCallerManager.*").
void resetStatics(std::string_view owner);

// The value of "Class.field" as text; std::invalid_argument naming the known
// statics for a name that is not one.
std::string readStatic(const std::string& name);

}  // namespace game
