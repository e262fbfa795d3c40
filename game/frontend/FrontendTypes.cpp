/*
 * Describes the front end's components to an engine registry by name, so that scene data can
 * create them, fill their fields and bind events to their methods. One call walks straight down a
 * chain per type: add opens the entry under a string name, and the field and method calls after it
 * attach a string and a member pointer. Public members without an entry, such as dayCheck and
 * BtnCheckkCall of DailyRewardCheck, are not offered to scenes by this code.
 */
#include "game/frontend/FrontendTypes.h"

#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/frontend/DailyRewardCheck.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/Lowest_Quality_At_Start.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/PinchableScrollRect.h"
#include "game/frontend/PlayservicesChecker.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/frontend/TranslatorController.h"
#include "game/frontend/activeshiner.h"
#include "game/frontend/checkarabiclang.h"
#include "game/frontend/loadmenulevel.h"
#include "game/frontend/loadnewlevel.h"
#include "game/frontend/loadscene.h"
#include "game/frontend/options.h"
#include "game/frontend/resolutionmanager.h"
#include "game/frontend/unlockmodes.h"

namespace game {

// A new component needs its header included above and an r.add chain in this function. The
// compiler rejects a pointer to a member that is missing or private, but it cannot check the
// strings: a misspelt one still builds and registers under the wrong name.
void registerFrontendTypes(engine::Registry& r) {
  // The function's own address serves as the key, so a second call on the same registry returns
  // here and adds no type twice, while another registry still gets the full set. It has to stay
  // the first statement, because the engine's UI types registered further down are behind it too.
  if (!r.once(registerFrontendTypes)) return;
  // The strings repeat the member spellings, odd ones such as RammmSize and IntestritialAdCall
  // included. Renaming only the C++ member leaves the registered name as it was; changing the
  // string changes the name that scene data has to use.
  r.add<AdsCallerManager>("AdsCallerManager")
      .field("EnableTestAds", &AdsCallerManager::EnableTestAds)
      .field("UseBanner", &AdsCallerManager::UseBanner)
      .field("RammmSize", &AdsCallerManager::RammmSize)
      .method("ShowBanner", &AdsCallerManager::ShowBanner)
      .method("HideBanner", &AdsCallerManager::HideBanner)
      .method("LevelCompleteAdCall", &AdsCallerManager::LevelCompleteAdCall)
      .method("PauseAdCall", &AdsCallerManager::PauseAdCall)
      .method("LevelFailedAdCall", &AdsCallerManager::LevelFailedAdCall)
      .method("RewardedAdShowMultiple", &AdsCallerManager::RewardedAdShowMultiple)
      .method("IntestritialAdCall", &AdsCallerManager::IntestritialAdCall)
      .method("ShowInterstitial", &AdsCallerManager::ShowInterstitial)
      .method("ShowRewardBasedVideo", &AdsCallerManager::ShowRewardBasedVideo)
      .method("InitBanner", &AdsCallerManager::InitBanner)
      .method("RequestInterstitial", &AdsCallerManager::RequestInterstitial)
      .method("RequestRewardBasedVideo", &AdsCallerManager::RequestRewardBasedVideo);
  // ShowBanner and HideBanner also appear under AdsCallerManager. Each pair is attached to its own
  // type's entry through its own member pointers, so the two do not replace each other.
  r.add<RectangleBannerAd_aa>("RectangleBannerAd_aa")
      .field("adUnitId", &RectangleBannerAd_aa::adUnitId)
      .method("ShowBanner", &RectangleBannerAd_aa::ShowBanner)
      .method("HideBanner", &RectangleBannerAd_aa::HideBanner)
      .method("RequestBanner", &RectangleBannerAd_aa::RequestBanner);
  // The one entry whose string differs from its member: the name "start" runs levelStart.
  // Components such as MenuManager override a start() that belongs to their life cycle, so keep
  // the two apart when renaming either side.
  r.add<eventcaller>("eventcaller")
      .method("start", &eventcaller::levelStart)
      .method("restart", &eventcaller::restart)
      .method("showinterstaial", &eventcaller::showinterstaial)
      .method("showbanner", &eventcaller::showbanner)
      .method("hidebanner", &eventcaller::hidebanner)
      .method("showreward", &eventcaller::showreward);
  // Registered by name alone: nothing can be set on it or bound to it through this entry.
  r.add<AnalyticsStartup>("AnalyticsStartup");

  // In the three button lists the position is the level number, so inserting or removing an
  // element in scene data shifts every level after it. The flag loading is offered as a field
  // although levelselected sets it as well; the private pending_ and loadingAsked_ are run-time
  // state and have no entry.
  r.add<Levelselection>("Levelselection")
      .field("array", &Levelselection::array)
      .field("parkinglevels", &Levelselection::parkinglevels)
      .field("parkinglevels_steering", &Levelselection::parkinglevels_steering)
      .field("loadingscreen", &Levelselection::loadingscreen)
      .field("lessonscenes", &Levelselection::lessonscenes)
      .field("loading", &Levelselection::loading)
      .field("unlockalllevels", &Levelselection::unlockalllevels)
      .field("upgradecarpaenl", &Levelselection::upgradecarpaenl)
      .field("AdCallerScriptComboObj", &Levelselection::AdCallerScriptComboObj)
      .method("levelselected", &Levelselection::levelselected);

  // The menu, its control screen, the options and the daily reward.
  r.add<MenuManager>("MenuManager")
      .field("vehicleRoot", &MenuManager::vehicleRoot)
      .field("x", &MenuManager::x)
      .field("freedrivingscene", &MenuManager::freedrivingscene)
      .field("lefthandtoggle", &MenuManager::lefthandtoggle)
      .field("righthnadtoggle", &MenuManager::righthnadtoggle)
      .field("lefthandobject", &MenuManager::lefthandobject)
      .field("righthandobject", &MenuManager::righthandobject)
      .field("clearpref", &MenuManager::clearpref)
      .field("levelnumber_text", &MenuManager::levelnumber_text)
      .field("parkinglevelnumber_text", &MenuManager::parkinglevelnumber_text)
      .field("parkinglevelsteeringnumber_text", &MenuManager::parkinglevelsteeringnumber_text)
      .field("levels", &MenuManager::levels)
      .field("parkinglevels_progress", &MenuManager::parkinglevels_progress)
      .field("parkinglevels_steeringProgess", &MenuManager::parkinglevels_steeringProgess)
      .field("scoretext", &MenuManager::scoretext)
      .field("menuobj", &MenuManager::menuobj)
      .field("quitdialog", &MenuManager::quitdialog)
      .field("VideoAdNotAvailbleMsg", &MenuManager::VideoAdNotAvailbleMsg)
      .field("rewardbtn", &MenuManager::rewardbtn)
      .field("buybtn", &MenuManager::buybtn)
      .field("pricetag", &MenuManager::pricetag)
      .field("decalpanel", &MenuManager::decalpanel)
      .method("loadfreemode", &MenuManager::loadfreemode)
      .method("privacypolicey", &MenuManager::privacypolicey)
      .method("decalclose", &MenuManager::decalclose)
      .method("left", &MenuManager::left)
      .method("right", &MenuManager::right)
      .method("tilcontrol", &MenuManager::tilcontrol)
      .method("steeringcontrol", &MenuManager::steeringcontrol)
      .method("buttoncontrol", &MenuManager::buttoncontrol)
      .method("updatecontrols", &MenuManager::updatecontrols)
      .method("next", &MenuManager::next)
      .method("previous", &MenuManager::previous)
      .method("Quit_YesBtn", &MenuManager::Quit_YesBtn)
      .method("back", &MenuManager::back)
      .method("upgrade", &MenuManager::upgrade)
      .method("defaultsettings", &MenuManager::defaultsettings);
  // The method pointers carry their parameter types, as levelselected above does with its int.
  // Changing the parameters of a bound method therefore changes what a binding has to supply, even
  // though the string stays the same.
  r.add<options>("options")
      .field("PlayerNameInput", &options::PlayerNameInput)
      .field("drivername", &options::drivername)
      .field("VolumeSlider", &options::VolumeSlider)
      .field("avators", &options::avators)
      .field("low", &options::low)
      .field("med", &options::med)
      .field("high", &options::high)
      .field("selected", &options::selected)
      .field("deslected", &options::deslected)
      .method("ChangeVolume", &options::ChangeVolume)
      .method("setquality_game", &options::setquality_game)
      .method("setavator", &options::setavator)
      .method("display", &options::display)
      .method("ok", &options::ok)
      .method("tutorialoff", &options::tutorialoff)
      .method("tutorial", &options::tutorial);
  // The numbers in Blink_img1 to Blink_img7 and day1 to day7 start at 1, while the stored day
  // starts at 0: a stored 2 stands for day 3. Changing kDays does not add fields, so a longer
  // cycle also needs new members and new lines here. Of the methods, only the two button handlers
  // can be bound.
  r.add<DailyRewardCheck>("DailyRewardCheck")
      .field("DailyRewradPanel", &DailyRewardCheck::DailyRewradPanel)
      .field("ScoreText", &DailyRewardCheck::ScoreText)
      .field("Blink_img1", &DailyRewardCheck::Blink_img1)
      .field("Blink_img2", &DailyRewardCheck::Blink_img2)
      .field("Blink_img3", &DailyRewardCheck::Blink_img3)
      .field("Blink_img4", &DailyRewardCheck::Blink_img4)
      .field("Blink_img5", &DailyRewardCheck::Blink_img5)
      .field("Blink_img6", &DailyRewardCheck::Blink_img6)
      .field("Blink_img7", &DailyRewardCheck::Blink_img7)
      .field("day1", &DailyRewardCheck::day1)
      .field("day2", &DailyRewardCheck::day2)
      .field("day3", &DailyRewardCheck::day3)
      .field("day4", &DailyRewardCheck::day4)
      .field("day5", &DailyRewardCheck::day5)
      .field("day6", &DailyRewardCheck::day6)
      .field("day7", &DailyRewardCheck::day7)
      .method("DailyReward_Claim_Btn_Click", &DailyRewardCheck::DailyReward_Claim_Btn_Click)
      .method("DailyReward_Cancel_Btn_Click", &DailyRewardCheck::DailyReward_Cancel_Btn_Click);

  // Loaders, start-up checks, resolution and quality, mode unlocks, language.
  r.add<loadmenulevel>("loadmenulevel");
  // A method without fields: scene data can bind an event to loadlevel but has nothing to set
  // through this entry.
  r.add<loadnewlevel>("loadnewlevel").method("loadlevel", &loadnewlevel::loadlevel);
  // The opposite case, a field without methods: the scene supplies scenename, and no event can be
  // bound by name.
  r.add<loadscene>("loadscene").field("scenename", &loadscene::scenename);
  r.add<PlayservicesChecker>("PlayservicesChecker").field("serviceavlbl", &PlayservicesChecker::serviceavlbl);
  // RammmSize here is this component's own member. AdsCallerManager registers a field with the
  // same string, and a value given to one does not reach the other.
  r.add<resolutionmanager>("resolutionmanager")
      .field("screenwidth", &resolutionmanager::screenwidth)
      .field("screenHeight", &resolutionmanager::screenHeight)
      .field("RammmSize", &resolutionmanager::RammmSize)
      .method("res1", &resolutionmanager::res1)
      .method("res2", &resolutionmanager::res2)
      .method("lowquality", &resolutionmanager::lowquality)
      .method("verylowquality", &resolutionmanager::verylowquality);
  // No fields, because onEnable works from fixed pairs of quality level and maximum level of
  // detail; changing them means changing the code.
  r.add<Lowest_Quality_At_Start>("Lowest_Quality_At_Start");
  r.add<unlockmodes>("unlockmodes")
      .field("parkingmode", &unlockmodes::parkingmode)
      .field("newparkingmode", &unlockmodes::newparkingmode)
      .field("freemode", &unlockmodes::freemode);
  // This type and the next have a name and nothing more, which is still needed for scene data to
  // refer to them.
  r.add<activeshiner>("activeshiner");
  r.add<checkarabiclang>("checkarabiclang");
  // Each Language_ member is a separate field, so a further one needs its own line here before
  // scene data can fill it.
  r.add<TranslatorController>("TranslatorController")
      .field("NeedsToContain", &TranslatorController::NeedsToContain)
      .field("TranslatorPrefix", &TranslatorController::TranslatorPrefix)
      .field("DefaultLanguage", &TranslatorController::DefaultLanguage)
      .field("SelectedLanguage", &TranslatorController::SelectedLanguage)
      .field("translateText", &TranslatorController::translateText)
      .field("Language_EN", &TranslatorController::Language_EN)
      .field("Language_FI", &TranslatorController::Language_FI)
      .field("Language_DE", &TranslatorController::Language_DE)
      .field("Language_SE", &TranslatorController::Language_SE)
      .field("Language_RU", &TranslatorController::Language_RU)
      .field("Language_AR", &TranslatorController::Language_AR)
      .method("SelectLanguage", &TranslatorController::SelectLanguage);
  // The scroll view's own fields (content, scale, pivot) come with it.
  engine::registerUiTypes(r);
  // This entry comes after registerUiTypes because inherits refers to engine::ScrollView, whose
  // registration belongs to the engine's UI types. Only the members that PinchableScrollRect adds
  // are listed; repeating an inherited field here would register it a second time.
  r.add<PinchableScrollRect>("PinchableScrollRect")
      .inherits<engine::ScrollView>()
      .field("_minZoom", &PinchableScrollRect::_minZoom)
      .field("_maxZoom", &PinchableScrollRect::_maxZoom)
      .field("_zoomLerpSpeed", &PinchableScrollRect::_zoomLerpSpeed)
      .field("_currentZoom", &PinchableScrollRect::_currentZoom)
      .field("_mouseWheelSensitivity", &PinchableScrollRect::_mouseWheelSensitivity);
}

}  // namespace game
