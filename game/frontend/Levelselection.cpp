#include "game/frontend/Levelselection.h"

namespace game {

int Levelselection::levelnum = 0;
bool Levelselection::loadfromlevelselection = false;

}  // namespace game
