#pragma once
// Scene and template files: object trees written as JSON (docs/scene-format.md).
//
// A file is parsed once into a compact form that names its component types and
// fields directly; building it creates the objects without touching JSON again,
// so a scene that is loaded many times and a template that is instantiated
// often pay for the text only once.
//
//   SceneFile menu = SceneFile::parse("content/scenes/menu.json");
//   engine.registerScene({3, menu.name(), [menu](Engine& e) { menu.build(e); }});
//
// Building runs in two passes: first every object and component of the file is
// created, each component given the fields that cannot hold references (values
// without a JSON object in them) as it is made; then the fields that may hold
// references are assigned, so references may point at any object of the file.
// Both passes finish before the engine runs creation callbacks, which is why
// build() belongs inside a scene's build function or a template
// (registerSceneFile and registerTemplateFile set that up).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

class Engine;
class GameObject;
struct FieldInfo;
struct TypeInfo;
class Registry;

// A file that cannot be read, parsed or built. The message names the file and,
// where they apply, the object (id and name), the component type and the field:
//   content/scenes/menu.json: object 12 "PlayButton": component Button: field "onClick": object 99 not found
struct SceneFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a data file of the same JSON form (a catalogue, a route book): syntax
// errors name the file, line and column, and a key given twice is rejected.
// Throws SceneFileError.
Value readDataFile(const std::string& path);

class SceneFile;

// The template files a scene may place instances of ("template": "Car"), by
// name; null for a name it does not know.
using TemplateLookup = std::function<const SceneFile*(const std::string& name)>;

class SceneFile {
 public:
  // Reads and checks the file: JSON syntax, ids and parents, layers and
  // transforms, component types and field names, and the instances it places
  // with their overrides. Component types must be registered before, in the
  // registry of the engine that exists now. Throws SceneFileError.
  static SceneFile parse(const std::string& path, const TemplateLookup& templates = {});
  // The same for text held in memory; `path` names it in errors and gives the
  // scene its default name.
  static SceneFile parseText(std::string_view text, const std::string& path, const TemplateLookup& templates = {});

  // Creates the objects and their components, then assigns every field.
  // Returns the first root object (null for a file without objects). Throws
  // SceneFileError for a value the field rejects or a dangling reference; the
  // engine then destroys what was built.
  GameObject* build(Engine& engine) const;

  const std::string& name() const { return name_; }  // "name" of the file, else its file stem
  const std::string& path() const { return path_; }
  size_t objectCount() const { return objects_.size(); }
  size_t rootCount() const;
  // Whether the file was read against this registry: its component types are
  // that registry's, and it builds only in that registry's engine.
  bool readFor(const Registry& r) const;

 private:
  struct Parser;
  class BuiltObjects;
  static SceneFile fromValue(Value root, const std::string& path, const TemplateLookup& templates);

  struct FieldValue {
    const FieldInfo* field;
    const Value* value;  // in the tree of this file or of a template it places (storage_)
    int space = 0;  // whose ids its references name: 0 the file's, else an instance's template (spaces_)
    // Holds a JSON object, so it may refer to objects: assigned once every
    // object of the build exists. The others are assigned as their component is made.
    bool late = false;
  };
  struct ComponentDesc {
    const TypeInfo* type;
    bool enabled = true;
    std::vector<FieldValue> fields;
  };
  struct ObjectDesc {
    long long id = 0;
    std::string name;
    int parent = -1;  // position of the parent in objects_, -1 for a root
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentDesc> components;
    int instance = -1;  // the instance (instances_) this object was placed with, -1 for the file's own
    std::string inner;  // its path inside that instance, empty for the instance's root
  };
  // Ids (positive) to positions in objects_, with no piece of memory per id,
  // so that a scene of many objects finds its parents and references at the
  // same cost per object as a small one. Ids up to about twice the number
  // sized for (files number their objects from 1 up) are kept by value, in id
  // order, so that neighbours in the file are neighbours here; any others in
  // a table probed from the id's hash.
  class IdMap {
   public:
    // Sizes it for n ids; the first call (or insert) fixes which ids are kept by value.
    void reserve(size_t n);
    bool insert(long long id, int at);  // false, and nothing changes, for an id it holds
    int find(long long id) const;       // -1 for an id it does not hold
    size_t size() const { return size_; }
    template <class F>
    void forEach(F&& f) const {
      for (size_t id = 1; id < dense_.size(); ++id)
        if (dense_[id] != 0) f(static_cast<long long>(id), dense_[id] - 1);
      for (const Slot& s : slots_)
        if (s.id != 0) f(s.id, s.at);
    }

   private:
    struct Slot {
      long long id = 0;  // 0: free
      int at = 0;
    };
    size_t slotOf(long long id) const;
    void growSlots(size_t n);
    std::vector<int> dense_;  // by id: position + 1, 0 for none
    std::vector<Slot> slots_;
    size_t hashed_ = 0;  // ids in slots_
    size_t size_ = 0;
  };
  // The ids one file gives its objects: the file's own (space 0), and those of
  // the template of each instance it places, nested instances included.
  struct IdSpace {
    std::string file;
    IdMap byId;  // id -> position in objects_
  };
  struct Instance {
    long long id;
    std::string name;
    std::string templateName;
  };

  std::string describe(const ObjectDesc& o) const;  // "object 12 \"Lamp\"", for messages

  std::string path_;
  std::string name_;
  std::vector<ObjectDesc> objects_;  // tree order: a parent before its children
  std::vector<IdSpace> spaces_;
  std::vector<Instance> instances_;
  // The trees the field values live in: the file's own, and its templates'.
  std::vector<std::shared_ptr<const void>> storage_;
  size_t componentCount_ = 0;
  std::uint64_t registry_ = 0;  // the serial of the registry it was read against
};

// Registers the scene in this file under `buildIndex`. The file is parsed now,
// so a bad file shows at start; each load builds it again.
void registerSceneFile(Engine& engine, int buildIndex, const std::string& path, const TemplateLookup& templates = {});

// Registers the object tree in this file as a template for Engine::instantiate.
// A template file holds exactly one root object.
void registerTemplateFile(Engine& engine, const std::string& name, const std::string& path,
                          const TemplateLookup& templates = {});

// The templates of a folder (every <dir>/*.json, named by its file stem, each
// parsed when first asked for), for files read on their own that place
// instances of them: registerSceneFile(e, 2, path, templateFolder("content/templates")).
TemplateLookup templateFolder(const std::string& dir);

// Registers every scene listed in <sceneDir>/scenes.json under its build index
// and every <templateDir>/*.json as a template named by its file stem. Scenes
// and templates may place instances of these templates. Everything is parsed
// before anything is registered, so a bad file leaves the engine as it was.
void registerSceneFolder(Engine& engine, const std::string& sceneDir, const std::string& templateDir);

}  // namespace engine
