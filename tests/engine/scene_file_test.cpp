// Scene and template files: reading, building, references, errors, content folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "tests/TempDir.h"
#include "engine/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The "Sf" prefix keeps these apart from other suites' types in the shared registry.
struct SfSwitch : Component {
  // The three values record which bound method ran and with what argument, so a test can tell the
  // calls apart.
  int flips = 0;
  float level = 0;
  int count = 0;
  void flip() { ++flips; }
  void setLevel(float v) { level = v; }
  // Takes a whole number where setLevel takes a float, so that the range check on a binding's
  // argument is tested for both kinds.
  void setCount(int v) { count = v; }
};

// Holds one field of each kind that the scene files are tested with: numbers, flag, text, vector,
// colours, rotation, lists, references and bindings. The initial values matter too, because a
// field absent from the file must keep them.
struct SfLamp : Component {
  float speed = 0;
  int count = 0;
  bool on = false;
  std::string label;
  Vec3 offset{0, 0, 0};
  Color tint;
  Color glow;
  // The real part comes first, so this is the identity rotation.
  Quat tilt{1, 0, 0, 0};
  std::vector<int> steps;
  Handle<GameObject> target;
  // A reference to a component and not to an object: the file gives an object's id and the loader
  // has to find the SfSwitch on it.
  Handle<SfSwitch> toggle;
  std::vector<Handle<GameObject>> targets;
  MethodBinding onClick;
  MethodBinding onLevel;

  // What the references held when the creation callback ran.
  bool awoke = false, sawTarget = false, sawToggle = false;
  // Only records what it sees, because a failed check belongs in the test. Reading the handles
  // here and not after the load is what shows whether references were set before callbacks ran.
  void awake() override {
    awoke = true;
    sawTarget = static_cast<bool>(target);
    sawToggle = static_cast<bool>(toggle);
  }
};

// Has to run on each new engine's registry before a file naming these types is parsed, since
// parsing already rejects unknown types and fields.
void registerTypes(Registry& r) {
  {
    // The strings are the names that the files use for the type and in a binding's "method";
    // renaming one breaks the JSON in the tests below.
    r.add<SfSwitch>("SfSwitch").method("flip", &SfSwitch::flip).method("setLevel", &SfSwitch::setLevel)
        .method("setCount", &SfSwitch::setCount);
    r.add<SfLamp>("SfLamp")
        .field("speed", &SfLamp::speed)
        .field("count", &SfLamp::count)
        .field("on", &SfLamp::on)
        .field("label", &SfLamp::label)
        .field("offset", &SfLamp::offset)
        .field("tint", &SfLamp::tint)
        .field("glow", &SfLamp::glow)
        .field("tilt", &SfLamp::tilt)
        .field("steps", &SfLamp::steps)
        .field("target", &SfLamp::target)
        .field("toggle", &SfLamp::toggle)
        .field("targets", &SfLamp::targets)
        .field("onClick", &SfLamp::onClick)
        .field("onLevel", &SfLamp::onLevel);
  }
}


// Built from the source folder that the build passes in, so the tests don't depend on the
// directory they are run from.
std::string fixture(const std::string& name) { return std::string(DS_SOURCE_DIR) + "/tests/fixtures/scenes/" + name; }

void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A quaternion and its negative describe the same rotation, so the absolute value of the dot
// product is compared with 1 and not the components.
void expectSameRotation(const Quat& a, const Quat& b) { EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f); }

// Each test gets a fresh engine with the test types registered and a temporary folder for its
// files. Most tests write JSON with dir.write, which returns the path, and hand that to load or to
// one of the register functions.
class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest() { registerTypes(engine.registry()); }

  // Registers and loads a scene file as build index 0.
  void load(const std::string& path) {
    // Faults in the file's form throw here, while faults such as a dangling reference show only
    // when loadSceneNow builds the objects. Callers of load see both as SceneFileError.
    registerSceneFile(engine, 0, path);
    engine.loadSceneNow(0);
  }

  Engine engine;
  TempDir dir{"scene_file"};
};

// The four empty classes only give the tests separate suite names, so that each group can be run
// by filter.
class SceneFileLoad : public SceneFileTest {};
class SceneFileErrors : public SceneFileTest {};
class SceneFileTemplates : public SceneFileTest {};
class SceneFileContent : public SceneFileTest {};

}  // namespace

// ---------------------------------------------------------------------------

