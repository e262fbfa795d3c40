/*
 * Keeps saved images on disk in an album folder named after the product, with the player's
 * permission in a small file beside the album. save() needs an earlier requestPermission() that
 * was granted, because permission() reads the answer back from that file each time and nothing is
 * cached. The root folder is settled at first use, and the album, image and permission paths are
 * built from it. Failed writes and reads are rethrown as GalleryError, keeping their message.
 */
#include "engine/services/Gallery.h"

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/core/AtomicFile.h"
#include "engine/services/Device.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
void note(const std::string& text) {
  if (Engine::exists()) Engine::get().log().info(text);
}
}  // namespace

Gallery::Gallery(const Settings& s, std::string productName, std::function<std::string()> defaultFolder)
    : productName_(std::move(productName)), defaultFolder_(std::move(defaultFolder)) {
  // An absent key leaves folder_ empty for folder() to fill in later, while a key set to "" is
  // refused.
  if (s.has("galleryFolder")) {
    folder_ = s.getString("galleryFolder");
    if (folder_.empty()) s.fail("galleryFolder", "must name a folder");
  }
  grant_ = s.getChoice("galleryAnswer", {"grant", "refuse"}, "grant") == "grant";
  // -1 is both the default and "no limit", and leaves freeBytes_ unset. 0 is a real limit, a
  // fraction is cut (10.5 becomes 10), and -2 is an error.
  const double free = s.getNumber("galleryFreeBytes", -1);
  if (free >= 0) freeBytes_ = static_cast<std::size_t>(free);
  else if (free != -1) s.fail("galleryFreeBytes", "must be -1 (no limit) or a number of bytes");
}

Gallery& Gallery::install(Engine& engine, const Settings& settings) {
  if (engine.subsystem<Gallery>()) throw std::logic_error("the engine has a gallery already");
  // The name is copied now, so the device must be installed first to supply it, and renaming the
  // product later does not move the album. The folder is different: the lambda looks for the
  // device when it runs.
  Device* device = engine.subsystem<Device>();
  const std::string product = device ? device->productName() : settings.getString("productName", "DrivingSchool");
  // Asked only when the gallery is first used, so installing it makes no folder.
  auto beside = [&engine]() {
    Device* d = engine.subsystem<Device>();
    // Trailing slashes must go: "/data/" would give "/data/-gallery", inside the data folder,
    // instead of "/data-gallery".
    std::string data = d ? d->dataFolder() : "drivingschool";
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    return data + "-gallery";
  };
  return static_cast<Gallery&>(engine.addSubsystem(std::make_unique<Gallery>(settings, product, beside)));
}

Gallery* Gallery::find() { return Engine::exists() ? Engine::get().subsystem<Gallery>() : nullptr; }

Gallery& Gallery::current() {
  Gallery* g = find();
  if (!g) throw MissingReference("no gallery installed in the engine");
  return *g;
}

const std::string& Gallery::folder() const {
  // folder_ is mutable so that const queries can settle it. Through the device this first use may
  // create the data folder; setFolder("") makes the question come up again.
  if (folder_.empty()) folder_ = defaultFolder_ ? defaultFolder_() : "drivingschool-gallery";
  return folder_;
}

std::string Gallery::permissionFile() const { return (fs::path(folder()) / "permission").string(); }

GalleryPermission Gallery::permission() const {
  std::ifstream f(permissionFile());
  int v = 0;
  // A missing file, text that is no number, or a value such as 7 reads as never asked. The range
  // is checked before the cast.
  if (!(f >> v) || v < 0 || v > 2) return GalleryPermission::NotAsked;
  return static_cast<GalleryPermission>(v);
}

GalleryPermission Gallery::requestPermission() {
  const GalleryPermission answer = grant_ ? GalleryPermission::Granted : GalleryPermission::Refused;
  std::error_code ec;
  fs::create_directories(folder(), ec);
  // The enumerator's number is the file format ("1" for granted), so renumbering GalleryPermission
  // would change the meaning of files already written.
  const std::string text = std::to_string(static_cast<int>(answer)) + "\n";
  try {
    writeFileAtomic(permissionFile(), text.data(), text.size());
  } catch (const FileWriteError& e) {
    throw GalleryError(e.what());
  }
  note(std::string("gallery permission ") + (grant_ ? "granted" : "refused"));
  return answer;
}

std::string Gallery::pathFor(const std::string& name) const { return (fs::path(folder()) / album() / name).string(); }

bool Gallery::exists(const std::string& name) const {
  std::error_code ec;
  return fs::is_regular_file(pathFor(name), ec);
}

std::string Gallery::save(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = pathFor(name);
  // A slash would let the name leave the album: "../permission" would land on the permission file
  // itself.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    throw GalleryError(path + ": not a file name in the album");
  if (permission() != GalleryPermission::Granted)
    throw GalleryError(path + ": cannot save the image (the gallery permission is not granted)");
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) throw GalleryError(path + ": cannot make the album (" + ec.message() + ")");
  AtomicWriteOptions options;
  options.spaceLeft = freeBytes_;
  try {
    writeFileAtomic(path, bytes, options);
  } catch (const FileWriteError& e) {
    throw GalleryError(e.what());
  }
  // Charged after the write succeeded, so a failed save costs nothing: with 1000 bytes free,
  // saving 400 leaves 600.
  if (freeBytes_) *freeBytes_ -= bytes.size();
  note("gallery saved " + path);
  return path;
}

std::vector<unsigned char> Gallery::read(const std::string& path) const {
  try {
    return readFileBytes(path);
  } catch (const std::runtime_error& e) {
    throw GalleryError(e.what());
  }
}

Texture Gallery::loadTexture(const std::string& path) const {
  try {
    return readPng(path);
  } catch (const std::runtime_error& e) {
    throw GalleryError(e.what());
  }
}

}  // namespace engine
