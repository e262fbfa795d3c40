// Platform pieces the front end relies on: the screen starting at the
// device's resolution, debug log lines, the busy indicator's style and a
// failing package check, multi-touch, a detail limit per quality level, and
// the scroll view's geometry.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderState.h"
#include "engine/services/Device.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"

namespace {

using namespace engine;

// Turns "key=value" strings into Settings, so a test names just the values it depends on. The
// tests below build their own Engine, Log or Device, but Screen and QualitySettings are reached
// through static calls. A test that uses one of those two therefore sets the values it relies on
// first, instead of trusting what an earlier test left.
Settings overrides(const std::vector<std::string>& list) {
  Settings s;
  s.applyOverrides(list);
  return s;
}

TEST(PlatformScreen, StartsAtTheDevicesResolution) {
  Engine e;
  // Both the size and the false flag differ from what is expected below, so the checks pass only
  // if installPlatform overwrites them.
  Screen::setResolution(640, 480, false);  // set before the platform is installed
  installPlatform(e, overrides({"screenWidth=2400", "screenHeight=1080"}));
  EXPECT_EQ(Screen::width(), 2400);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_TRUE(Screen::fullScreen());
  Screen::setResolution(1024, 576, true);
  EXPECT_EQ(Device::current().screenWidth(), 2400) << "the device keeps its own size";
}

TEST(PlatformLog, DebugLinesAreKeptOnlyWhenSwitchedOn) {
  Log log;
  std::ostringstream echo;
  log.echoTo(&echo);
  log.debug("dropped");
  EXPECT_FALSE(log.debugEnabled());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(echo.str().empty());
  // Switching on affects later lines alone: "dropped" does not come back, so two lines are stored,
  // not three.
  log.setDebugEnabled(true);
  log.debug("kept");
  log.info("plain");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, Log::Level::Debug);
  EXPECT_EQ(log.lines()[0].text, "kept");
  EXPECT_EQ(log.errorCount(), 0u);
  EXPECT_EQ(echo.str(), "[debug] kept\n[info] plain\n");
}

// A reader that keeps a cursor sees every line once, in order, however the
// cap drops old lines between its reads.
TEST(PlatformLog, AReaderSeesEveryLineOnceAcrossTheCap) {
  Log log;
  std::uint64_t cursor = 0;
  std::uint64_t want = 0, dropped = 0;
  bool inOrder = true;
  // readSince moves cursor forward itself. want is the sequence number expected next and so also
  // the count of lines seen; inOrder stays false after one mismatch, which keeps a huge loop down
  // to a single check at the end.
  auto read = [&] {
    dropped += log.readSince(cursor, [&](const Log::Line& l) {
      inOrder = inOrder && l.seq == want && l.text == "line " + std::to_string(want);
      ++want;
    });
  };
  // More than twice the cap, so old lines must be discarded while the reader is still at work.
  const std::uint64_t total = 2 * Log::kMaxLines + 12345;
  for (std::uint64_t i = 0; i < total; ++i) {
    log.info("line " + std::to_string(i));
    // The gap between reads has to stay smaller than what the log retains, or dropped would rise
    // above 0. The two extra reads come when exactly kMaxLines lines have been logged and again
    // one line later.
    if (i % 7919 == 0 || i + 1 == Log::kMaxLines || i == Log::kMaxLines) read();  // reads on both sides of the cap
  }
  read();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(want, total) << "every line read";
  EXPECT_EQ(dropped, 0u);
  EXPECT_LE(log.lines().size(), Log::kMaxLines);
  EXPECT_EQ(log.firstSeq(), log.lines().front().seq);
  read();
  EXPECT_EQ(want, total) << "nothing read twice";

  // A reader that falls behind by more than the cap learns how many lines it missed.
  std::uint64_t late = 0;
  std::uint64_t firstRead = 0;
  bool first = true;
  const std::uint64_t missed = log.readSince(late, [&](const Log::Line& l) {
    if (first) firstRead = l.seq;
    first = false;
  });
  EXPECT_EQ(missed, log.firstSeq());
  EXPECT_EQ(firstRead, log.firstSeq());
  EXPECT_EQ(late, log.nextSeq());

  log.info("before clear");
  log.clear();
  log.info("after clear");
  // cursor stood just past the last line read, so "before clear" was logged and cleared unread:
  // that is the 1. Sequence numbers run on across clear(), otherwise the old cursor would be
  // useless here.
  EXPECT_EQ(log.readSince(cursor, [&](const Log::Line& l) { EXPECT_EQ(l.text, "after clear"); }), 1u)
      << "the cleared line counts as dropped";
}

TEST(PlatformDevice, BusyIndicatorStyleIsJournaled) {
  Device d;
  EXPECT_EQ(d.busyIndicatorStyle(), BusyIndicatorStyle::Large);
  d.setBusyIndicatorStyle(BusyIndicatorStyle::Small);
  d.startBusyIndicator();
  EXPECT_EQ(d.busyIndicatorStyle(), BusyIndicatorStyle::Small);
  // Two entries for two changes: reading the style writes nothing to the journal.
  ASSERT_EQ(d.journal().size(), 2u);
  EXPECT_EQ(d.journal()[0].text(), "busy indicator style: small");
  EXPECT_EQ(d.journal()[1].text(), "busy indicator: start");
}

