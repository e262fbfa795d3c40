// Audio: clips by name, sources playing in game time, and the journal of
// what was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

// Drives audio sources through an engine whose frames are stepped by hand, so playback positions
// are exact sums of frame times and no sound device is needed. Tests declare clips in the shared
// AudioLibrary, play them through AudioSource and compare the journal that AudioSystem keeps of
// each play. Scene fields are assigned through type information, with a resolver that throws for
// every object id because no field here refers to an object. The last test loads clip lengths from
// JSON files instead of declaring them in code.
struct NoRefs : RefResolver {
  GameObject* object(long long id) const override { throw FieldError("no object " + std::to_string(id)); }
};

constexpr Micros kFrame = 100000;  // 0.1 s frames keep the arithmetic readable

// The clip lengths are chosen in whole frames: horn2 lasts 1.0 s, or 10 frames, and click 0.2 s,
// or 2 frames. The engine holds the audio system, and the fixture keeps a plain pointer to it for
// reading the journal.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    registerAudioTypes(e.registry());
    audio = static_cast<AudioSystem*>(&e.addSubsystem(std::make_unique<AudioSystem>()));
    horn = AudioLibrary::declare("horn2", 1.0f);
    click = AudioLibrary::declare("click", 0.2f);
  }

  AudioSource* makeSource(const char* name = "car") {
    AudioSource* s = e.createObject(name)->addComponent<AudioSource>();
    // The clip is set after the component is added, and this adds no journal entry, so the
    // journals compared below begin with the test's own play call.
    s->clip = horn;
    return s;
  }

  // Flattens each entry to object path, description and a trailing "once" for one-shots, so one
  // comparison checks the order, clip, volume and kind of every play.
  std::vector<std::string> journalText() const {
    std::vector<std::string> out;
    for (const auto& p : audio->journal()) out.push_back(p.object + " " + p.describe() + (p.oneShot ? " once" : ""));
    return out;
  }

  Engine e;
  AudioSystem* audio = nullptr;
  AudioClipRef horn, click;
};

TEST_F(AudioTest, ClipsAreFoundByNameAndUnknownNamesAreLogged) {
  EXPECT_EQ(AudioLibrary::get("horn2"), horn);
  EXPECT_EQ(AudioLibrary::get("siren"), nullptr);
  EXPECT_TRUE(e.log().contains("audio clip 'siren' is not declared"));

  // Declaring again changes the length seen through existing references.
  AudioLibrary::declare("horn2", 3.0f);
  EXPECT_FLOAT_EQ(horn->length, 3.0f);
}

TEST_F(AudioTest, PlayRestartsTheClipFromItsStart) {
  AudioSource* s = makeSource();
  s->play();
  e.runFrames(6, kFrame);
  EXPECT_NEAR(s->time(), 0.6f, 1e-6f);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
  // By now 1.2 s have passed since the first play, longer than the 1.0 s clip. It can still be
  // playing only because the second play set the position back to 0.
  e.runFrames(6, kFrame);
  EXPECT_TRUE(s->isPlaying()) << "the restart gave the clip its full length again";
  EXPECT_EQ(journalText(), (std::vector<std::string>{"car sound: horn2 at 1.00", "car sound: horn2 at 1.00"}));
}