TEST_F(SceneFileLoad, FixtureSceneRoundTrips) {
  const SceneFile file = SceneFile::parse(fixture("garage.json"));
  EXPECT_EQ(file.name(), "garage");
  GameObject* returned = nullptr;
  // Captures two locals by reference, which holds because loadSceneNow runs the builder at once,
  // while both are still in scope. Don't load this scene after the test body.
  engine.registerScene({0, file.name(), [&](Engine& e) { returned = file.build(e); }});
  engine.loadSceneNow(0);

  // Hierarchy, in file order; the ids (7, 3, 12, 5) are labels, not positions.
  ASSERT_EQ(engine.objects().size(), 4u);
  GameObject* garage = engine.findByPath("Garage");
  GameObject* panel = engine.findByPath("Garage/Panel");
  GameObject* bulb = engine.findByPath("Garage/Bulb");
  GameObject* sky = engine.findByPath("Sky");
  // Every later check dereferences these four, so a missing one ends the test here.
  ASSERT_TRUE(garage && panel && bulb && sky);
  // The build hands back the first root, although the file has a second one.
  EXPECT_EQ(returned, garage);
  // Compares the whole list, so the order of the children is checked and not only their presence.
  EXPECT_EQ(garage->children(), (std::vector<GameObject*>{panel, bulb}));
  EXPECT_EQ(sky->parent(), nullptr);

  // Tags, layers (by name and by number), active flags, defaults.
  EXPECT_EQ(garage->tag(), "Respawn");
  EXPECT_EQ(garage->layer(), Engine::nameToLayer("Water"));
  EXPECT_EQ(panel->layer(), 5);
  EXPECT_EQ(bulb->tag(), "Untagged");
  EXPECT_EQ(bulb->layer(), 0);
  EXPECT_TRUE(garage->activeInHierarchy());
  EXPECT_FALSE(panel->activeSelf());
  // The panel's own flag is off while its parent's is on, so both readings must be false here; the
  // bulb below shows that a sibling isn't affected.
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_TRUE(bulb->activeInHierarchy());

  // Transforms are local: the bulb sits 1 up in a parent scaled 2 and turned 90 degrees.
  expectNear(garage->transform().localPosition(), {1, 2, 3});
  expectSameRotation(garage->transform().localRotation(), quatFromEuler({0, 90, 0}));
  expectNear(garage->transform().localScale(), {2, 2, 2});
  expectNear(bulb->transform().localPosition(), {0, 1, 0});
  expectSameRotation(bulb->transform().localRotation(), Quat(1, 0, 0, 0));
  expectNear(bulb->transform().localScale(), {1, 1, 1});
  // The bulb's (0, 1, 0) is scaled by 2 to (0, 2, 0), the turn about the y axis leaves it as it
  // is, and adding the parent's (1, 2, 3) gives (1, 4, 3).
  expectNear(bulb->transform().position(), {1, 4, 3});

  // Fields of every kind.
  SfLamp* lamp = garage->getComponent<SfLamp>();
  SfSwitch* sw = panel->getComponent<SfSwitch>();
  ASSERT_TRUE(lamp && sw);
  // The panel's switch is off as a component, which is separate from the object's active flag
  // checked above.
  EXPECT_FALSE(sw->enabled());
  EXPECT_TRUE(lamp->enabled());
  EXPECT_FLOAT_EQ(lamp->speed, 2.5f);
  EXPECT_EQ(lamp->count, 7);
  EXPECT_TRUE(lamp->on);
  EXPECT_EQ(lamp->label, "main");
  expectNear(lamp->offset, {0.5f, 1, -2});
  EXPECT_EQ(lamp->tint, (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(lamp->glow, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  expectSameRotation(lamp->tilt, quatFromEuler({90, 0, 0}));
  EXPECT_EQ(lamp->steps, (std::vector<int>{1, 2, 3}));

  // References to objects and components, by id within the file.
  EXPECT_EQ(lamp->target.get(), bulb);
  EXPECT_EQ(lamp->toggle.get(), sw);
  ASSERT_EQ(lamp->targets.size(), 3u);
  EXPECT_EQ(lamp->targets[0].get(), panel);
  EXPECT_EQ(lamp->targets[1].get(), bulb);
  // A reference that points at nothing keeps its place in the list, so the size stays 3 and the
  // indexes of the others don't shift.
  EXPECT_TRUE(lamp->targets[2].missing());
  SfLamp* skyLamp = sky->getComponent<SfLamp>();
  ASSERT_TRUE(skyLamp);
  EXPECT_EQ(skyLamp->toggle.get(), sw);  // {"ref": id} alone takes the first component of the field's type
  EXPECT_FLOAT_EQ(skyLamp->speed, 0);    // absent fields keep the type's defaults

  // Method bindings reach the bound component's method.
  lamp->onClick.call();
  // Called twice on purpose: the count of 2 shows that a binding can be used again.
  lamp->onClick.call();
  lamp->onLevel.call();
  EXPECT_EQ(sw->flips, 2);
  // onLevel.call() passes nothing, so the 4 can only have come from the argument stored in the
  // file.
  EXPECT_FLOAT_EQ(sw->level, 4);
}

// "GameObject" stands in the place of a component type here, and the binding then acts on the
// object itself. Both bindings share one target and differ only in the stored argument.
TEST_F(SceneFileLoad, BindingsCanSwitchAnObjectOnAndOff) {
  load(dir.write("switch.json", R"({"objects": [
      {"id": 1, "name": "Panel", "active": false},
      {"id": 2, "name": "Open", "components": [
        {"type": "SfLamp", "onClick": {"target": 1, "component": "GameObject", "method": "SetActive", "arg": true},
                           "onLevel": {"target": 1, "component": "GameObject", "method": "SetActive", "arg": false}}]}]})"));
  GameObject* panel = engine.findByPath("Panel");
  SfLamp* lamp = engine.findByPath("Open")->getComponent<SfLamp>();
  ASSERT_TRUE(panel && lamp);
  lamp->onClick.call();
  EXPECT_TRUE(panel->activeSelf());
  lamp->onLevel.call();
  EXPECT_FALSE(panel->activeSelf());
  engine.destroy(panel);
  // The destroyed object is gone once a frame has run; the frame has to come before the check.
  engine.frame(16667);
  // The binding holds a reference that knows when its target has gone, so a late call throws and
  // doesn't touch a dead object.
  EXPECT_THROW(lamp->onClick.call(), MissingReference);
}

// Nesting is not bounded by the file's own depth: each object names its parent,
// so one chain can run as deep as the file is long.
TEST_F(SceneFileLoad, AVeryDeepParentChainLoadsSwitchesAndUnloads) {
  // Deep enough that code recursing once per level, whether in building, switching or destroying,
  // would be likely to run out of stack.
  constexpr int kDepth = 100000;
  // Leaves the list open: the loop appends one object at a time with its comma in front, and the
  // closing brackets come after it. Object 2 gets parent 1, object 3 parent 2, and so on.
  std::string text = R"({"objects": [{"id": 1, "name": "N", "components": [{"type": "SfSwitch"}]})";
  for (int id = 2; id <= kDepth; ++id)
    text += ",\n{\"id\": " + std::to_string(id) + ", \"parent\": " + std::to_string(id - 1) +
            ", \"name\": \"N\", \"components\": [{\"type\": \"SfSwitch\"}]}";
  text += "]}";
  load(dir.write("deep.json", text));
  // Every object is named N, but a path with a single part names a root, so this finds the top of
  // the chain.
  GameObject* root = engine.findByPath("N");
  ASSERT_TRUE(root);
  // Walks down in a loop for the same reason that the engine must: the chain is too deep to
  // recurse.
  GameObject* leaf = root;
  while (!leaf->children().empty()) leaf = leaf->children().front();
  EXPECT_TRUE(leaf->activeInHierarchy());
  // One call at the top has to change the state of a leaf 99999 levels below.
  root->setActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_FALSE(leaf->getComponent<SfSwitch>()->isActiveAndEnabled());
  root->setActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->getComponent<SfSwitch>()->isActiveAndEnabled());
  // Destroying the root alone must take the whole chain with it by the end of the next frame.
  engine.destroy(root);
  engine.frame(16667);
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(SceneFileLoad, ReferencesAreSetBeforeCreationCallbacks) {
  // The lamp comes first and points at an object listed after it.
  load(dir.write("refs.json", R"({"objects": [
      {"id": 1, "name": "Lamp", "components": [
        {"type": "SfLamp", "target": {"ref": 2}, "toggle": {"ref": 2, "component": "SfSwitch"}}]},
      {"id": 2, "name": "Switch", "components": [{"type": "SfSwitch"}]}]})"));
  SfLamp* lamp = engine.findByPath("Lamp")->getComponent<SfLamp>();
  ASSERT_TRUE(lamp);
  // Checked on its own because the two flags below are also false when the callback never ran.
  EXPECT_TRUE(lamp->awoke);
  EXPECT_TRUE(lamp->sawTarget);
  EXPECT_TRUE(lamp->sawToggle);
}

TEST_F(SceneFileLoad, EachLoadBuildsFreshObjectsWithTheirOwnReferences) {
  load(dir.write("twice.json", R"({"objects": [
      {"id": 1, "name": "Lamp", "components": [{"type": "SfLamp", "target": {"ref": 2}}]},
      {"id": 2, "name": "Bulb"}]})"));
  // Kept as a handle and not as a pointer, because the second load destroys this object and only a
  // handle can report that.
  Handle<GameObject> firstBulb = engine.findByPath("Bulb");
  engine.loadSceneNow(0);
  GameObject* bulb = engine.findByPath("Bulb");
  EXPECT_TRUE(firstBulb.missing());
  ASSERT_TRUE(bulb);
  // The reference must lead to the new bulb. A loader that stored resolved objects in the parsed
  // file would still point at the first one.
  EXPECT_EQ(engine.findByPath("Lamp")->getComponent<SfLamp>()->target.get(), bulb);
  // Two and not four: the second load replaces the first scene's objects.
  EXPECT_EQ(engine.objects().size(), 2u);
}