TEST(PlatformDevice, StorePackageIsASettingAndTheCheckCanFail) {
  Device d(overrides({"storePackage=com.example.store"}));
  EXPECT_EQ(d.storePackage(), "com.example.store");
  EXPECT_TRUE(d.isPackageInstalled(d.storePackage()));
  d.failPackageQueries("package manager gone");
  try {
    d.isPackageInstalled(d.storePackage());
    ADD_FAILURE() << "the check should fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "package manager gone");
  }
  // A failing check is still recorded, so the entry has to be written before the exception leaves
  // the call.
  EXPECT_EQ(d.journal().back().text(), "package check: com.example.store failed");
  d.failPackageQueries("");
  EXPECT_TRUE(d.isPackageInstalled(d.storePackage()));
}

TEST(PlatformInput, MultiTouchOffShowsOnlyTheFirstFinger) {
  Engine e;
  Input& in = static_cast<Input&>(e.addSubsystem(std::make_unique<Input>()));
  EXPECT_TRUE(in.multiTouchEnabled());
  // The higher id goes down first, so index 0 proves order of arrival rather than lowest id.
  in.touchBegin(7, {10, 10});
  in.touchBegin(3, {20, 20});
  e.frame();
  EXPECT_EQ(in.touchCount(), 2);
  in.setMultiTouchEnabled(false);
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).fingerId, 7) << "the first finger down";
  EXPECT_THROW(in.touch(1), IndexOutOfRange);
  // The second finger was hidden, not forgotten: it is back at index 1 without a new touchBegin.
  in.setMultiTouchEnabled(true);
  EXPECT_EQ(in.touch(1).fingerId, 3);
  in.touchEnd(7, {10, 10});
  in.touchEnd(3, {20, 20});
  e.runFrames(2);
  in.setMultiTouchEnabled(false);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(PlatformQuality, EachLevelKeepsItsOwnDetailLimit) {
  Engine e;
  QualitySettings::setLevel(2, true);
  QualitySettings::setMaximumLodLevel(0);
  QualitySettings::setLevel(1, false);
  QualitySettings::setMaximumLodLevel(1);
  QualitySettings::setLevel(0);
  QualitySettings::setMaximumLodLevel(2);
  // Indexed by level. Each limit goes to the level current at the time of the call, so levels 2, 1
  // and 0 received 0, 1 and 2; levels 3 and 4 were not written and read 0.
  const int want[] = {2, 1, 0, 0, 0};
  ASSERT_EQ(QualitySettings::names().size(), std::size(want));
  for (int level = 4; level >= 0; --level) {
    QualitySettings::setLevel(level);
    EXPECT_EQ(QualitySettings::maximumLodLevel(), want[level]) << level;
  }
  // Levels out of range are clamped: 42 becomes 4, so the limit 5 lands there, and -1 becomes 0,
  // whose limit is still 2.
  QualitySettings::setLevel(42);
  QualitySettings::setMaximumLodLevel(5);
  EXPECT_EQ(QualitySettings::level(), 4) << "the highest level";
  QualitySettings::setLevel(-1);
  EXPECT_EQ(QualitySettings::maximumLodLevel(), 2) << "level 0's own limit";
}

TEST(PlatformScrollView, ContentGeometry) {
  Engine e;
  GameObject* v = e.createObject("View");
  v->addComponent<UiRect>()->setRect({100, 50, 800, 600});
  auto* view = v->addComponent<ScrollView>();
  EXPECT_EQ(view->contentSize(), Vec2(0.0f)) << "no content";
  EXPECT_EQ(view->screenToContentLocal({100, 50}), Vec2(0.0f));
  view->setContentAnchoredPosition({5, 5});  // nothing to move

  GameObject* c = e.createObject("Content", v);
  c->addComponent<UiRect>()->setRect({0, 0, 400, 300});
  // The content is a child of the view, so this local position is what the anchored position
  // reads, without the depth 7.
  c->transform().setLocalPosition({200, 100, 7});
  view->setContent(c);
  EXPECT_EQ(view->contentSize(), Vec2(400, 300));
  EXPECT_EQ(view->contentAnchoredPosition(), Vec2(200, 100));
  // The pivot sits at the view's corner plus the anchored position: (300, 150).
  EXPECT_EQ(view->screenToContentLocal({300, 150}), Vec2(0.0f));
  view->setContentScale({2, 4, 1});
  // The point lies (40, 40) from the pivot at (300, 150); divided by the scale (2, 4) that is (20,
  // 10).
  EXPECT_EQ(view->screenToContentLocal({340, 190}), Vec2(20, 10));
  view->setContentScale({0, 1, 1});
  // The x axis must skip the division by zero, while y still gives 40 / 1 = 40.
  EXPECT_EQ(view->screenToContentLocal({340, 190}), Vec2(0, 40)) << "an axis scaled to zero reads 0";

  view->setContentAnchoredPosition({-30, 60});
  EXPECT_EQ(c->transform().localPosition(), Vec3(-30, 60, 7)) << "depth kept";
}

}  // namespace
