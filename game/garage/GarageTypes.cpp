#include "game/garage/GarageTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/garage/CarSelector.h"
#include "game/garage/DetailsLoader.h"
#include "game/garage/GRCamRotate.h"
#include "game/garage/LiveryTypes.h"
#include "game/garage/carselection.h"
#include "game/garage/showcasecam.h"

namespace engine {

void FieldTraits<game::carselection::VehicleSetting>::assign(game::carselection::VehicleSetting& d, const Value& v,
                                                             const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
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

void registerGarageTypes(engine::Registry& r) {
  if (!r.once(registerGarageTypes)) return;
  registerLiveryTypes(r);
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
  r.add<DetailsLoader>("DetailsLoader").field("CarName", &DetailsLoader::CarName);
  r.add<GRCamRotate>("GRCamRotate");
  r.add<showcasecam>("showcasecam").field("rotationPoint", &showcasecam::rotationPoint);
}

}  // namespace game