// ---------------------------------------------------------------------------

namespace {

struct BadFile {
  // A label for the failure trace; nothing is compared with it.
  const char* what;
  const char* json;
  std::vector<std::string> mentions;  // besides the file's path
};

// Loads each case as a file of its own: each must fail with a message that
// starts with the file's path and names the place, leaving no object behind.
void expectEachFailsNamingItsPlace(Engine& engine, const TempDir& dir, const BadFile* cases, size_t count,
                                   const std::function<void(const std::string&)>& load) {
  for (size_t i = 0; i < count; ++i) {
    const BadFile& c = cases[i];
    SCOPED_TRACE(c.what);
    // Each case gets its own name, bad0.json, bad1.json and so on, so a message can't match the
    // path of another case.
    const std::string path = dir.write("bad" + std::to_string(i) + ".json", c.json);
    // Stays empty when nothing is thrown, so the check of the beginning below fails as well.
    std::string message;
    try {
      load(path);
      // Reached only when no error came. An exception of another type isn't caught here and fails
      // the test by itself.
      ADD_FAILURE() << "loaded without an error";
    } catch (const SceneFileError& e) {
      message = e.what();
    }
    // rfind with position 0 looks only at the start of the text, so this asks for a message that
    // begins with the path.
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    for (const std::string& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message << "\nlacks: " << m;
    // The engine is shared by all cases, and it must be empty after each one, even where some
    // objects had been built before the fault.
    EXPECT_TRUE(engine.objects().empty()) << "objects left behind";
  }
}

// The expected texts show how a place is named. An object goes by its index until it has a valid
// id, so a missing id gives objects[1] "B" while a missing name gives object 3. A component
// likewise goes by index, components[0], until its type is known, and then as component SfLamp. A
// misspelt key must be quoted back as written. The arguments of 1e300 fit neither a whole number
// nor a float, so converting them must fail and not wrap or become infinite.
const BadFile kBadFiles[] = {
    {"JSON syntax", "{\"objects\": [\n  {\"id\": 1, \"name\": \"A\"},\n  {\"id\": 2 \"name\": \"B\"}\n]}", {"line 3, column"}},
    {"top level not an object", "[1, 2]", {"expected a JSON object"}},
    {"no objects", R"({"name": "x"})", {"missing \"objects\""}},
    {"objects not an array", R"({"objects": {}})", {"\"objects\" must be an array"}},
    {"key given twice", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B", "components": [{"type": "SfLamp", "speed": 1, "speed": 2}]}]})",
     {"objects[1].components[0]: key \"speed\" appears twice"}},
    {"unknown top-level key", R"({"objetcs": []})", {"unknown key \"objetcs\""}},
    {"missing id", R"({"objects": [{"id": 1, "name": "A"}, {"name": "B"}]})", {"objects[1] \"B\"", "missing \"id\""}},
    {"id zero", R"({"objects": [{"id": 0, "name": "A"}]})", {"objects[0] \"A\"", "positive whole number"}},
    {"id not whole", R"({"objects": [{"id": 1.5, "name": "A"}]})", {"objects[0] \"A\"", "positive whole number"}},
    {"duplicate id", R"({"objects": [{"id": 4, "name": "A"}, {"id": 4, "name": "B"}]})",
     {"object 4 \"B\": duplicate id", "object 4 \"A\""}},
    {"missing name", R"({"objects": [{"id": 3}]})", {"object 3: missing \"name\""}},
    {"unknown parent", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "parent": 9, "name": "B"}]})",
     {"object 2 \"B\"", "parent 9 not found"}},
    {"parent listed later", R"({"objects": [{"id": 1, "parent": 2, "name": "A"}, {"id": 2, "name": "B"}]})",
     {"object 1 \"A\"", "parent 2 is not listed before"}},
    {"own parent", R"({"objects": [{"id": 1, "parent": 1, "name": "A"}]})", {"object 1 \"A\"", "parent 1 is not listed before"}},
    {"unknown object key", R"({"objects": [{"id": 1, "name": "A", "actve": false}]})", {"object 1 \"A\"", "unknown key \"actve\""}},
    {"unknown layer name", R"({"objects": [{"id": 1, "name": "A", "layer": "Nowhere"}]})",
     {"object 1 \"A\"", "\"layer\"", "unknown layer name \"Nowhere\""}},
    {"layer out of range", R"({"objects": [{"id": 1, "name": "A", "layer": 32}]})", {"object 1 \"A\"", "\"layer\"", "0..31"}},
    {"short position", R"({"objects": [{"id": 1, "name": "A", "position": [1, 2]}]})", {"object 1 \"A\"", "\"position\"", "3 numbers"}},
    {"rotation not angles", R"({"objects": [{"id": 1, "name": "A", "rotation": "up"}]})", {"object 1 \"A\"", "\"rotation\""}},
    {"active not a boolean", R"({"objects": [{"id": 1, "name": "A", "active": 1}]})", {"object 1 \"A\"", "\"active\"", "a boolean"}},
    {"component not an object", R"({"objects": [{"id": 1, "name": "A", "components": [3]}]})", {"object 1 \"A\": components[0]"}},
    {"component without type", R"({"objects": [{"id": 1, "name": "A", "components": [{"speed": 1}]}]})",
     {"object 1 \"A\": components[0]", "missing \"type\""}},
    {"unknown component type", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Nope"}]}]})",
     {"object 1 \"A\"", "unknown component type \"Nope\""}},
    {"unknown field", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfLamp", "sped": 1}]}]})",
     {"object 1 \"A\": component SfLamp", "unknown field \"sped\""}},
    {"enabled not a boolean", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfLamp", "enabled": "yes"}]}]})",
     {"object 1 \"A\": component SfLamp", "\"enabled\""}},
    // The rest show when the file is built; objects built before the fault must go again.
    {"wrong value type", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfLamp", "speed": "fast"}]}]})",
     {"object 1 \"A\": component SfLamp: field \"speed\": expected a number, found a string"}},
    {"bad array item", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfLamp", "steps": [1, "x"]}]}]})",
     {"object 1 \"A\": component SfLamp: field \"steps\": item 1"}},
    {"dangling object reference", R"({"objects": [{"id": 1, "name": "A"},
       {"id": 2, "parent": 1, "name": "B", "components": [{"type": "SfSwitch"}, {"type": "SfLamp", "target": {"ref": 99}}]},
       {"id": 3, "name": "C"}]})",
     {"object 2 \"B\": component SfLamp: field \"target\": object 99 not found"}},
    {"referenced object lacks the component", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfLamp", "toggle": {"ref": 1}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"toggle\"", "has no component SfSwitch"}},
    {"binding to a missing object", R"({"objects": [{"id": 1, "name": "A", "components": [
       {"type": "SfLamp", "onClick": {"target": 99, "component": "SfSwitch", "method": "flip"}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"onClick\": object 99 not found"}},
    {"object binding to another method", R"({"objects": [{"id": 1, "name": "A", "components": [
       {"type": "SfLamp", "onClick": {"target": 1, "component": "GameObject", "method": "Destroy"}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"onClick\": a GameObject binding can only call SetActive"}},
    {"whole-number argument out of range", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfSwitch"},
       {"type": "SfLamp", "onClick": {"target": 1, "component": "SfSwitch", "method": "setCount", "arg": 1e300}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"onClick\"", "\"arg\"", "out of range"}},
    {"number argument out of range", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "SfSwitch"},
       {"type": "SfLamp", "onClick": {"target": 1, "component": "SfSwitch", "method": "setLevel", "arg": -1e300}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"onClick\"", "\"arg\"", "out of range"}},
    {"object switch without its argument", R"({"objects": [{"id": 1, "name": "A", "components": [
       {"type": "SfLamp", "onClick": {"target": 1, "component": "GameObject", "method": "SetActive"}}]}]})",
     {"object 1 \"A\": component SfLamp: field \"onClick\": method SetActive needs an \"arg\""}},
};

}  // namespace

