#pragma once
// The daily reward of the menu scene: a 7-day cycle of coins on the local
// clock, 100 x the day (100 to 700), paid by itself when the menu starts and
// a payment is due. "ClaimRewardDB" is the day paid next (0 = day 1), and the
// cycle moves one day per payment whatever the gap. "PlayDate" holds the
// local date and time of the last payment ("YYYY-MM-DD HH:MM:SS").
//
// A first run pays day 1 at once. After that a payment is due when at least
// 24 hours have passed since "PlayDate"; it is paid once. A "PlayDate" that
// cannot be read, or that lies in the future (the clock was moved back), is
// rewritten to now and pays nothing. The claim button pays only a payment
// that is due and not yet paid; otherwise it shows the balance and closes the
// panel. A stored day outside 0..6 shows, pays and writes nothing (logged).

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class DailyRewardCheck : public engine::Component {
 public:
  static constexpr int kDays = 7;
  static constexpr int kCoinsPerDay = 100;
  static constexpr long long kDaySeconds = 24 * 60 * 60;

  engine::Handle<engine::GameObject> DailyRewradPanel;
  engine::Handle<engine::Text> ScoreText;
  engine::Handle<engine::GameObject> Blink_img1, Blink_img2, Blink_img3, Blink_img4, Blink_img5, Blink_img6, Blink_img7;
  engine::Handle<engine::Button> day1, day2, day3, day4, day5, day6, day7;

  void start() override;

  void DailyReward_Claim_Btn_Click();
  void DailyReward_Cancel_Btn_Click();
  void BtnCheckkCall();
  void dayCheck();

  // A payment found due and not yet paid.
  bool due() const { return due_; }

 private:
  bool due_ = false;
};

}  // namespace game
