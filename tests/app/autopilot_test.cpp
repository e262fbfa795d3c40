// The autopilot's route book: the shipped routes cover every lesson and side,
// and a bad file names the file, the lesson, the side and the point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Autopilot.h"
#include "engine/scene_io/SceneFile.h"

namespace {

// Lessons 0 to 29 are looked up once for the left side and once for the right, so a lesson with
// only one route fails for the side it lacks. The null check is an ASSERT because the pointer is
// followed on the next line.
TEST(RouteBook, EveryLessonHasARouteForBothSides) {
  const app::RouteBook book = app::RouteBook::load(std::string(DS_SOURCE_DIR) + "/content/routes/lessons.json");
  for (int lesson = 0; lesson < 30; ++lesson)
    for (bool right : {false, true}) {
      const app::Route* r = book.find(lesson, right);
      ASSERT_NE(r, nullptr) << "lesson " << lesson << (right ? " right" : " left");
      EXPECT_FALSE(r->points.empty());
    }
  // A number past the last lesson gives a null pointer, not an error, so a caller has to test what
  // find returns.
  EXPECT_EQ(book.find(30, false), nullptr);
}

TEST(RouteBook, BadFilesNameThePlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The messages are fragments, searched for in the whole error text. An entry without a usable
  // number is named by its index, as lessons[0]; once the number is known it is named by that, as
  // lesson 3. Points count from 0: where the second point of a route has one coordinate, the fault
  // is at point 1.
  const Case cases[] = {
      {R"({"routes": []})", "\"lessons\" or \"parking\" must be an array"},
      {R"({"parking": [{"level": 2, "left": [{"at": [0, 0]}]}]})", "parking[0]: \"mode\" must be \"classic\" or \"onetap\""},
      {R"({"parking": [{"mode": "classic", "left": [{"at": [0, 0]}]}]})", "parking[0]: \"level\" must be a level number"},
      {R"({"parking": [{"mode": "onetap", "level": 4, "left": [{"at": [0, 0], "reverse": 1}]}]})",
       "onetap level 4: left: point 0: \"reverse\" must be true or false"},
      {R"({"lessons": [{"left": [{"at": [0, 0]}]}]})", "lessons[0]: \"lesson\" must be a lesson number"},
      {R"({"lessons": [{"lesson": 1e300, "left": [{"at": [0, 0]}]}]})", "lessons[0]: \"lesson\" must be a lesson number"},
      {R"({"lessons": [{"lesson": 2, "left": []}]})", "lesson 2: left must be a list of points"},
      {R"({"lessons": [{"lesson": 2, "middle": [{"at": [0, 0]}]}]})", "lesson 2: \"middle\" is not a route field"},
      {R"({"lessons": [{"lesson": 3, "right": [{"at": [0, 0]}, {"at": [1]}]}]})", "lesson 3: right: point 1: \"at\" must be [x, z]"},
      {R"({"lessons": [{"lesson": 3, "right": [{"speed": 10}]}]})", "lesson 3: right: point 0: \"at\" is missing"},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0], "speed": 0}]}]})", "point 0: \"speed\" must be above 0"},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0], "stop": -1}]}]})", "point 0: \"stop\" must be 0 or more"},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0], "wait": 1}]}]})", "point 0: \"wait\" is not a route point field"},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0], "until": "Light/Green"}]}]})", "point 0: \"until\" needs a \"stop\""},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0], "untilInactive": "Walk"}]}]})",
       "point 0: \"untilInactive\" needs a \"stop\""},
      {R"({"lessons": [{"lesson": 3, "left": [{"at": [0, 0]}]}, {"lesson": 3, "left": [{"at": [1, 1]}]}]})",
       "lesson 3: left is given twice"},
  };
  const std::string path = (std::filesystem::path(::testing::TempDir()) /
                            ("routes_" + std::to_string(::getpid()) + ".json")).string();
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // load opens the file. Opening it again drops the previous case's text.
    std::ofstream(path) << c.json;
    try {
      app::RouteBook::load(path);
      // Reached only when load threw nothing. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const engine::SceneFileError& e) {
      const std::string what = e.what();
      // With a start of 0, rfind can match only at the front, so this asks that the message begin
      // with the path.
      EXPECT_EQ(what.rfind(path, 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
