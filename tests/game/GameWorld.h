#pragma once
// A fresh engine with every engine and game type registered and the game's
// statics reset before and after, for tests that build small scenes in code
// or from fixture files. Physics without gravity unless a test says otherwise.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/Statics.h"

class GameWorld : public ::testing::Test {
 protected:
  explicit GameWorld(bool withPhysics = true) : withPhysics_(withPhysics) {}

  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<engine::Engine>();
    engine::registerEngineTypes(e->registry());
    game::registerGameTypes(e->registry());
    if (withPhysics_) engine::PhysicsWorld::install(*e).setGravity(engine::Vec3(0));
  }
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }

  std::unique_ptr<engine::Engine> e;

 private:
  bool withPhysics_;
};
