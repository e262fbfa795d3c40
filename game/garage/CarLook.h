#pragma once
// A car's stored look, put on its shared body and flag materials; the level
// scenes use the same materials, so this is what the car wears in play.
//
// Car n's finish is "set" + n (written with "set" by every finish screen), or
// "set" for a store from before there was one per car. Then:
//   colour   "defaultcolor" + n = 1 and finish 1: palette colour "bodycolor" + n;
//            otherwise factory colour "bodycolor" + n when "defaultcolor" + n is
//            0 and a colour was chosen, else factory colour 0;
//   texture  finish 2: skin "bodytexture" + n tinted "bodytexturecolor" + n
//            when "defaultmaterial" + n is 1, else the car's own texture
//            "bodytexture" + n; finish 3: the saved livery when n +
//            "customtexture" is 1 and it loads ("Livery_" + n + slot + ".png"
//            in the gallery's album, slot n + "Livery" - 99, 99..104), else as
//            finish 2 or 1; finish 0: the car's own texture; finish 1: none;
//   flag     catalogue flag "bodyflag" + n when "defaultflag" is 1 and the car
//            has one stored, else the car's own flag 0.
// A stored number outside its catalogue falls back to the factory look and is
// logged; a livery that does not load leaves the texture as it was.

#include <string>

namespace engine {
class Engine;
}

namespace game {

class paintcontroller;
class textureController;

struct CarLook {
  static int finish(engine::Engine& e, int car);
  // Both screens may be missing; what they do not give is left alone.
  static void apply(engine::Engine& e, const paintcontroller* paint, const textureController* skin, int car);
  static void applyAll(engine::Engine& e, const paintcontroller* paint, const textureController* skin);
  // Writes finish `f` for the car and as the last one chosen.
  static void setFinish(engine::Engine& e, int car, int f);
  // The livery's file name for a slot value, or "" when the slot is not 99..104.
  static std::string liveryFile(int car, int slot);
};

}  // namespace game