TEST_F(AudioTest, OneShotDoesNotStopTheCurrentClip) {
  AudioSource* s = makeSource();
  s->setVolume(0.5f);
  s->play();
  e.runFrames(3, kFrame);
  // The one-shot's own volume multiplies the source's: 0.5 * 0.34 = 0.17, which is what the
  // journal must show.
  s->playOneShot(click, 0.34f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 1e-6f) << "the main clip goes on where it was";
  EXPECT_EQ(journalText(), (std::vector<std::string>{"car sound: horn2 at 0.50", "car sound: click at 0.17 once"}));
  // Three frames before the one-shot and seven after it make 1.0 s, so the main clip ends on its
  // own schedule, neither cut short nor extended by the click.
  e.runFrames(7, kFrame);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ClipStopsAfterItsLengthInGameTime) {
  AudioSource* s = makeSource();
  s->play();
  e.runFrames(9, kFrame);
  EXPECT_TRUE(s->isPlaying());
  // Playback follows scaled game time, so 50 frames at scale 0 add nothing to the 0.9 s already
  // played. At scale 0.5 each frame adds 0.05 s: the first reaches 0.95 and the second 1.0, where
  // the clip ends and its position reads 0.
  e.time().setTimeScale(0);
  e.runFrames(50, kFrame);
  EXPECT_TRUE(s->isPlaying()) << "held at time scale 0";
  EXPECT_NEAR(s->time(), 0.9f, 1e-6f);
  e.time().setTimeScale(0.5f);
  e.frame(kFrame);
  EXPECT_TRUE(s->isPlaying()) << "half speed: 0.05 s played";
  e.frame(kFrame);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioTest, LoopingClipPlaysOnAndWraps) {
  AudioSource* s = makeSource();
  s->loop = true;
  s->play();
  // 25 frames are 2.5 s, two full passes of the 1.0 s clip and 0.5 s of the third. The reported
  // time is the position within the clip, not the total played.
  e.runFrames(25, kFrame);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-5f);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PitchChangesSpeedAndKeepsThePosition) {
  AudioSource* s = makeSource();
  s->play();
  e.runFrames(2, kFrame);
  // A pitch change must not rescale the time already played: the position stays 0.2, and from here
  // each 0.1 s frame adds 0.2. Three frames give 0.8 and a fourth reaches the end at 1.0.
  s->setPitch(2);
  EXPECT_NEAR(s->time(), 0.2f, 1e-6f);
  e.runFrames(3, kFrame);
  EXPECT_NEAR(s->time(), 0.8f, 1e-6f);
  e.frame(kFrame);
  EXPECT_FALSE(s->isPlaying());
  // The pitch of 2 outlives the end of the clip, so the first frame after this restart moves the
  // position to 0.2, not 0.1.
  s->play();
  EXPECT_FLOAT_EQ(s->time(), 0) << "a restart after a pitch change starts at 0 too";
  e.frame(kFrame);
  EXPECT_NEAR(s->time(), 0.2f, 1e-6f);
}

TEST_F(AudioTest, VolumeAndPitchStayInRange) {
  // Each pair is the value asked for and the value read back. Volume is held to 0 to 1 and pitch
  // to 0 to 3, with values at the limits and inside them passing unchanged.
  const std::pair<float, float> volumes[] = {{-1, 0}, {0, 0}, {0.17f, 0.17f}, {1, 1}, {4, 1}};
  AudioSource* s = makeSource();
  for (auto [asked, got] : volumes) {
    s->setVolume(asked);
    EXPECT_FLOAT_EQ(s->volume(), got) << asked;
    // A scene writes the field directly; reads are clamped all the same.
    s->typeInfo()->field("volume")->assign(*s, Value::number(asked), NoRefs{});
    EXPECT_FLOAT_EQ(s->volume(), got) << "scene value " << asked;
  }
  const std::pair<float, float> pitches[] = {{-1, 0}, {1.5f, 1.5f}, {10, 3}};
  for (auto [asked, got] : pitches) {
    s->setPitch(asked);
    EXPECT_FLOAT_EQ(s->pitch(), got) << asked;
  }
}

TEST_F(AudioTest, MutedSourcesPlaySilently) {
  AudioSource* s = makeSource();
  // Muting brings the journalled volume to 0.00 but does not suppress the play: the clip still
  // runs and both entries are still recorded, so code that waits for a clip to end works the same
  // when muted.
  s->mute = true;
  s->play();
  s->playOneShot(click);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(journalText(), (std::vector<std::string>{"car sound: horn2 at 0.00", "car sound: click at 0.00 once"}));
}

TEST_F(AudioTest, NothingPlaysWithoutAClip) {
  AudioSource* s = makeSource();
  // A null clip makes both kinds of play do nothing at all: no exception, no playing state and no
  // journal entry.
  s->clip = nullptr;
  s->play();
  s->playOneShot(AudioClipRef());
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(audio->journal().empty());
}

TEST_F(AudioTest, PlayOnAwakeFromSceneFieldsAndStopWhenSwitchedOff) {
  std::string heard;
  // The hook has to be in place before the scene loads, because the source starts during loading
  // and no test line calls play.
  audio->onPlay = [&heard](const AudioSystem::Played& p) { heard += p.describe() + ";"; };
  e.registerScene({0, "level", [](Engine& en) {
                     GameObject* parent = en.createObject("Car");
                     auto* s = en.createObject("Engine", parent)->addComponent<AudioSource>();
                     const TypeInfo& t = *s->typeInfo();
                     // These fields are assigned after addComponent, yet the play heard below
                     // already uses the clip and volume, so the start has to come after the scene
                     // function has set them.
                     t.field("clip")->assign(*s, Value::string("horn2"), NoRefs{});
                     t.field("volume")->assign(*s, Value::number(0.25), NoRefs{});
                     t.field("loop")->assign(*s, Value::boolean(true), NoRefs{});
                   }});
  e.loadSceneNow(0);
  AudioSource* s = e.findByPath("Car/Engine")->getComponent<AudioSource>();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(heard, "sound: horn2 at 0.25;");
  ASSERT_EQ(audio->journal().size(), 1u);
  EXPECT_EQ(audio->journal()[0].object, "Car/Engine");

  GameObject* car = e.find("Car");
  // Switching off the parent is enough to stop the source on its child. Switching it on again
  // starts a new play, which is why the journal then holds two entries.
  car->setActive(false);
  EXPECT_FALSE(s->isPlaying());
  car->setActive(true);
  EXPECT_TRUE(s->isPlaying()) << "enabled again: plays again";
  EXPECT_EQ(audio->journal().size(), 2u);
}