TEST_F(SceneFileErrors, EachFaultNamesTheFileObjectAndField) {
  // load both registers and builds, so one table can hold the faults of either stage.
  expectEachFailsNamingItsPlace(engine, dir, kBadFiles, std::size(kBadFiles), [this](const std::string& path) { load(path); });
}

TEST_F(SceneFileErrors, UnreadableFileNamesThePath) {
  const std::string missing = dir.path("missing.json");
  const std::string folder = dir.path("folder.json");
  // A folder with the name of a JSON file: the path exists, so a check for existence alone
  // wouldn't catch it.
  fs::create_directories(folder);
  for (const std::string& path : {missing, folder}) {
    SCOPED_TRACE(path);
    try {
      SceneFile::parse(path);
      ADD_FAILURE() << "parsed";
    } catch (const SceneFileError& e) {
      // Only the beginning is compared, as the rest of the text may differ between a missing file
      // and a folder.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot ", 0), 0u) << e.what();
    }
  }
}

TEST_F(SceneFileErrors, FailedLoadKeepsThePreviousScene) {
  registerSceneFile(engine, 0, dir.write("a.json", R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "SfLamp", "target": {"ref": 2}}]},
      {"id": 2, "parent": 1, "name": "A2"}]})"));
  // Parses fine; the dangling reference shows when the scene is built.
  const std::string bad = dir.write("b.json", R"({"objects": [
      {"id": 1, "name": "B"},
      {"id": 2, "name": "B2", "components": [{"type": "SfLamp", "target": {"ref": 42}}]}]})");
  // Doesn't throw, because references are resolved when a scene is built and not when its file is
  // read.
  registerSceneFile(engine, 1, bad);
  engine.loadSceneNow(0);
  // Handles, so that the checks below can tell whether these very objects lived on or were built
  // again.
  Handle<GameObject> a = engine.findByPath("A");
  Handle<GameObject> a2 = engine.findByPath("A/A2");

  // Only asks for the load, which happens in the next frame. There is no caller to throw to by
  // then, so the error goes to the log, where the last check looks for it.
  engine.loadScene(1);
  engine.frame();

  EXPECT_TRUE(a);
  EXPECT_TRUE(a2);
  // The old scene's references must still work as well, not only its objects.
  EXPECT_EQ(a->getComponent<SfLamp>()->target.get(), a2.get());
  EXPECT_EQ(engine.objects().size(), 2u);
  // Object B comes before the fault in the file and so may have been built already; it must be
  // gone again.
  EXPECT_EQ(engine.findByPath("B"), nullptr);
  // The index must not move to the scene that failed.
  EXPECT_EQ(engine.activeSceneBuildIndex(), 0);
  EXPECT_TRUE(engine.log().contains(bad + ": object 2 \"B2\": component SfLamp: field \"target\": object 42 not found"));
}

// ---------------------------------------------------------------------------

TEST_F(SceneFileTemplates, InstancesAreIndependentTrees) {
  registerTemplateFile(engine, "Cone", dir.write("cone.json", R"({"objects": [
      {"id": 5, "name": "Cone", "components": [{"type": "SfLamp", "target": {"ref": 6}, "toggle": {"ref": 6}}]},
      {"id": 6, "parent": 5, "name": "Tip", "position": [0, 1, 0], "components": [{"type": "SfSwitch"}]}]})"));
  // Registering only makes the template known; objects come from instantiate.
  ASSERT_TRUE(engine.hasTemplate("Cone"));

  GameObject* a = engine.instantiate("Cone", {1, 0, 0}, Quat(1, 0, 0, 0));
  // The second instance is turned as well as moved, so its child shows whether the given rotation
  // is applied to the root.
  GameObject* b = engine.instantiate("Cone", {5, 0, 0}, quatFromEuler({0, 0, 90}));
  ASSERT_TRUE(a && b);
  ASSERT_NE(a, b);
  ASSERT_EQ(a->childCount(), 1u);
  ASSERT_EQ(b->childCount(), 1u);
  GameObject* tipA = a->child(0);
  GameObject* tipB = b->child(0);
  ASSERT_NE(tipA, tipB);
  expectNear(tipA->transform().position(), {1, 1, 0});
  // A quarter turn about z takes the tip's (0, 1, 0) to (-1, 0, 0), and adding the root's (5, 0,
  // 0) gives (4, 0, 0).
  expectNear(tipB->transform().position(), {4, 0, 0});

  SfLamp* lampA = a->getComponent<SfLamp>();
  SfLamp* lampB = b->getComponent<SfLamp>();
  EXPECT_EQ(lampA->target.get(), tipA);
  // Both instances come from the same ids, 5 and 6, so these checks show that an id is looked up
  // within its own instance.
  EXPECT_EQ(lampB->target.get(), tipB);
  EXPECT_EQ(lampA->toggle.get(), tipA->getComponent<SfSwitch>());
  EXPECT_EQ(lampB->toggle.get(), tipB->getComponent<SfSwitch>());
  // The rule for scenes holds for templates too: references are in place before awake runs.
  EXPECT_TRUE(lampA->sawTarget && lampA->sawToggle);
  EXPECT_TRUE(lampB->sawTarget && lampB->sawToggle);

  engine.destroy(a);
  engine.frame();
  // Four objects less the first cone and its tip. The second instance has to stay whole, its
  // reference included.
  EXPECT_EQ(engine.objects().size(), 2u);
  EXPECT_EQ(lampB->target.get(), tipB);
}

