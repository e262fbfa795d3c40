/*
 * Pays a daily coin reward that grows through a cycle of days. start handles the first run and
 * then calls dayCheck, which compares the stored date with the clock. Either one sets due_ and
 * calls BtnCheckkCall, which marks the current day and goes straight on to the claim. The claim
 * clears due_, so one due reward is paid once.
 */
#include "game/frontend/DailyRewardCheck.h"

#include <optional>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/WallClock.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"

namespace game {

namespace {

// Now on the device's clock; without a clock, nothing is paid.
std::optional<engine::LocalDateTime> localNow(engine::Engine& e) {
  if (engine::WallClock* c = e.subsystem<engine::WallClock>()) return c->now();
  e.log().error("DailyRewardCheck: no wall clock; no daily reward");
  return std::nullopt;
}

}  // namespace

void DailyRewardCheck::start() {
  engine::Prefs& p = engine().prefs();
  const auto now = localNow(engine());
  if (!now) return;
  if (p.getInt(keys::FTime) == 0) {
    // Stored before dayCheck runs, so that check finds almost no time passed and does not pay a
    // second reward.
    p.setString(keys::PlayDate, now->text());
    due_ = true;
    BtnCheckkCall();
    p.setInt(keys::FTime, 1);
  }
  dayCheck();
}

void DailyRewardCheck::dayCheck() {
  engine::Prefs& p = engine().prefs();
  const auto clock = localNow(engine());
  if (!clock) return;
  const engine::LocalDateTime now = *clock;
  const std::string stored = p.getString(keys::PlayDate);
  const auto last = engine::LocalDateTime::parse(stored);
  if (!last) {
    engine().log().info("DailyRewardCheck: \"PlayDate\" \"" + stored + "\" is not a date; it restarts from now");
    p.setString(keys::PlayDate, now.text());
    return;
  }
  const long long passed = now.secondsSinceEpoch() - last->secondsSinceEpoch();
  // A clock set back would otherwise block rewards until it caught up with the stored date.
  if (passed < 0) {
    engine().log().info("DailyRewardCheck: \"PlayDate\" " + stored + " is in the future; it restarts from now");
    p.setString(keys::PlayDate, now.text());
    return;
  }
  if (passed >= kDaySeconds) {
    // The wait restarts from now, not from the old date plus a day, so several missed days still
    // pay one reward.
    p.setString(keys::PlayDate, now.text());
    due_ = true;
    BtnCheckkCall();
  }
}

void DailyRewardCheck::BtnCheckkCall() {
  engine::Prefs& p = engine().prefs();
  const int c = p.getInt(keys::ClaimRewardDB);
  // A stored day outside the week is not a day of the cycle: nothing is shown,
  // paid or written.
  if (c < 0 || c >= kDays) {
    engine().log().error("DailyRewardCheck: stored day " + std::to_string(c) + " is outside the cycle; no reward");
    due_ = false;
    return;
  }
  const engine::Handle<engine::GameObject>* blinks[] = {&Blink_img1, &Blink_img2, &Blink_img3, &Blink_img4,
                                                         &Blink_img5, &Blink_img6, &Blink_img7};
  const engine::Handle<engine::Button>* days[] = {&day1, &day2, &day3, &day4, &day5, &day6, &day7};
  for (int i = 0; i < kDays; ++i) {
    // Handles may be empty, so each is tested; only the entry for day c is lit and clickable.
    if (engine::GameObject* b = blinks[i]->get()) b->setActive(i == c);
    if (engine::Button* d = days[i]->get()) d->setInteractable(i == c);
  }
  DailyReward_Claim_Btn_Click();
}

void DailyRewardCheck::DailyReward_Claim_Btn_Click() {
  engine::Prefs& p = engine().prefs();
  if (due_) {
    // Cleared before paying, so a further click only refreshes the text and closes the panel.
    due_ = false;
    const int c = p.getInt(keys::ClaimRewardDB);
    if (c >= 0 && c < kDays) {
      // Day index 0 pays one kCoinsPerDay and index 2 pays three. The cast makes the
      // multiplication 64-bit.
      addToInt(p, keys::Money, static_cast<long long>(kCoinsPerDay) * (c + 1));
      // The last index, kDays - 1, wraps to 0 and the cycle begins again.
      p.setInt(keys::ClaimRewardDB, c <= kDays - 2 ? c + 1 : 0);
    }
  }
  if (engine::Text* t = ScoreText.get()) t->setText(std::to_string(p.getInt(keys::Money)));
  if (engine::GameObject* panel = DailyRewradPanel.get()) panel->setActive(false);
}

void DailyRewardCheck::DailyReward_Cancel_Btn_Click() {
  // Cancelling forfeits nothing, because BtnCheckkCall has already claimed a due reward.
  if (engine::GameObject* panel = DailyRewradPanel.get()) panel->setActive(false);
}

}  // namespace game
