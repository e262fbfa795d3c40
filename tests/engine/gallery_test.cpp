// The atomic file write and the photo gallery stand-in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "engine/core/Engine.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/core/AtomicFile.h"
#include "engine/services/Device.h"
#include "engine/services/Gallery.h"
#include "engine/services/Settings.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// fails when the file is missing.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Every file left in a folder, by name.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a missing folder gives an empty list where the plain iterator would throw.
  // The order of a directory listing is unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The new contents are 3 bytes and the old ones 12, so overwriting in place without truncating
// would leave a visible tail.
TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  TempDir dir("atomic");
  const std::string path = dir.write("store.bin", "old contents");
  writeFileAtomic(path, bytesOf("new"));
  EXPECT_EQ(slurp(path), "new");
  EXPECT_EQ(filesIn(dir.path("")), std::vector<std::string>{"store.bin"});
  EXPECT_EQ(readFileBytes(path), bytesOf("new"));
}

TEST(AtomicFile, AFullDiskLeavesTheOldFileWholeAndNoPartOfTheNewOne) {
  TempDir dir("atomic");
  const std::string path = dir.write("store.bin", "old contents");
  AtomicWriteOptions full;
  // Room for 3 bytes against the 17 that are written, so the write cannot complete.
  full.spaceLeft = 3;
  try {
    writeFileAtomic(path, bytesOf("a longer new file"), full);
    FAIL() << "the write into a full disk succeeded";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No space"), std::string::npos) << e.what();
  }
  EXPECT_EQ(slurp(path), "old contents");
  EXPECT_EQ(filesIn(dir.path("")), std::vector<std::string>{"store.bin"});
}

// The parent folders are not created on demand: both writing and reading fail when they are
// missing.
TEST(AtomicFile, AWriteIntoAMissingFolderIsReportedWithItsPath) {
  TempDir dir("atomic");
  const std::string path = dir.path("no/such/folder/file.png");
  EXPECT_THROW(writeFileAtomic(path, bytesOf("x")), FileWriteError);
  EXPECT_THROW(readFileBytes(path), std::runtime_error);
}

// The process dies after the new bytes are on the disk but before the rename:
// the file a reader finds is still the old one, whole.
TEST(AtomicFile, AKillBetweenTheTemporaryFileAndTheRenameLeavesTheOldFileWhole) {
  TempDir dir("atomic");
  const std::string path = dir.write("livery.png", "the old image");
  // The child works on the same folder on disk but on its own copy of memory, so the parent can
  // learn the outcome only from the exit status and the files.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AtomicWriteOptions killed;
    // _exit runs no destructors or exit handlers. The child therefore stops as a killed process
    // would, and its copy of dir never cleans up the folder that the parent is about to inspect.
    killed.beforeRename = [] { _exit(7); };
    try {
      writeFileAtomic(path, bytesOf("the new image, longer"), killed);
    } catch (...) {
    }
    // Reached when the write returned or threw without running the hook to its end. Status 0 lets
    // the parent tell this from the 7 of the hook, and the child never goes on into the other
    // tests.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS has a meaning only for a child that exited normally, so this check comes first.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 7) << "the child did not reach the rename";
  EXPECT_EQ(slurp(path), "the old image");
  // The next write goes through and takes the leftover temporary file with it.
  writeFileAtomic(path, bytesOf("the new image"));
  EXPECT_EQ(slurp(path), "the new image");
  EXPECT_EQ(filesIn(dir.path("")), std::vector<std::string>{"livery.png"});
}

// The extra settings are applied after the two folders, so a test can replace those as well:
// passing "galleryFolder=" overrides the folder set here.
Settings settingsFor(const TempDir& dir, std::vector<std::string> extra = {}) {
  Settings s;
  s.applyOverride("galleryFolder=" + dir.path("gallery"));
  s.applyOverride("dataFolder=" + dir.path("data"));
  s.applyOverrides(extra);
  return s;
}

TEST(Gallery, AlbumIsNamedAfterTheProductAndLivesOutsideTheDataFolder) {
  TempDir dir("gallery");
  Engine engine;
  Settings s;
  // No galleryFolder is given here, so the folder is derived from the data folder: data becomes
  // data-gallery, a sibling and not a child of it.
  s.applyOverride("dataFolder=" + dir.path("data"));
  s.applyOverride("productName=Academy");
  Device::install(engine, s);
  Gallery& g = Gallery::install(engine, s);
  EXPECT_EQ(&Gallery::current(), &g);
  EXPECT_EQ(g.album(), "Academy_Livery");
  EXPECT_EQ(g.folder(), dir.path("data") + "-gallery");
  EXPECT_EQ(g.pathFor("Livery_21.png"), dir.path("data") + "-gallery/Academy_Livery/Livery_21.png");
  // An engine takes one Gallery; a second install is a programming error and not a replacement.
  EXPECT_THROW(Gallery::install(engine, s), std::logic_error);
}

TEST(Gallery, PermissionIsAskedOnceAndTheRealAnswerIsRemembered) {
  struct Case {
    const char* answer;
    GalleryPermission remembered;
  };
  for (const Case c : {Case{"grant", GalleryPermission::Granted}, Case{"refuse", GalleryPermission::Refused}}) {
    SCOPED_TRACE(c.answer);
    TempDir dir("gallery");
    const Settings s = settingsFor(dir, {std::string("galleryAnswer=") + c.answer});
    {
      // The inner block destroys this Gallery before the next one is built from the same settings,
      // so the answer seen there must have been stored outside the object.
      Gallery g(s, "DrivingSchool");
      EXPECT_EQ(g.permission(), GalleryPermission::NotAsked);
      EXPECT_EQ(g.requestPermission(), c.remembered);
      EXPECT_EQ(g.permission(), c.remembered);
    }
    // A later launch finds the answer given before.
    Gallery again(s, "DrivingSchool");
    EXPECT_EQ(again.permission(), c.remembered);
  }
}