// instantiate returns a single object and places it, so a template with no root or with two has no
// meaning. The rule is enforced at registration, before anyone asks for an instance.
TEST_F(SceneFileTemplates, FileNeedsExactlyOneRoot) {
  const struct {
    const char* what;
    const char* json;
  } cases[] = {
      {"no objects", R"({"objects": []})"},
      {"two roots", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases write to the same file, each replacing the last.
    const std::string path = dir.write("t.json", c.json);
    try {
      registerTemplateFile(engine, "T", path);
      ADD_FAILURE() << "registered";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ": a template holds exactly one root object", 0), 0u) << e.what();
    }
    // A refused file must not leave its name registered.
    EXPECT_FALSE(engine.hasTemplate("T"));
  }
}

TEST_F(SceneFileTemplates, FailedInstantiateLeavesNothingBehind) {
  const std::string path = dir.write("broken.json", R"({"objects": [
      {"id": 1, "name": "Root"},
      {"id": 2, "parent": 1, "name": "Child", "components": [{"type": "SfLamp", "target": {"ref": 3}}]}]})");
  // Succeeds although object 3 doesn't exist: a dangling reference in a template shows when an
  // instance is built, just as in a scene.
  registerTemplateFile(engine, "Broken", path);
  try {
    engine.instantiate("Broken", {0, 0, 0}, Quat(1, 0, 0, 0));
    ADD_FAILURE() << "instantiated";
  } catch (const SceneFileError& e) {
    // The text names the template's file and the id inside it, since there is no scene here to
    // name.
    EXPECT_NE(std::string(e.what()).find(path + ": object 2 \"Child\": component SfLamp: field \"target\""), std::string::npos)
        << e.what();
  }
  // Root was fine and may have been built before Child failed, so it must be taken away again.
  EXPECT_TRUE(engine.objects().empty());
}

// ---------------------------------------------------------------------------

namespace {

// A valid template that the tests of failing folders also include, so that they can check that a
// good file isn't registered beside a bad one.
const char* kCone = R"({"objects": [{"id": 1, "name": "Cone", "components": [{"type": "SfSwitch"}]}]})";

// A content folder with two scenes, one in a subfolder, a template, a file
// that is not a template, and scene files outside the scenes folder.
void writeContent(const TempDir& dir, const std::string& scenesJson) {
  // The list is the only part that differs between callers. Calling this again in the same folder
  // overwrites the files, which the loop over bad lists relies on.
  dir.write("content/scenes/scenes.json", scenesJson);
  dir.write("content/scenes/scene0.json", R"({"objects": [{"id": 1, "name": "Splash"}]})");
  dir.write("content/scenes/levels/drive.json", R"({"name": "drive", "objects": [{"id": 1, "name": "Road"}]})");
  dir.write("content/templates/Cone.json", kCone);
  dir.write("content/templates/notes.txt", "not a template");
  // This file and the next really exist where the climbing paths lead, so a list that names them
  // must be refused for its path and not because nothing was found.
  dir.write("content/outside.json", R"({"objects": [{"id": 1, "name": "Outside"}]})");
  dir.write("outside.json", R"({"objects": [{"id": 1, "name": "Outside"}]})");
}

}  // namespace

TEST_F(SceneFileContent, RegistersListedScenesAndTemplates) {
  // The indexes 0 and 3 leave a gap, and one file is in a subfolder; both are allowed.
  writeContent(dir, R"({"scenes": [
      {"index": 0, "name": "loading", "file": "scene0.json"},
      {"index": 3, "name": "drive", "file": "levels/drive.json"}]})");
  registerContent(engine, dir.path("content"));

  // Counts the listed scenes, so the gap between 0 and 3 adds nothing.
  EXPECT_EQ(engine.sceneCount(), 2);
  engine.loadSceneNow(3);
  EXPECT_EQ(engine.activeSceneName(), "drive");
  EXPECT_TRUE(engine.findByPath("Road"));
  engine.loadSceneNow(0);
  // scene0.json has no name of its own, so this name comes from the list.
  EXPECT_EQ(engine.activeSceneName(), "loading");
  EXPECT_TRUE(engine.findByPath("Splash"));
  EXPECT_EQ(engine.findByPath("Road"), nullptr);

  EXPECT_TRUE(engine.hasTemplate("Cone"));
  // The folder also holds notes.txt, which must be passed over without an error.
  EXPECT_FALSE(engine.hasTemplate("notes"));
  GameObject* cone = engine.instantiate("Cone", {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(cone);
  EXPECT_TRUE(cone->getComponent<SfSwitch>());
}

TEST_F(SceneFileContent, BadListRegistersNothing) {
  // The first three paths leave the scenes folder. "levels/../../../outside.json" does so only
  // after entering a real subfolder, so a check of how the path begins wouldn't be enough.
  const struct {
    const char* what;
    const char* json;
    const char* mention;
  } cases[] = {
      {"parent folder", R"({"scenes": [{"index": 0, "name": "a", "file": "../outside.json"}]})", "\"../outside.json\""},
      {"climbs out of a subfolder", R"({"scenes": [{"index": 0, "name": "a", "file": "levels/../../../outside.json"}]})",
       "\"levels/../../../outside.json\""},
      {"absolute path", R"({"scenes": [{"index": 0, "name": "a", "file": "/outside.json"}]})", "\"/outside.json\""},
      {"no scenes", R"({"levels": []})", "\"scenes\""},
      {"no file", R"({"scenes": [{"index": 0, "name": "a"}]})", "scenes[0]: \"file\""},
      {"index twice", R"({"scenes": [{"index": 0, "name": "a", "file": "scene0.json"},
                                      {"index": 0, "name": "b", "file": "scene0.json"}]})",
       "scenes[1]: build index 0 is listed twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeContent(dir, c.json);
    const std::string list = dir.path("content/scenes/scenes.json");
    try {
      registerContent(engine, dir.path("content"));
      ADD_FAILURE() << "registered";
    } catch (const SceneFileError& e) {
      const std::string message = e.what();
      // The error belongs to the list and not to the scene file it names, so the list's path comes
      // first.
      EXPECT_EQ(message.rfind(list + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.mention), std::string::npos) << message;
    }
    // In the last case the first entry is valid and still must not be registered: the list is
    // taken whole or not at all, and the templates with it.
    EXPECT_EQ(engine.sceneCount(), 0);
    EXPECT_FALSE(engine.hasTemplate("Cone"));
  }
}

