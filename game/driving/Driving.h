#pragma once
// The game's driving components: its additions to the vehicle package.
//
//   CarController     the player's car controller (cached Instance, leftblink, first-gas latch)
//   OrbitCamera       the car camera (camerachangebool, viewcam, three-view switch)
//   DashboardDisplay  the HUD display (Instance, mirrored layout, speed)
//   DashboardButton   HUD buttons (indicators with mirror views, gear buttons)

#include "game/driving/CarController.h"
#include "game/driving/DashboardButton.h"
#include "game/driving/DashboardDisplay.h"
#include "game/driving/OrbitCamera.h"