TEST(Gallery, SavedBytesReadBackFromTheAlbum) {
  TempDir dir("gallery");
  Gallery g(settingsFor(dir), "DrivingSchool");
  // No galleryAnswer is set, and the save below succeeds, so the answer is a grant unless the
  // settings say otherwise.
  g.requestPermission();
  const std::string path = g.save("Livery_30.png", bytesOf("picture"));
  EXPECT_EQ(path, dir.path("gallery/DrivingSchool_Livery/Livery_30.png"));
  EXPECT_TRUE(g.exists("Livery_30.png"));
  EXPECT_EQ(g.read(path), bytesOf("picture"));
  // Saving under a name already in the album replaces that picture; no second name is made up.
  g.save("Livery_30.png", bytesOf("second"));
  EXPECT_EQ(g.read(path), bytesOf("second"));
  // pathFor() only builds a path. Whether the file exists is found out by read().
  EXPECT_THROW(g.read(g.pathFor("Livery_31.png")), GalleryError);
  EXPECT_FALSE(fs::exists(dir.path("data"))) << "the gallery wrote into the game's data folder";
}

// Refused permission and a full disk fail the save with the file's name; the
// image saved before stays whole and nothing of the new one is left.
TEST(Gallery, ARefusedOrFullGalleryReportsTheSaveAndKeepsTheOldImage) {
  struct Case {
    const char* what;
    std::vector<std::string> settings;
    const char* says;
  };
  // The 4 free bytes are fewer than the 18 of the new image. The first save in the loop uses
  // settings without either limit, so the old image always gets written.
  const std::vector<Case> cases = {
      {"refused permission", {"galleryAnswer=refuse"}, "permission"},
      {"full disk", {"galleryFreeBytes=4"}, "No space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("gallery");
    Gallery g(settingsFor(dir), "DrivingSchool");
    g.requestPermission();
    const std::string path = g.save("Livery_00.png", bytesOf("old"));
    Gallery h(settingsFor(dir, c.settings), "DrivingSchool");
    // Asking again replaces the stored grant with a refusal. The full disk case does not ask: it
    // relies on the grant that g left behind, and without it the save would fail over permission
    // and not over space.
    if (std::string(c.what) == "refused permission") h.requestPermission();
    try {
      h.save("Livery_00.png", bytesOf("a bigger new image"));
      FAIL() << "the save succeeded";
    } catch (const GalleryError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(slurp(path), "old");
    EXPECT_EQ(filesIn(dir.path("gallery/DrivingSchool_Livery")), std::vector<std::string>{"Livery_00.png"});
  }
}

TEST(Gallery, ASavedPictureLoadsBackAsATextureAndADamagedOneIsReported) {
  TempDir dir("gallery");
  Gallery g(settingsFor(dir), "DrivingSchool");
  g.requestPermission();
  Texture picture(3, 2);
  // Two different colours in opposite corners, so a flipped image or swapped red and blue channels
  // would not compare equal.
  picture.setPixel(0, 0, {1, 0, 0, 1});
  picture.setPixel(2, 1, {0, 0, 1, 1});
  // writePng() goes round save(), so the album folder must be made here first. The name "x" serves
  // only to get at its parent folder.
  fs::create_directories(fs::path(g.pathFor("x")).parent_path());
  writePng(g.pathFor("Livery_10.png"), picture);
  const Texture back = g.loadTexture(g.pathFor("Livery_10.png"));
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.pixels(), picture.pixels());
  // save() stores bytes without checking that they are a picture; the damage is noticed on
  // loading.
  const std::string damaged = g.save("Livery_11.png", bytesOf("not a picture"));
  try {
    g.loadTexture(damaged);
    FAIL() << "a damaged picture loaded";
  } catch (const GalleryError& e) {
    EXPECT_NE(std::string(e.what()).find(damaged), std::string::npos) << e.what();
  }
  EXPECT_THROW(g.loadTexture(g.pathFor("Livery_12.png")), GalleryError);
}

TEST(Gallery, SavingBeforeAskingIsRefusedAndNamesOutsideTheAlbumAreRejected) {
  TempDir dir("gallery");
  Gallery g(settingsFor(dir), "DrivingSchool");
  EXPECT_THROW(g.save("Livery_00.png", bytesOf("x")), GalleryError);
  // Permission is granted before the loop, so the rejections in it are due to the names alone.
  g.requestPermission();
  for (const char* bad : {"", "..", "../escape.png", "a/b.png"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(g.save(bad, bytesOf("x")), GalleryError);
  }
  // Where "../escape.png" would land if it were joined to the album folder: one level up, in the
  // gallery folder.
  EXPECT_FALSE(fs::exists(dir.path("gallery/escape.png")));
}

TEST(Gallery, BadSettingsNameTheKey) {
  TempDir dir("gallery");
  for (const char* bad : {"galleryAnswer=maybe", "galleryFreeBytes=-5", "galleryFolder="}) {
    SCOPED_TRACE(bad);
    try {
      // Building the settings is inside the try as well, so the error may come from applying the
      // override or from the constructor.
      Gallery g(settingsFor(dir, {bad}), "DrivingSchool");
      FAIL() << "accepted";
    } catch (const SettingsError& e) {
      // The key is the text before the equals sign: "galleryFreeBytes=-5" gives
      // "galleryFreeBytes".
      const std::string key = std::string(bad).substr(0, std::string(bad).find('='));
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