TEST_F(SceneFileContent, BadTemplateRegistersNothing) {
  writeContent(dir, R"({"scenes": [{"index": 0, "name": "loading", "file": "scene0.json"}]})");
  // Added beside the valid Cone. The unknown layer name is found while the file is read, before
  // any instance is asked for.
  const std::string bad = dir.write("content/templates/Barrier.json", R"({"objects": [{"id": 1, "name": "Barrier", "layer": "Nowhere"}]})");
  try {
    registerContent(engine, dir.path("content"));
    ADD_FAILURE() << "registered";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(bad + ": object 1 \"Barrier\"", 0), 0u) << e.what();
  }
  // One bad template also holds back the scenes, although their list is in order.
  EXPECT_EQ(engine.sceneCount(), 0);
  EXPECT_FALSE(engine.hasTemplate("Cone"));
}

// ---------------------------------------------------------------------------
// Instances of templates placed in a scene, with overrides.

namespace {

// A car: a root with a lamp aimed at its own light, two wheels and a light.
const char* kCarTemplate = R"({"objects": [
    {"id": 1, "name": "Car", "tag": "Vehicle", "position": [9, 9, 9],
     "components": [{"type": "SfLamp", "speed": 1, "label": "stock", "target": {"ref": 4}, "toggle": {"ref": 2}}]},
    {"id": 2, "parent": 1, "name": "Wheels", "components": [{"type": "SfSwitch"}]},
    {"id": 3, "parent": 2, "name": "FrontLeft", "position": [-1, 0, 1]},
    {"id": 5, "parent": 2, "name": "FrontRight", "position": [1, 0, 1]},
    {"id": 4, "parent": 1, "name": "Light", "components": [{"type": "SfLamp", "count": 2}, {"type": "SfLamp", "count": 3}]}]})";

// Adds templates that are looked up by name in a map and not in a folder, so a test controls
// exactly which ones a scene can place. The scene goes through registerSceneFile together with the
// lookup and is then loaded as in the base class.
class SceneFileInstances : public SceneFileTest {
 protected:
  // The base fixture is already built at this point, so its folder exists and the test types are
  // registered, both of which parse needs.
  SceneFileInstances() { templates["Car"] = std::make_shared<SceneFile>(SceneFile::parse(dir.write("car.json", kCarTemplate))); }

  // Returns null for an unknown name, which the loader reports as an unknown template. The
  // function reads the map when it is asked, so a test may add templates later, but it holds this
  // and must not be used after the fixture is gone.
  TemplateLookup lookup() {
    return [this](const std::string& name) -> const SceneFile* {
      auto it = templates.find(name);
      return it == templates.end() ? nullptr : it->second.get();
    };
  }
  void loadWithTemplates(const std::string& path) {
    registerSceneFile(engine, 0, path, lookup());
    engine.loadSceneNow(0);
  }

  // Owns the parsed templates. The lookup hands out plain pointers to them, so an entry has to
  // stay while scenes that use it can still be built.
  std::map<std::string, std::shared_ptr<SceneFile>> templates;
};

}  // namespace

TEST_F(SceneFileInstances, PlaceTheTemplatesObjectsWithTheirOverrides) {
  loadWithTemplates(dir.write("street.json", R"({"objects": [
      {"id": 1, "name": "Cars"},
      {"id": 2, "name": "Sign"},
      {"id": 40, "parent": 1, "template": "Car", "name": "Car07", "position": [3, 0, 12], "active": false,
       "components": [{"type": "SfLamp", "speed": 60, "targets": [{"ref": 2}, {"ref": 41}]}],
       "addComponents": [{"type": "SfSwitch", "enabled": false}],
       "objects": {
         "Wheels/FrontLeft": {"id": 41, "position": [-2, 0, 1], "addComponents": [{"type": "SfSwitch"}]},
         "Light": {"tag": "Lights", "components": [{"type": "SfLamp"}, {"type": "SfLamp", "count": 30, "target": {"ref": 2}}]}}},
      {"id": 50, "parent": 1, "template": "Car"},
      {"id": 60, "parent": 41, "name": "Sticker"},
      {"id": 3, "name": "Driver", "components": [{"type": "SfLamp", "target": {"ref": 40}, "toggle": {"ref": 41},
        "onClick": {"target": 41, "component": "SfSwitch", "method": "flip"}}]}]})"));

  GameObject* car7 = engine.findByPath("Cars/Car07");
  GameObject* plain = engine.findByPath("Cars/Car");
  GameObject* sign = engine.findByPath("Sign");
  ASSERT_TRUE(car7 && plain && sign);
  // Two cars of five objects each, and the scene's own Cars, Sign, Sticker and Driver.
  EXPECT_EQ(engine.objects().size(), 2u * 5 + 4);

  // The root: overridden keys win, the others are the template's.
  EXPECT_FALSE(car7->activeSelf());
  EXPECT_EQ(car7->tag(), "Vehicle");
  expectNear(car7->transform().localPosition(), {3, 0, 12});
  // The second instance overrides nothing, so it shows that the first one's overrides didn't
  // change the shared template.
  expectNear(plain->transform().localPosition(), {9, 9, 9});
  SfLamp* lamp7 = car7->getComponent<SfLamp>();
  ASSERT_TRUE(lamp7);
  EXPECT_FLOAT_EQ(lamp7->speed, 60);
  // The override lists SfLamp with a new speed but no label, so the two are merged field by field
  // and the label stays.
  EXPECT_EQ(lamp7->label, "stock");
  // The template's root has no switch; this one comes from addComponents, which adds a component
  // where components only changes one.
  ASSERT_EQ(car7->getComponents<SfSwitch>().size(), 1u);
  EXPECT_FALSE(car7->getComponent<SfSwitch>()->enabled());
  EXPECT_EQ(plain->getComponent<SfSwitch>(), nullptr);
  EXPECT_FLOAT_EQ(plain->getComponent<SfLamp>()->speed, 1);

  // Inside: by path; the n-th override of a type is the n-th component of it.
  GameObject* wheel7 = engine.findByPath("Cars/Car07/Wheels/FrontLeft");
  GameObject* light7 = engine.findByPath("Cars/Car07/Light");
  ASSERT_TRUE(wheel7 && light7);
  expectNear(wheel7->transform().localPosition(), {-2, 0, 1});
  expectNear(engine.findByPath("Cars/Car/Wheels/FrontLeft")->transform().localPosition(), {-1, 0, 1});
  EXPECT_TRUE(wheel7->getComponent<SfSwitch>());
  EXPECT_EQ(light7->tag(), "Lights");
  const std::vector<SfLamp*> lights = light7->getComponents<SfLamp>();
  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0]->count, 2);
  // Light has two lamps. The first override entry is empty and only takes the first lamp's turn,
  // so the second entry reaches the second lamp and the first keeps its 2.
  EXPECT_EQ(lights[1]->count, 30);
  EXPECT_EQ(lights[1]->target.get(), sign) << "an override's references name the scene's ids";

  // The template's own references stay inside each instance.
  EXPECT_EQ(lamp7->target.get(), light7);
  // The template's id 2 is Wheels while the scene's id 2 is Sign. This reference was written in
  // the template, so it must lead to Wheels.
  EXPECT_EQ(lamp7->toggle.get(), engine.findByPath("Cars/Car07/Wheels")->getComponent<SfSwitch>());
  EXPECT_EQ(plain->getComponent<SfLamp>()->target.get(), engine.findByPath("Cars/Car/Light"));
  ASSERT_EQ(lamp7->targets.size(), 2u);
  EXPECT_EQ(lamp7->targets[0].get(), sign);
  // Id 41 isn't in the template; the override for Wheels/FrontLeft gave it to that wheel so that
  // the scene could refer to it.
  EXPECT_EQ(lamp7->targets[1].get(), wheel7);

  // The rest of the scene reaches the instance by its id and inside it by the ids its overrides give.
  EXPECT_EQ(engine.findByPath("Cars/Car07/Wheels/FrontLeft/Sticker")->parent(), wheel7);
  SfLamp* driver = engine.findByPath("Driver")->getComponent<SfLamp>();
  EXPECT_EQ(driver->target.get(), car7);
  // FrontLeft has no switch in the template, so the reference must be resolved after the added
  // components are in place.
  EXPECT_EQ(driver->toggle.get(), wheel7->getComponent<SfSwitch>());
  driver->onClick.call();
  // The binding goes by the same inner id, so targets of bindings follow the rules of references.
  EXPECT_EQ(wheel7->getComponent<SfSwitch>()->flips, 1);
}

