/*
 * Ties text names to the garage's C++ classes, fields and methods, so that scene data can refer to
 * them. registerGarageTypes() adds each class under a name and chains its entries, each pairing a
 * string with a member pointer. The two assign() functions read record types with their own layout
 * by walking the keys of an object value and passing each value on to the traits of the member's
 * type. The strings are what the data depends on, so a member may be renamed as long as its string
 * stays.
 */
#include "game/garage/GarageTypes.h"

#include "engine/core/Registry.h"
#include "game/garage/CarSelector.h"
#include "game/garage/DetailsLoader.h"
#include "game/garage/GRCamRotate.h"
#include "game/garage/LiveryTypes.h"
#include "game/garage/LookTextures.h"
#include "game/garage/carpartmaterial.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/platecontroller.h"
#include "game/garage/TuningLoader.h"
#include "game/garage/upgradestore.h"
#include "game/garage/textureController.h"
#include "game/garage/carselection.h"
#include "game/garage/showcasecam.h"

namespace engine {

// Fills one car record from an object value. An absent key leaves its member as it was, so a fresh
// record keeps its defaults. An unknown key throws, so a misspelling such as "Price" for "price"
// stops the read instead of being ignored. Keys handled before the throw have already changed d.
void FieldTraits<game::carselection::VehicleSetting>::assign(game::carselection::VehicleSetting& d, const Value& v,
                                                             const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    // A new key needs a branch here and its name in the message at the end, which tells the
    // scene's author what is accepted.
    if (key == "vehicle")
      FieldTraits<Handle<GameObject>>::assign(d.vehicle, value, r);
    else if (key == "price")
      FieldTraits<int>::assign(d.price, value, r);
    else if (key == "Unlocked")
      FieldTraits<bool>::assign(d.Unlocked, value, r);
    else if (key == "statsvalue")
      FieldTraits<std::vector<float>>::assign(d.statsvalue, value, r);
    else
      throw FieldError("unknown key \"" + key + "\" in a car record (vehicle, price, Unlocked, statsvalue)");
  }
}

// Reads one showroom car under the same rules. Given only a name, price 12000 and Torque 0.8, a
// new record has Unlocked false and the other two bars at 0. "Unlocked": true makes the car owned
// with no purchase, because CarSelector::start() only adds ownership. The bar values are not
// range-checked here and become the bars' targets as they stand, so the scene must keep them in
// 0..1.
void FieldTraits<game::CarSelector::Cars>::assign(game::CarSelector::Cars& d, const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    if (key == "name")
      FieldTraits<std::string>::assign(d.name, value, r);
    else if (key == "carObj")
      FieldTraits<Handle<GameObject>>::assign(d.carObj, value, r);
    else if (key == "price")
      FieldTraits<int>::assign(d.price, value, r);
    else if (key == "Unlocked")
      FieldTraits<bool>::assign(d.Unlocked, value, r);
    else if (key == "Torque")
      FieldTraits<float>::assign(d.Torque, value, r);
    else if (key == "HorsePower")
      FieldTraits<float>::assign(d.HorsePower, value, r);
    else if (key == "BrakeTorque")
      FieldTraits<float>::assign(d.BrakeTorque, value, r);
    else
      throw FieldError("unknown key \"" + key +
                       "\" in a showroom car (name, carObj, price, Unlocked, Torque, HorsePower, BrakeTorque)");
  }
}

}  // namespace engine

