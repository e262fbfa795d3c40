#pragma once
// The device's photo gallery: the player's permission to write to it, saving an
// image's bytes into an album, the path of a saved image, and reading it back.
//
// The album is named after the product: productName + "_Livery". The
// permission answer is remembered by the gallery itself (as a phone does), not
// in the game's preferences store.
//
// Headless (the only gallery this build has) it is a folder standing for the
// phone's gallery, never the game's data folder. Settings (defaults in brackets):
//   galleryFolder     the folder holding the albums  [the data folder's path + "-gallery"]
//   galleryAnswer     "grant" or "refuse": what the player answers when asked  ["grant"]
//   galleryFreeBytes  bytes the disk still takes; -1 for no limit  [-1]
// The permission is remembered in "<galleryFolder>/permission" (0 never asked,
// 1 granted, 2 refused).
//
// The gallery lives with the engine as a subsystem: install() adds one,
// current() finds the current engine's and find() answers null when there is none.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Settings.h"

namespace engine {

class Texture;

class GalleryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class GalleryPermission { NotAsked = 0, Granted = 1, Refused = 2 };

class Gallery : public Subsystem {
 public:
  // `defaultFolder` is asked (once, at first use) when the settings name no galleryFolder.
  Gallery(const Settings& settings, std::string productName, std::function<std::string()> defaultFolder = {});

  // Made from the settings and the engine's device (product name, data folder).
  static Gallery& install(Engine& engine, const Settings& settings);
  static Gallery& current();
  static Gallery* find();

  // ---- permission
  GalleryPermission permission() const;
  // Asks the player (the answer comes from galleryAnswer) and remembers the
  // answer. Throws GalleryError when the answer cannot be remembered.
  GalleryPermission requestPermission();

  // ---- images
  const std::string& folder() const;
  std::string album() const { return productName_ + "_Livery"; }
  // Where an image of that name in the album is (or would be).
  std::string pathFor(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Writes the bytes as `name` in the album, atomically, and answers its path.
  // Throws GalleryError naming the file without permission, on a full disk or
  // any failed write; the old image (if any) is then left whole and no part of
  // the new one stays behind.
  std::string save(const std::string& name, const std::vector<unsigned char>& bytes);
  // The bytes of a saved image (a path from pathFor or save). Throws
  // GalleryError naming the file when it is missing or cannot be read.
  std::vector<unsigned char> read(const std::string& path) const;
  // A saved PNG image as a texture, at full size. Throws GalleryError naming
  // the file when it is missing, unreadable or not a whole PNG.
  Texture loadTexture(const std::string& path) const;

  // ---- for tests and the app
  void setAnswer(bool grant) { grant_ = grant; }
  void setFolder(const std::string& folder) { folder_ = folder; }
  // Empty: no limit.
  void setFreeBytes(std::optional<std::size_t> bytes) { freeBytes_ = bytes; }

 private:
  std::string permissionFile() const;

  std::string productName_;
  std::function<std::string()> defaultFolder_;
  mutable std::string folder_;
  bool grant_ = true;
  std::optional<std::size_t> freeBytes_;
};

}  // namespace engine