TEST_F(SceneFileInstances, BadInstancesNameTheFileTheObjectAndTheField) {
  // Parses without an error although object 7 doesn't exist, so the fault appears only once a
  // scene places the template.
  templates["Broken"] = std::make_shared<SceneFile>(SceneFile::parse(dir.write("broken.json", R"({"objects": [
      {"id": 1, "name": "Broken", "components": [{"type": "SfLamp", "target": {"ref": 7}}]}]})")));
  const std::string brokenPath = dir.path("broken.json");
  // Places inside an instance are named by the scene's object and then the path, as in object 40:
  // inside "Light". Id 4 is Light in the template, but an override speaks in the scene's ids, so a
  // reference to 4 there isn't found. When the faulty value is the template's own, the message
  // names the scene's object first and then the template's file, because the author needs both.
  const BadFile cases[] = {
      {"unknown template", R"({"objects": [{"id": 40, "template": "Bus"}]})", {"object 40: unknown template \"Bus\""}},
      {"template not a name", R"({"objects": [{"id": 40, "template": 7}]})", {"object 40: \"template\" must be a template name"}},
      {"unknown path", R"({"objects": [{"id": 40, "template": "Car", "name": "Car07", "objects": {"Wheels/RearLeft": {}}}]})",
       {"object 40 \"Car07\": template \"Car\" has no object \"Wheels/RearLeft\""}},
      {"unknown key", R"({"objects": [{"id": 40, "template": "Car", "colour": "red"}]})", {"object 40", "unknown key \"colour\""}},
      {"unknown key inside", R"({"objects": [{"id": 40, "template": "Car", "objects": {"Light": {"parent": 1}}}]})",
       {"object 40: inside \"Light\": unknown key \"parent\""}},
      {"unknown field", R"({"objects": [{"id": 40, "template": "Car", "name": "Car07", "objects": {"Light": {"components": [{"type": "SfLamp", "sped": 1}]}}}]})",
       {"object 40 \"Car07\": inside \"Light\": component SfLamp: unknown field \"sped\""}},
      {"component not on the object", R"({"objects": [{"id": 40, "template": "Car", "objects": {"Wheels": {"components": [{"type": "SfLamp", "speed": 1}]}}}]})",
       {"object 40: inside \"Wheels\": component SfLamp: the template's object has no component of this type"}},
      {"more overrides than components", R"({"objects": [{"id": 40, "template": "Car", "components": [{"type": "SfLamp"}, {"type": "SfLamp"}]}]})",
       {"object 40: component SfLamp: the template's object has only 1 of this type"}},
      {"inner id taken", R"({"objects": [{"id": 3, "name": "A"}, {"id": 40, "template": "Car", "objects": {"Light": {"id": 3}}}]})",
       {"object 40: inside \"Light\": duplicate id, also used by object 3 \"A\""}},
      {"parent inside listed later", R"({"objects": [{"id": 1, "parent": 41, "name": "A"}, {"id": 40, "template": "Car", "objects": {"Light": {"id": 41}}}]})",
       {"object 1 \"A\"", "parent 41 is not listed before"}},
      // Shown when the file is built.
      {"override value of the wrong type", R"({"objects": [{"id": 40, "template": "Car", "name": "Car07", "objects": {"Light": {"components": [{"type": "SfLamp", "count": "many"}]}}}]})",
       {"object 40 \"Car07\": inside \"Light\": component SfLamp: field \"count\": expected a number"}},
      {"override reference outside the scene", R"({"objects": [{"id": 40, "template": "Car", "name": "Car07", "components": [{"type": "SfLamp", "target": {"ref": 4}}]}]})",
       {"object 40 \"Car07\": component SfLamp: field \"target\": object 4 not found"}},
      {"template value", R"({"objects": [{"id": 40, "template": "Broken", "name": "B"}]})",
       {"object 40 \"B\": component SfLamp: field \"target\" (as " + brokenPath + " sets it): object 7 not found"}},
  };
  // Uses the fixture's own loader, so the scenes can find Car and Broken.
  expectEachFailsNamingItsPlace(engine, dir, cases, std::size(cases), [this](const std::string& path) { loadWithTemplates(path); });
}