namespace game {

// Each statement below is one chain: add<T>() names the class and the calls after it attach to
// that class, up to the semicolon. The compiler checks the member pointers but not the strings, so
// a typo in a string, or a string paired with the wrong member, still compiles.
void registerGarageTypes(engine::Registry& r) {
  // The function's own address is the key, so a later call for which once() answers false returns
  // before any type is added.
  if (!r.once(registerGarageTypes)) return;
  registerLiveryTypes(r);
  // Names such as "rewadedvideobtn" and "parikingnewmode" are spelled alike in string and member;
  // change a string only together with the scenes that use it. "next", "prev", "BuyFunc" and
  // "BackFunc" are entries of CarSelector too, so the same name reaches different code depending
  // on the component it is used on.
  r.add<carselection>("carselection")
      .field("Cars", &carselection::Cars)
      .field("vehicleSetting", &carselection::vehicleSetting)
      .field("carnum", &carselection::carnum)
      .field("garage", &carselection::garage)
      .field("careerbool", &carselection::careerbool)
      .field("FrontCamber", &carselection::FrontCamber)
      .field("BackCamber", &carselection::BackCamber)
      .field("Frontsuspension", &carselection::Frontsuspension)
      .field("LatencyTime", &carselection::LatencyTime)
      .field("carcolormanage", &carselection::carcolormanage)
      .field("painter", &carselection::painter)
      .field("CarPrice", &carselection::CarPrice)
      .field("carpriceObj", &carselection::carpriceObj)
      .field("Buy", &carselection::Buy)
      .field("Select", &carselection::Select)
      .field("rewadedvideobtn", &carselection::rewadedvideobtn)
      .field("Locked", &carselection::Locked)
      .field("NotMoney", &carselection::NotMoney)
      .field("MoneyText", &carselection::MoneyText)
      .field("stats", &carselection::stats)
      .field("stats_cars", &carselection::stats_cars)
      .field("slidersusp", &carselection::slidersusp)
      .field("permissiondailog", &carselection::permissiondailog)
      .field("Privacypolicepanel", &carselection::Privacypolicepanel)
      .field("gametutorialpanel", &carselection::gametutorialpanel)
      .field("menu", &carselection::menu)
      .field("levelselection", &carselection::levelselection)
      .field("mesh_for_sticker", &carselection::mesh_for_sticker)
      .method("next", &carselection::next)
      .method("prev", &carselection::prev)
      .method("BuyFunc", &carselection::BuyFunc)
      .method("unlockcars", &carselection::unlockcars)
      .method("givecoins", &carselection::givecoins)
      .method("selectcar", &carselection::selectcar)
      .method("updatecar", &carselection::updatecar)
      .method("settings_back", &carselection::settings_back)
      .method("BackFunc", &carselection::BackFunc)
      .method("back", &carselection::back)
      .method("updatecars", &carselection::updatecars)
      .method("garagebtn", &carselection::garagebtn)
      .method("menu_home", &carselection::menu_home)
      .method("setcareerbool", &carselection::setcareerbool)
      .method("suspension", &carselection::suspension)
      .method("move", &carselection::move)
      .method("SetFrontCamber", &carselection::SetFrontCamber)
      .method("SetBackCamber", &carselection::SetBackCamber)
      .method("backupgrade", &carselection::backupgrade)
      .method("meshcolliderforstrickerdetection", &carselection::meshcolliderforstrickerdetection)
      .method("meshcolliderforstrickerback", &carselection::meshcolliderforstrickerback)
      .method("driving", &carselection::driving)
      .method("parking", &carselection::parking)
      .method("parikingnewmode", &carselection::parikingnewmode)
      .method("freemode", &carselection::freemode)
      .method("driving_select", &carselection::driving_select)
      .method("Givevehicle", &carselection::Givevehicle)
      .method("Load", &carselection::Load)
      .method("statsfunc", &carselection::statsfunc)
      .method("showpermissionpanel", &carselection::showpermissionpanel)
      .method("show", &carselection::show)
      .method("save_suspesion_values", &carselection::save_suspesion_values)
      .method("tellPaintScreen", &carselection::tellPaintScreen);
  r.add<LookTextures>("LookTextures").field("textures", &LookTextures::textures);
  // CarLook::apply() indexes two of these lists: color by "bodycolor" + n when a palette colour is
  // worn, and vehicleSetting by the car number. Their order in the scene is therefore part of the
  // saved data. With "bodycolor7" = 3 car 7 wears the fourth palette colour; a colour inserted at
  // the front would give it what was the third, so add new ones at the end.
  r.add<paintcontroller>("paintcontroller")
      .field("color", &paintcontroller::color)
      .field("price", &paintcontroller::price)
      .field("vehicleSetting", &paintcontroller::vehicleSetting)
      .field("sparymat", &paintcontroller::sparymat)
      .field("spray1", &paintcontroller::spray1)
      .field("texturescript", &paintcontroller::texturescript)
      .field("NotMoneySound", &paintcontroller::NotMoneySound)
      .field("CarPrice", &paintcontroller::CarPrice)
      .field("paintpriceObj", &paintcontroller::paintpriceObj)
      .field("Buy", &paintcontroller::Buy)
      .field("reward_btn", &paintcontroller::reward_btn)
      .field("Select", &paintcontroller::Select)
      .field("Locked", &paintcontroller::Locked)
      .field("NotMoney", &paintcontroller::NotMoney)
      .field("rewardpenl", &paintcontroller::rewardpenl)
      .field("checkprefebvalue", &paintcontroller::checkprefebvalue)
      .method("ActiveCurrentColor", &paintcontroller::ActiveCurrentColor)
      .method("activedefaultcolor", &paintcontroller::activedefaultcolor)
      .method("BuyFunc", &paintcontroller::BuyFunc)
      .method("unlockpaint", &paintcontroller::unlockpaint)
      .method("back", &paintcontroller::back)
      .method("checktexture", &paintcontroller::checktexture)
      .method("SetCarSelected", &paintcontroller::SetCarSelected)
      .method("getcolor", &paintcontroller::getcolor)
      .method("updatecolors", &paintcontroller::updatecolors)
      .method("Activespray", &paintcontroller::Activespray)
      .method("OnDisablebuy", &paintcontroller::OnDisablebuy);
  // The order of texturecar, color and flagstexture matters in the same way, since stored numbers
  // pick the skin, tint and flag from them. color is the tint list for catalogue skins here, not
  // the palette that paintcontroller registers under the same name. Of the two reward buttons, a
  // PriceWidgets can carry one, so showPrice() switches one per call.
  r.add<textureController>("textureController")
      .field("texturecar", &textureController::texturecar)
      .field("color", &textureController::color)
      .field("flagstexture", &textureController::flagstexture)
      .field("price", &textureController::price)
      .field("flagprice", &textureController::flagprice)
      .field("vehicleSetting", &textureController::vehicleSetting)
      .field("paintscript", &textureController::paintscript)
      .field("NotMoneySound", &textureController::NotMoneySound)
      .field("CarPrice", &textureController::CarPrice)
      .field("paintpriceObj", &textureController::paintpriceObj)
      .field("Buy", &textureController::Buy)
      .field("reward_btn", &textureController::reward_btn)
      .field("reward_btn_2", &textureController::reward_btn_2)
      .field("Select", &textureController::Select)
      .field("Locked", &textureController::Locked)
      .field("NotMoney", &textureController::NotMoney)
      .field("rewardpenl", &textureController::rewardpenl)
      .field("checkprefebvalue", &textureController::checkprefebvalue)
      .method("ActiveCurrentColor", &textureController::ActiveCurrentColor)
      .method("nulltexture", &textureController::nulltexture)
      .method("Activeflag", &textureController::Activeflag)
      .method("nullflag", &textureController::nullflag)
      .method("BuyFunc", &textureController::BuyFunc)
      .method("skinunlock", &textureController::skinunlock)
      .method("back", &textureController::back)
      .method("checktexture", &textureController::checktexture)
      .method("SetCarSelected", &textureController::SetCarSelected)
      .method("setboolvalue", &textureController::setboolvalue)
      .method("spriteget", &textureController::spriteget)
      .method("defaulttexture", &textureController::defaulttexture)
      .method("closecustome", &textureController::closecustome)
      .method("OnAwake", &textureController::OnAwake)
      .method("updatecolors", &textureController::updatecolors);
  r.add<carpartmaterial>("carpartmaterial").field("prefix", &carpartmaterial::prefix);
  // "vehicleSetting" is a field of five classes here, each binding its own member, so rows cannot
  // simply be copied between components. CarLook reads color_car1 from a paintcontroller row, but
  // Texture_car1, flagmat and flag from a textureController row. In those two lists the same
  // position must mean the same car.
  r.add<platecontroller>("platecontroller")
      .field("textureplate", &platecontroller::textureplate)
      .field("price", &platecontroller::price)
      .field("vehicleSetting", &platecontroller::vehicleSetting)
      .field("cam", &platecontroller::cam)
      .field("NotMoneySound", &platecontroller::NotMoneySound)
      .field("CarPrice", &platecontroller::CarPrice)
      .field("Locked", &platecontroller::Locked)
      .field("paintpriceObj", &platecontroller::paintpriceObj)
      .field("Buy", &platecontroller::Buy)
      .field("Select", &platecontroller::Select)
      .field("reward_btn", &platecontroller::reward_btn)
      .field("NotMoney", &platecontroller::NotMoney)
      .field("rewardpenl", &platecontroller::rewardpenl)
      .method("ActiveCurrentColor", &platecontroller::ActiveCurrentColor)
      .method("spriteget", &platecontroller::spriteget)
      .method("BuyFunc", &platecontroller::BuyFunc)
      .method("plateunlock", &platecontroller::plateunlock)
      .method("back", &platecontroller::back)
      .method("reset", &platecontroller::reset)
      .method("updatecolors", &platecontroller::updatecolors)
      .method("coloscheck", &platecontroller::coloscheck);
  // "inputfield" and "input" are two separate fields, and "numberplates" is not the class
  // numberplate registered next, whose field is "numberplatetxt". Check which one a scene means
  // before changing any.
  r.add<TextController>("TextController")
      .field("numberplates", &TextController::numberplates)
      .field("frontplate", &TextController::frontplate)
      .field("inputfield", &TextController::inputfield)
      .field("input", &TextController::input)
      .field("editnumberplate", &TextController::editnumberplate)
      .method("done", &TextController::done)
      .method("display", &TextController::display)
      .method("settextcolor", &TextController::settextcolor);
  r.add<numberplate>("numberplate").field("numberplatetxt", &numberplate::numberplatetxt);
  // The panel is "NotMoneyupgrade" here, while the other shop screens and CarSelector register
  // "NotMoney", so scene data copied from one of those needs the name changed. Prices are split
  // over three fields: "price", "EnginePrice" and "horanprice".
  r.add<upgradestore>("upgradestore")
      .field("price", &upgradestore::price)
      .field("EnginePrice", &upgradestore::EnginePrice)
      .field("horanprice", &upgradestore::horanprice)
      .field("CamberPanel", &upgradestore::CamberPanel)
      .field("suspensionpanel", &upgradestore::suspensionpanel)
      .field("camberLock", &upgradestore::camberLock)
      .field("suspensionLock", &upgradestore::suspensionLock)
      .field("engineset1", &upgradestore::engineset1)
      .field("engineset2", &upgradestore::engineset2)
      .field("rewardpenl", &upgradestore::rewardpenl)
      .field("CarPrice", &upgradestore::CarPrice)
      .field("Locked", &upgradestore::Locked)
      .field("paintpriceObj", &upgradestore::paintpriceObj)
      .field("Buy", &upgradestore::Buy)
      .field("Select", &upgradestore::Select)
      .field("reward_btn", &upgradestore::reward_btn)
      .field("NotMoneyupgrade", &upgradestore::NotMoneyupgrade)
      .field("NotMoneySound", &upgradestore::NotMoneySound)
      .method("setcamberbool", &upgradestore::setcamberbool)
      .method("setsuspensionbool", &upgradestore::setsuspensionbool)
      .method("sethornbool", &upgradestore::sethornbool)
      .method("setenginebool", &upgradestore::setenginebool)
      .method("openCamberPanel", &upgradestore::openCamberPanel)
      .method("opensuspenion", &upgradestore::opensuspenion)
      .method("Enginenumber", &upgradestore::Enginenumber)
      .method("hornnumber", &upgradestore::hornnumber)
      .method("selectengine", &upgradestore::selectengine)
      .method("BuyFunc", &upgradestore::BuyFunc)
      .method("upgrade_unlock", &upgradestore::upgrade_unlock)
      .method("back", &upgradestore::back);
  // Fields only, so nothing here can be called by name. The front bumper, rear bumper, side skirt
  // and spoiler each have a Selected field beside their parts; hoods, roofs and wheels register
  // none.
  r.add<TuningLoader>("TuningLoader")
      .field("CarNumber", &TuningLoader::CarNumber)
      .field("FrontBumpers", &TuningLoader::FrontBumpers)
      .field("RearBumpers", &TuningLoader::RearBumpers)
      .field("SideSkirts", &TuningLoader::SideSkirts)
      .field("Hoods", &TuningLoader::Hoods)
      .field("Roofs", &TuningLoader::Roofs)
      .field("Spoilers", &TuningLoader::Spoilers)
      .field("FrontLeftWheels", &TuningLoader::FrontLeftWheels)
      .field("FrontRightWheels", &TuningLoader::FrontRightWheels)
      .field("RearLeftWheels", &TuningLoader::RearLeftWheels)
      .field("RearRightWheels", &TuningLoader::RearRightWheels)
      .field("FrontBumperSelected", &TuningLoader::FrontBumperSelected)
      .field("RearBumperSelected", &TuningLoader::RearBumperSelected)
      .field("SideSkirtSelected", &TuningLoader::SideSkirtSelected)
      .field("SpoilerSelected", &TuningLoader::SpoilerSelected)
      .field("LoadPlate", &TuningLoader::LoadPlate)
      .field("PlateTextLoaded", &TuningLoader::PlateTextLoaded)
      .field("RearPlateText", &TuningLoader::RearPlateText)
      .field("FrontPlateText", &TuningLoader::FrontPlateText);
  r.add<upgradevehicle>("upgradevehicle")
      .field("vehicleSetting", &upgradevehicle::vehicleSetting)
      .field("slidersusp", &upgradevehicle::slidersusp);
  // The string "Cars" binds the member cars; Cars inside the class is the record type. CarSelected
  // is left out, and start() overwrites it from the preferences in any case. TotalCar may stay 0
  // for the whole list, StartMoney counts only until a balance is stored, and play() does nothing
  // for an empty clip name.
  r.add<CarSelector>("CarSelector")
      .field("Cars", &CarSelector::cars)
      .field("TotalCar", &CarSelector::TotalCar)
      .field("StartMoney", &CarSelector::StartMoney)
      .field("LockText", &CarSelector::LockText)
      .field("PriceText", &CarSelector::PriceText)
      .field("NameText", &CarSelector::NameText)
      .field("MoneyText", &CarSelector::MoneyText)
      .field("TorqueBar", &CarSelector::TorqueBar)
      .field("HorsePowerBar", &CarSelector::HorsePowerBar)
      .field("BrakeTorqueBar", &CarSelector::BrakeTorqueBar)
      .field("Buy", &CarSelector::Buy)
      .field("Select", &CarSelector::Select)
      .field("NotMoney", &CarSelector::NotMoney)
      .field("BlurEffect", &CarSelector::BlurEffect)
      .field("BuySound", &CarSelector::BuySound)
      .field("NotMoneySound", &CarSelector::NotMoneySound)
      .field("ButtonSound", &CarSelector::ButtonSound)
      .method("next", &CarSelector::next)
      .method("prev", &CarSelector::prev)
      .method("BuyFunc", &CarSelector::BuyFunc)
      .method("SelectFunc", &CarSelector::SelectFunc)
      .method("BackFunc", &CarSelector::BackFunc)
      .method("NotMoneyBack", &CarSelector::NotMoneyBack);
  // CarController needs no entry, since start() sets it from the car's own object. CarName is
  // joined straight to the key words, so it must match the garage's name letter for letter; a name
  // with nothing saved under it gives camber 0 and suspension 0.1.
  r.add<DetailsLoader>("DetailsLoader").field("CarName", &DetailsLoader::CarName);
  // setEnabled is inherited, so its pointer names engine::Component. The turn speed is a constant
  // with no field to set: at 60 frames a second, 0.3 degrees a frame makes 18 degrees a second, a
  // full turn in 20 seconds.
  r.add<GRCamRotate>("GRCamRotate").method("setEnabled", &engine::Component::setEnabled);  // the painter holds the stand
  r.add<showcasecam>("showcasecam").field("rotationPoint", &showcasecam::rotationPoint);
}

}  // namespace game
