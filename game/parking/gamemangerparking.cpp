#include "game/parking/gamemangerparking.h"

namespace game {

engine::Handle<gamemangerparking> gamemangerparking::instance;
bool gamemangerparking::lernova = false;
bool gamemangerparking::parkingmode = false;
bool gamemangerparking::parkingmodenew = false;

}  // namespace game
