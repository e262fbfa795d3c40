// Localisation: tables per language, and when a LocalizedText writes the
// translation into the text widget on its object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderers.h"
#include "engine/scene_io/Json.h"
#include "engine/core/Registry.h"
#include "engine/services/Localization.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// The fields assigned through it here are plain strings, which name no objects. Should an
// assignment ask for one after all, the throw makes the test fail.
struct NoRefs : RefResolver {
  GameObject* object(long long id) const override { throw FieldError("no object " + std::to_string(id)); }
};

void registerTypes(Registry& r) {
  registerLocalizationTypes(r);
  registerUiTypes(r);
  registerRenderTypes(r);
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// line can read it.
void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Gives each test its own Engine and a content directory holding an English and a French table.
// Localization is reached through static calls, so SetUp has to point it at this directory before
// a test looks up any text.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTypes(e.registry());
    // The test's name is part of the path, so tests of this fixture running at the same time do
    // not write into or delete each other's tables.
    dir = std::filesystem::temp_directory_path() /
          ("locale_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    writeFile(dir / "English.json", R"({"menu.play": "Play", "menu.quit": "Quit"})");
    writeFile(dir / "French.json", R"({"menu.play": "Jouer", "menu.quit": "Quitter"})");
    Localization::setContentDir(dir.string());
  }
  // This runs after a failed assertion too, so no directory is left behind.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A label: a Text widget with a LocalizedText next to it.
  LocalizedText* makeLabel(const std::string& shown, const char* name = "label") {
    // The label comes back without a key, so the text given here stays until the test calls
    // setKey.
    GameObject* o = e.createObject(name);
    o->addComponent<Text>()->setText(shown);
    return o->addComponent<LocalizedText>();
  }
  // Needs a Text on the same object; a label that writes to a TextMesh or a hook has to be checked
  // directly.
  static std::string shown(const LocalizedText* l) { return l->getComponent<Text>()->text(); }

  size_t linesWith(const std::string& fragment) {
    size_t n = 0;
    // Adds one per matching line, however often the fragment occurs in it. A count is needed
    // because several tests check that a message is logged exactly once, which a plain search
    // could not tell.
    for (const auto& l : e.log().lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
  }

  Engine e;
  std::filesystem::path dir;
};

TEST_F(LocaleTest, KeyAppliesAtOnceAndGameTextWinsUntilTheLanguageChanges) {
  LocalizedText* label = makeLabel("...");
  label->setKey("menu.play");
  EXPECT_EQ(shown(label), "Play");

  label->getComponent<Text>()->setText("Play (3)");
  // Frames pass so that a label rewriting its text on every update would be caught.
  e.runFrames(3);
  EXPECT_EQ(shown(label), "Play (3)") << "a later setText wins";
  Localization::setLanguage("English");
  EXPECT_EQ(shown(label), "Play (3)") << "the same language is no change";

  // A real change writes to every label again, so the game's "Play (3)" is lost, and switching
  // back brings the table's "Play", not the earlier text.
  Localization::setLanguage("French");
  EXPECT_EQ(shown(label), "Jouer");
  EXPECT_EQ(Localization::language(), "French");
  Localization::setLanguage("English");
  EXPECT_EQ(shown(label), "Play");
}

TEST_F(LocaleTest, MissingKeyLeavesTheTextAndIsLoggedOncePerLanguage) {
  LocalizedText* label = makeLabel("Score");
  // The missing key is looked up three times, by both setKey calls and by apply, yet only one line
  // may appear in the log.
  label->setKey("hud.score");
  label->apply();
  label->setKey("hud.score");
  EXPECT_EQ(shown(label), "Score");
  EXPECT_EQ(linesWith("no text for 'hud.score' in English"), 1u);

  // Returning to English looks the key up again there. The count must stay at one, so what was
  // already reported has to survive a change of language.
  Localization::setLanguage("French");
  Localization::setLanguage("English");
  EXPECT_EQ(linesWith("no text for 'hud.score' in English"), 1u);
  EXPECT_EQ(linesWith("no text for 'hud.score' in French"), 1u);
  // translate falls back to the key itself, whereas a label with a missing key keeps the text it
  // had.
  EXPECT_EQ(Localization::translate("hud.score"), "hud.score");
}

TEST_F(LocaleTest, LanguageChangeReachesInactiveObjects) {
  LocalizedText* visible = makeLabel("", "visible");
  LocalizedText* hidden = makeLabel("", "hidden");
  visible->setKey("menu.play");
  hidden->setKey("menu.quit");
  // Both keys are set while the objects are active, so this covers a label that is switched off
  // later; one that was never awake is covered by SceneKeysApplyOnAwake.
  hidden->gameObject().setActive(false);
  Localization::setLanguage("French");
  EXPECT_EQ(shown(visible), "Jouer");
  EXPECT_EQ(shown(hidden), "Quitter");

  hidden->getComponent<Text>()->setText("custom");
  hidden->gameObject().setActive(true);
  EXPECT_EQ(shown(hidden), "custom") << "activation is no language change";
}

TEST_F(LocaleTest, SceneKeysApplyOnAwake) {
  // Chosen before the scene loads, so no language change happens afterwards and only awake can put
  // the French text in place.
  Localization::setLanguage("French");
  e.registerScene({0, "menu", [](Engine& en) {
                     GameObject* o = en.createObject("PlayLabel");
                     // The LocalizedText comes before the Text it writes to.
                     auto* l = o->addComponent<LocalizedText>();
                     // Assigning the field only stores the key, unlike setKey, which also writes
                     // the text. There is no Text on the object yet, so the writing has to wait
                     // until awake.
                     l->typeInfo()->field("key")->assign(*l, Value::string("menu.play"), NoRefs{});
                     auto* t = o->addComponent<Text>();
                     t->typeInfo()->field("text")->assign(*t, Value::string("Play"), NoRefs{});
                     GameObject* hidden = en.createObject("QuitLabel");
                     // Has to come before the components are added, so that their awake is held
                     // back until the test activates the object.
                     hidden->setActive(false);
                     auto* hl = hidden->addComponent<LocalizedText>();
                     hl->typeInfo()->field("key")->assign(*hl, Value::string("menu.quit"), NoRefs{});
                     hidden->addComponent<Text>();
                   }});
  e.loadSceneNow(0);
  EXPECT_EQ(e.find("PlayLabel")->getComponent<Text>()->text(), "Jouer");

  GameObject* quit = e.findByPath("QuitLabel");
  EXPECT_EQ(quit->getComponent<Text>()->text(), "") << "not awake yet";
  quit->setActive(true);
  EXPECT_EQ(quit->getComponent<Text>()->text(), "Quitter");

  // A language change reaches a label that is not awake yet; its awake then
  // leaves alone what game code wrote after the change.
  e.loadSceneNow(0);
  // The reload ran the builder again, so the label is looked up afresh instead of through the
  // pointer from the first load.
  quit = e.findByPath("QuitLabel");
  // French is still set from the start of the test, so this counts as a change and writes "Quit"
  // before the label has ever been awake.
  Localization::setLanguage("English");
  EXPECT_EQ(quit->getComponent<Text>()->text(), "Quit");
  quit->getComponent<Text>()->setText("Quit (2)");
  // Awake wrote the text in the first half of this test, but here the language change has already
  // done so, and a second write would wipe out "Quit (2)".
  quit->setActive(true);
  EXPECT_EQ(quit->getComponent<Text>()->text(), "Quit (2)");
}

TEST_F(LocaleTest, TheTextGoesToTheWidgetOrTheHook) {
  GameObject* sign = e.createObject("sign");
  auto* mesh = sign->addComponent<TextMesh>();
  auto* l = sign->addComponent<LocalizedText>();
  l->setKey("menu.quit");
  EXPECT_EQ(mesh->text, "Quit") << "a 3D text works as well";

  std::string hooked;
  // The hook holds a reference to a local string, so nothing may set this label's key or the
  // language once the test body has ended.
  l->target = [&hooked](const std::string& s) { hooked = s; };
  l->setKey("menu.play");
  EXPECT_EQ(hooked, "Play");
  EXPECT_EQ(mesh->text, "Quit") << "a hook takes the place of the widget";

  auto* lonely = e.createObject("lonely")->addComponent<LocalizedText>();
  lonely->setKey("menu.play");  // no widget: nothing to write to, no failure
  EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST_F(LocaleTest, BoundMethodsSetKeysAndSwitchLanguages) {
  LocalizedText* label = makeLabel("");
  const TypeInfo& t = *label->typeInfo();
  // Methods are found by name at run time, so a renamed or dropped binding shows up here and not
  // when compiling.
  t.method("setKey")->call(*label, MethodArg::of(std::string("menu.quit")));
  EXPECT_EQ(shown(label), "Quit");
  // Called on one label, but the language is shared by all, which is why the label's own text
  // changes as well.
  t.method("setLanguage")->call(*label, MethodArg::of(std::string("French")));
  EXPECT_EQ(shown(label), "Quitter");
}

TEST_F(LocaleTest, TablesFromFilesAndFromCode) {
  writeFile(dir / "Broken.json", R"({"menu.play": )");
  writeFile(dir / "Mixed.json", R"({"menu.play": "Spielen", "menu.count": 3})");
  // These languages can all be switched to. An entry that is not a string is logged while the rest
  // of its table still loads, and a language without a file is simply empty.
  const struct {
    const char* language;
    const char* play;   // the text of menu.play, null for none
    const char* error;  // a log fragment
  } cases[] = {
      {"English", "Play", nullptr},
      {"Mixed", "Spielen", "the text of 'menu.count' is not a string"},
      {"Klingon", nullptr, "no texts for language 'Klingon'"},
  };
  for (const auto& c : cases) {
    Localization::setLanguage(c.language);
    const std::string* play = Localization::find("menu.play");
    if (c.play) {
      ASSERT_NE(play, nullptr) << c.language;
      EXPECT_EQ(*play, c.play);
    } else {
      EXPECT_EQ(play, nullptr) << c.language;
    }
    if (c.error) {
      EXPECT_TRUE(e.log().contains(c.error)) << c.language;
    }
  }
  EXPECT_EQ(linesWith("no texts for language 'Klingon'"), 1u);
  // Klingon, the last case, is still the current language, so this lookup would log again if the
  // missing file were tried a second time.
  Localization::find("menu.play");
  EXPECT_EQ(linesWith("no texts for language 'Klingon'"), 1u) << "a missing file is read once";

  // A table that is there but broken is an error naming the place, never an empty language.
  writeFile(dir / "Twice.json", "{\"menu.play\": \"A\",\n \"menu.play\": \"B\"}");
  writeFile(dir / "List.json", R"(["menu.play"])");
  // Broken.json ends after 14 characters, the brace, the quoted key, the colon and a space, so the
  // end is met at column 15. List.json is valid JSON of the wrong shape and is reported at its
  // very start.
  const struct {
    const char* language;
    const char* message;  // after the file's path
  } broken[] = {
      {"Broken", ": line 1, column 15: unexpected end of the file: expected a value"},
      {"Twice", ": line 2, column 2: key \"menu.play\" appears twice"},
      {"List", ": line 1, column 1: expected an object of key: text"},
  };
  // Leaves the empty Klingon, so the checks below can tell that both the language and its table
  // survive a failed switch.
  Localization::setLanguage("English");
  for (const auto& b : broken) {
    SCOPED_TRACE(b.language);
    try {
      Localization::setLanguage(b.language);
      ADD_FAILURE() << "switched";
    } catch (const JsonError& err) {
      EXPECT_EQ(std::string(err.what()), (dir / (std::string(b.language) + ".json")).string() + b.message);
    }
    EXPECT_EQ(Localization::language(), "English") << "the language stays";
    EXPECT_EQ(*Localization::find("menu.play"), "Play");
  }

  LocalizedText* label = makeLabel("");
  Localization::setLanguage("Spanish");
  label->setKey("menu.play");
  // Spanish has no file, so the label stays empty until this table arrives. The language and key
  // are set first to show that the new table reaches a label already waiting for it.
  Localization::setTable("Spanish", {{"menu.play", "Jugar"}});
  EXPECT_EQ(shown(label), "Jugar") << "a new table for the current language applies at once";
}

// Without the fixture no content directory is set here, so the Engine has to start with its own,
// in English. The text is compared exactly, odd spacing included, so editing that entry in the
// shipped table means editing this test.
TEST(Locale, TheSourceTreeHasAnEnglishTable) {
  Engine e;  // reads the source tree's texts
  EXPECT_EQ(Localization::language(), "English");
  EXPECT_EQ(Localization::translate("level0"), "Start Engine, Put Seatbelt , Right Indicator");
  EXPECT_EQ(e.log().errorCount(), 0u);
}

}  // namespace