TEST_F(SceneFileInstances, ContentTemplatesPlaceEachOtherButNotThemselves) {
  writeContent(dir, R"({"scenes": [{"index": 0, "name": "street", "file": "street.json"}]})");
  dir.write("content/templates/Wheel.json", R"({"objects": [{"id": 1, "name": "Wheel", "components": [{"type": "SfSwitch"}]}]})");
  // Places Wheel twice, from another file in the same folder. The lamp's reference to id 2 names
  // an instance, and the switch is found on that instance's root.
  dir.write("content/templates/Axle.json", R"({"objects": [
      {"id": 1, "name": "Axle", "components": [{"type": "SfLamp", "toggle": {"ref": 2}}]},
      {"id": 2, "parent": 1, "template": "Wheel", "name": "Left", "position": [-1, 0, 0]},
      {"id": 3, "parent": 1, "template": "Wheel", "name": "Right", "position": [1, 0, 0]}]})");
  // Reaches the right wheel through two levels: the override's path goes into Axle to an object
  // that is itself an instance of Wheel, and gives it the scene id 7.
  dir.write("content/scenes/street.json", R"({"objects": [
      {"id": 1, "template": "Axle", "objects": {"Right": {"id": 7, "active": false}}},
      {"id": 2, "name": "Mechanic", "components": [{"type": "SfLamp", "toggle": {"ref": 7}}]}]})");
  registerContent(engine, dir.path("content"));
  engine.loadSceneNow(0);
  GameObject* left = engine.findByPath("Axle/Left");
  GameObject* right = engine.findByPath("Axle/Right");
  ASSERT_TRUE(left && right);
  EXPECT_FALSE(right->activeSelf());
  EXPECT_EQ(engine.findByPath("Axle")->getComponent<SfLamp>()->toggle.get(), left->getComponent<SfSwitch>());
  // The wheel is inactive, and a reference must reach its component all the same.
  EXPECT_EQ(engine.findByPath("Mechanic")->getComponent<SfLamp>()->toggle.get(), right->getComponent<SfSwitch>());
  // The same template also works on its own, outside a scene, with its inner instances built.
  GameObject* axle = engine.instantiate("Axle", {0, 0, 5}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(axle);
  EXPECT_EQ(axle->childCount(), 2u);
}

TEST_F(SceneFileInstances, ATemplateCannotPlaceItself) {
  writeContent(dir, R"({"scenes": [{"index": 0, "name": "loading", "file": "scene0.json"}]})");
  dir.write("content/templates/Axle.json", R"({"objects": [{"id": 1, "name": "Axle"}, {"id": 2, "parent": 1, "template": "Wheel"}]})");
  // Closes the circle: Axle places Wheel and Wheel places Axle, so without a check reading them
  // would never end.
  const std::string wheel = dir.write("content/templates/Wheel.json", R"({"objects": [{"id": 1, "template": "Axle"}]})");
  try {
    registerContent(engine, dir.path("content"));
    ADD_FAILURE() << "registered";
  } catch (const SceneFileError& e) {
    // The error names the file where the circle closes, and in it the object that places Axle
    // again.
    EXPECT_EQ(std::string(e.what()).rfind(wheel + ": object 1: template \"Axle\" places an instance of itself", 0), 0u) << e.what();
  }
  // The scene list and Cone are both valid, but nothing at all may be registered.
  EXPECT_EQ(engine.sceneCount(), 0);
  EXPECT_FALSE(engine.hasTemplate("Cone"));
}

TEST_F(SceneFileInstances, ABrokenFolderTemplateGivesItsOwnErrorEachTimeItIsAsked) {
  // The comma before the closing brace makes this invalid JSON.
  const std::string broken = dir.write("templates/Cone.json", R"({"objects": [{"id": 1, "name": "Cone",}]})");
  // One lookup serves both scenes, so whatever it keeps from the first failure is still there at
  // the second.
  const TemplateLookup templates = templateFolder(dir.path("templates"));
  const std::string first = dir.write("first.json", R"({"objects": [{"id": 1, "template": "Cone"}]})");
  const std::string second = dir.write("second.json", R"({"objects": [{"id": 1, "template": "Cone"}]})");
  for (const std::string& scene : {first, second}) {
    try {
      registerSceneFile(engine, 0, scene, templates);
      ADD_FAILURE() << scene << " registered";
    } catch (const SceneFileError& e) {
      const std::string message = e.what();
      // The scene placed the template correctly, so the message must point into the template's
      // file, with line and column.
      EXPECT_NE(message.find(broken + ": line 1, column "), std::string::npos) << message;
      // A failed read must not leave the name marked as being read. The second scene would then be
      // told that the template places itself, which is false and hides the real error.
      EXPECT_EQ(message.find("instance of itself"), std::string::npos) << message;
    }
  }
}

// A parsed file points at the component types of the engine it was read for;
// those go with that engine.
TEST(SceneFileAcrossEngines, AFolderLookupReadsItsTemplatesAgainForANewEngine) {
  TempDir dir{"scene_file"};
  dir.write("templates/Post.json", R"({"objects": [{"id": 1, "name": "Post", "components": [{"type": "SfSwitch"}]}]})");
  const std::string scene = dir.write("street.json", R"({"objects": [{"id": 1, "template": "Post"}]})");
  // Made once, outside the loop, and so used with two engines one after the other.
  const TemplateLookup templates = templateFolder(dir.path("templates"));
  for (int run = 0; run < 2; ++run) {
    // Ends with each turn of the loop, and its component types end with it, so the second run must
    // not use templates read in the first.
    Engine e;
    registerTypes(e.registry());
    registerSceneFile(e, 0, scene, templates);
    e.loadSceneNow(0);
    GameObject* post = e.find("Post");
    ASSERT_TRUE(post) << "run " << run;
    auto* s = post->getComponent<SfSwitch>();
    ASSERT_TRUE(s) << "run " << run;
    // Compares the type's address with the one in this engine's registry; a component built from
    // an old template would carry the other engine's type.
    EXPECT_EQ(s->typeInfo(), e.registry().find("SfSwitch")) << "run " << run;
  }
}

TEST(SceneFileAcrossEngines, AFileReadForAnEngineThatEndedIsRefused) {
  TempDir dir{"scene_file"};
  const std::string path = dir.write("street.json", R"({"objects": [{"id": 1, "name": "Post", "components": [{"type": "SfSwitch"}]}]})");
  // Declared outside the inner block so that the parsed file outlives the engine it was read for.
  std::unique_ptr<SceneFile> file;
  {
    Engine first;
    registerTypes(first.registry());
    file = std::make_unique<SceneFile>(SceneFile::parse(path));
  }
  Engine second;
  // The second engine knows SfSwitch too, so the refusal can't come from an unknown type name,
  // only from the change of engine.
  registerTypes(second.registry());
  try {
    file->build(second);
    ADD_FAILURE() << "built";
  } catch (const SceneFileError& e) {
    // Even this error begins with the file's path, like those of reading and building.
    EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
  }
  // The refusal must come before any object is made, or the build must take back what it made.
  EXPECT_TRUE(second.objects().empty());
}