TEST_F(AudioTest, UnknownClipInASceneGivesNoClip) {
  AudioSource* s = makeSource();
  // An unknown name clears the clip the source already had and logs the name, so a scene with a
  // missing sound still loads. A value of the wrong type, such as the number 3 below, is a
  // FieldError instead.
  s->typeInfo()->field("clip")->assign(*s, Value::string("missing"), NoRefs{});
  EXPECT_EQ(s->clip, nullptr);
  EXPECT_TRUE(e.log().contains("audio clip 'missing' is not declared"));
  s->typeInfo()->field("clip")->assign(*s, Value::string("click"), NoRefs{});
  EXPECT_EQ(s->clip, click);
  EXPECT_THROW(s->typeInfo()->field("clip")->assign(*s, Value::number(3), NoRefs{}), FieldError);
}

TEST_F(AudioTest, BoundMethodsPlayByName) {
  AudioSource* s = makeSource();
  const TypeInfo& t = *s->typeInfo();
  // Bound methods take clips by name as strings. The click set here becomes the main clip, while
  // horn2 goes straight to the one-shot and leaves the main clip alone.
  t.method("setClip")->call(*s, MethodArg::of(std::string("click")));
  t.method("play")->call(*s, MethodArg::none());
  t.method("playOneShot")->call(*s, MethodArg::of(std::string("horn2")));
  EXPECT_EQ(journalText(), (std::vector<std::string>{"car sound: click at 1.00", "car sound: horn2 at 1.00 once"}));
  t.method("stop")->call(*s, MethodArg::none());
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioWithoutSystem, SourcesPlayWithoutAJournal) {
  Engine e;
  registerAudioTypes(e.registry());
  registerAudioTypes(e.registry());  // a second registration does nothing
  AudioSource* s = e.createObject("car")->addComponent<AudioSource>();
  // The clip is built directly, without the library, and no audio system is added to this engine.
  // Playing and timing must work from the source alone: 0.5 s end after 5 frames.
  s->clip = std::make_shared<AudioClip>(AudioClip{"beep", 0.5f});
  s->play();
  EXPECT_TRUE(s->isPlaying());
  e.runFrames(5, kFrame);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace

TEST(AudioCatalogue, DeclaresAllOrNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("clips_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned and read.
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  {
    Engine engine;
    AudioLibrary::loadCatalogue(write("good.json", R"({"clips": {"horn_0": 0.8, "music": 120}})"));
    ASSERT_TRUE(AudioLibrary::has("horn_0"));
    EXPECT_FLOAT_EQ(AudioLibrary::get("music")->length, 120.0f);
  }
  struct Case {
    const char* text;
    const char* message;
  };
  // The first case puts a valid clip before the bad one, so a loader that declared entries as it
  // went would leave "a" behind. The others are a negative length, a missing "clips" key and JSON
  // that breaks off.
  const Case bad[] = {{R"({"clips": {"a": 1, "b": "long"}})", "clip \"b\""},
                      {R"({"clips": {"a": -1}})", "clip \"a\""},
                      {R"({"sounds": {}})", "expected"},
                      {R"({"clips": )", "bad.json"}};
  for (const Case& c : bad) {
    // A fresh engine for each case empties the library, so a clip from an earlier catalogue cannot
    // affect the check on "a".
    Engine engine;  // no clips
    const std::string path = write("bad.json", c.text);
    try {
      AudioLibrary::loadCatalogue(path);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      // The message must hold the path as well as the detail, so someone with several catalogues
      // can tell which file to open.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(AudioLibrary::has("a")) << "a bad catalogue declares nothing";
  }
  Engine engine;
  EXPECT_THROW(AudioLibrary::loadCatalogue((dir / "missing.json").string()), std::runtime_error);
  fs::remove_all(dir);
}
