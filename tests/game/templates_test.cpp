// The content's templates: each builds in an engine with every type registered
// and runs its first frames without an error, the ones no shipped scene places
// yet included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene_io/SceneFile.h"
#include "tests/game/GameWorld.h"

using namespace engine;

namespace {

using Templates = GameWorld;

TEST_F(Templates, EachBuildsAndRunsWithoutAnError) {
  const std::string dir = std::string(DS_SOURCE_DIR) + "/content/templates";
  const TemplateLookup lookup = templateFolder(dir);
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (file.path().extension() != ".json") continue;
    const std::string name = file.path().stem().string();
    SCOPED_TRACE(name);
    registerTemplateFile(*e, name, file.path().string(), lookup);
    GameObject* root = e->instantiate(name, Vec3(4, 0, 9), quatFromEuler(Vec3(0, 90, 0)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().position(), Vec3(4, 0, 9)) << "the instance stands where it is placed";
  }
  e->runFrames(5);
  for (const Log::Line& l : e->log().lines()) EXPECT_NE(l.level, Log::Level::Error) << l.text;
}

}  // namespace
