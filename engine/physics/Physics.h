#pragma once
// The physics module for game code: the world, bodies, colliders and what
// they report.

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
