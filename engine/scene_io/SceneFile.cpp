#include "engine/scene_io/SceneFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/scene_io/Registry.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Turns the JSON text straight into a Value tree, rejecting a key that appears
// twice in one object (the JSON library would keep one of them silently).
class ValueBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit ValueBuilder(const std::string& path) : path_(path) {}
  Value take() { return std::move(result_); }

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value::boolean(b)); }
  bool number_integer(number_integer_t n) override { return put(Value::number(static_cast<double>(n))); }
  bool number_unsigned(number_unsigned_t n) override { return put(Value::number(static_cast<double>(n))); }
  bool number_float(number_float_t n, const string_t&) override { return put(Value::number(n)); }
  bool string(string_t& s) override { return put(Value::string(std::move(s))); }
  bool binary(binary_t&) override { return false; }  // text JSON has none

  bool start_object(std::size_t) override {
    open_.push_back(Value::object());
    return true;
  }
  bool key(string_t& k) override {
    if (open_.back().find(k)) throw SceneFileError(path_ + ": " + where() + "key " + inQuotes(k) + " appears twice");
    keys_.push_back(std::move(k));
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    open_.push_back(Value::array());
    return true;
  }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 7: ...".
    std::string what = e.what();
    if (size_t end = what.find("] "); what.rfind('[', 0) == 0 && end != std::string::npos) what.erase(0, end + 2);
    throw SceneFileError(path_ + ": " + what);
  }

 private:
  bool close() {
    Value done = std::move(open_.back());
    open_.pop_back();
    return put(std::move(done));
  }
  // Where the innermost open object sits, as "objects[2].components[0]: ".
  std::string where() const {
    std::string s;
    size_t key = 0;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
      if (open_[i].isArray()) {
        s += "[" + std::to_string(open_[i].items().size()) + "]";
      } else {
        if (!s.empty()) s += ".";
        s += keys_[key++];
      }
    }
    return s.empty() ? s : s + ": ";
  }
  bool put(Value v) {
    if (open_.empty()) {
      result_ = std::move(v);
    } else if (open_.back().isArray()) {
      open_.back().items().push_back(std::move(v));
    } else {
      open_.back().members().emplace_back(std::move(keys_.back()), std::move(v));
      keys_.pop_back();
    }
    return true;
  }

  const std::string& path_;
  std::vector<Value> open_;         // the arrays and objects being read, innermost last
  std::vector<std::string> keys_;   // the key waiting for its value, per open object
  Value result_;
};

std::string readFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw SceneFileError(path + ": cannot read the file: it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneFileError(path + ": cannot open the file (" + std::strerror(errno) + ")");
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    throw SceneFileError(path + ": cannot read the file (" + e.what() + ")");
  }
  if (in.bad()) throw SceneFileError(path + ": cannot read the file");
  return text;
}

Value readJson(const std::string& path) {
  const std::string text = readFile(path);
  ValueBuilder builder(path);
  Json::sax_parse(text, &builder);
  return builder.take();
}

// A number that is a whole number a double holds exactly.
bool wholeNumber(const Value& v, long long& out) {
  if (!v.isNumber()) return false;
  const double d = v.asNumber();
  if (d != std::trunc(d) || std::fabs(d) > 9007199254740992.0) return false;
  out = static_cast<long long>(d);
  return true;
}

// Object keys are read with the field traits; they hold no references.
struct NoRefs final : RefResolver {
  GameObject* object(long long) const override { throw FieldError("a reference is not allowed here"); }
};

// "object 12 \"PlayButton\"", or "objects[3] \"PlayButton\"" while the id is unknown.
std::string objectLabel(const Value& entry, size_t index) {
  long long id = 0;
  const Value* idValue = entry.isObject() ? entry.find("id") : nullptr;
  std::string s = idValue && wholeNumber(*idValue, id) && id > 0 ? "object " + std::to_string(id)
                                                                 : "objects[" + std::to_string(index) + "]";
  const Value* name = entry.isObject() ? entry.find("name") : nullptr;
  if (name && name->isString()) s += " " + inQuotes(name->asString());
  return s;
}

// Resolves the ids of one build of a file to the objects that build made.
class BuiltObjects final : public RefResolver {
 public:
  BuiltObjects(const std::unordered_map<long long, int>& byId, const std::vector<GameObject*>& made)
      : byId_(byId), made_(made) {}
  GameObject* object(long long id) const override {
    auto it = byId_.find(id);
    if (it == byId_.end()) throw FieldError("object " + std::to_string(id) + " not found");
    return made_[static_cast<size_t>(it->second)];
  }

 private:
  const std::unordered_map<long long, int>& byId_;
  const std::vector<GameObject*>& made_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Parsing.

struct SceneFile::Parser {
  SceneFile& file;

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw SceneFileError(file.path_ + ": " + (where.empty() ? what : where + ": " + what));
  }

  void parseRoot(Value& root) {
    if (!root.isObject()) fail("", std::string("expected a JSON object at the top level, found ") + Value::kindName(root.kind()));
    Value* objects = nullptr;
    for (auto& [key, v] : root.members()) {
      if (key == "name") {
        if (!v.isString()) fail("", "\"name\" must be a string");
        file.name_ = v.asString();
      } else if (key == "objects") {
        objects = &v;
      } else {
        fail("", "unknown key " + inQuotes(key));
      }
    }
    if (file.name_.empty()) file.name_ = fs::path(file.path_).stem().string();
    if (!objects) fail("", "missing \"objects\"");
    if (!objects->isArray()) fail("", std::string("\"objects\" must be an array, found ") + Value::kindName(objects->kind()));

    std::vector<Value>& entries = objects->items();
    indexIds(entries);
    file.objects_.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) file.objects_.push_back(parseObject(entries[i], i));
  }

  // Ids first, so that a parent listed later can be told from one that does not exist.
  void indexIds(const std::vector<Value>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const Value& e = entries[i];
      if (!e.isObject())
        fail("objects[" + std::to_string(i) + "]", std::string("expected an object, found ") + Value::kindName(e.kind()));
      const Value* id = e.find("id");
      if (!id) fail(objectLabel(e, i), "missing \"id\"");
      long long n = 0;
      if (!wholeNumber(*id, n) || n <= 0) fail(objectLabel(e, i), "\"id\" must be a positive whole number");
      auto [it, fresh] = file.byId_.emplace(n, static_cast<int>(i));
      if (!fresh) {
        const size_t first = static_cast<size_t>(it->second);
        fail(objectLabel(e, i), "duplicate id, also used by " + objectLabel(entries[first], first));
      }
    }
  }

  template <class T>
  T read(const std::string& where, const std::string& key, const Value& v) const {
    T out{};
    try {
      FieldTraits<T>::assign(out, v, NoRefs());
    } catch (const FieldError& e) {
      fail(where, inQuotes(key) + ": " + e.what());
    }
    return out;
  }

  int parentIndex(const std::string& where, const Value& v, size_t self) const {
    long long id = 0;
    if (!wholeNumber(v, id)) fail(where, "\"parent\" must be the id of an earlier object");
    auto it = file.byId_.find(id);
    if (it == file.byId_.end()) fail(where, "parent " + std::to_string(id) + " not found");
    if (static_cast<size_t>(it->second) >= self)
      fail(where, "parent " + std::to_string(id) + " is not listed before this object (a parent comes before its children)");
    return it->second;
  }

  int layerOf(const std::string& where, const Value& v) const {
    if (v.isString()) {
      const int layer = Engine::nameToLayer(v.asString());
      if (layer < 0) fail(where, "\"layer\": unknown layer name " + inQuotes(v.asString()));
      return layer;
    }
    long long n = 0;
    if (!wholeNumber(v, n) || n < 0 || n > 31) fail(where, "\"layer\": expected a layer name or a number 0..31");
    return static_cast<int>(n);
  }

  ObjectDesc parseObject(Value& entry, size_t index) {
    const std::string where = objectLabel(entry, index);
    ObjectDesc o;
    wholeNumber(*entry.find("id"), o.id);
    bool named = false;
    for (auto& [key, v] : entry.members()) {
      if (key == "id") {
        continue;
      } else if (key == "name") {
        o.name = read<std::string>(where, key, v);
        named = true;
      } else if (key == "parent") {
        o.parent = parentIndex(where, v, index);
      } else if (key == "tag") {
        o.tag = read<std::string>(where, key, v);
      } else if (key == "layer") {
        o.layer = layerOf(where, v);
      } else if (key == "active") {
        o.active = read<bool>(where, key, v);
      } else if (key == "position") {
        o.position = read<Vec3>(where, key, v);
      } else if (key == "rotation") {
        o.rotation = read<Quat>(where, key, v);
      } else if (key == "scale") {
        o.scale = read<Vec3>(where, key, v);
      } else if (key == "components") {
        if (!v.isArray()) fail(where, std::string("\"components\" must be an array, found ") + Value::kindName(v.kind()));
        for (size_t c = 0; c < v.items().size(); ++c) o.components.push_back(parseComponent(where, v.items()[c], c));
        file.componentCount_ += o.components.size();
      } else {
        fail(where, "unknown key " + inQuotes(key));
      }
    }
    if (!named) fail(where, "missing \"name\"");
    return o;
  }

  ComponentDesc parseComponent(const std::string& where, Value& v, size_t index) {
    const std::string slot = where + ": components[" + std::to_string(index) + "]";
    if (!v.isObject()) fail(slot, std::string("expected an object, found ") + Value::kindName(v.kind()));
    const Value* typeName = v.find("type");
    if (!typeName) fail(slot, "missing \"type\"");
    if (!typeName->isString()) fail(slot, "\"type\" must be a component type name");
    const TypeInfo* type = Engine::get().registry().find(typeName->asString());
    if (!type) fail(where, "unknown component type " + inQuotes(typeName->asString()));
    const std::string component = where + ": component " + type->name;
    if (!type->create) fail(component, "this type cannot be created");

    ComponentDesc c{type, true, {}};
    for (auto& [key, value] : v.members()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.isBool()) fail(component, "\"enabled\" must be true or false");
        c.enabled = value.asBool();
        continue;
      }
      const FieldInfo* field = type->field(key);
      if (!field) fail(component, "unknown field " + inQuotes(key));
      c.fields.push_back({field, std::move(value)});
    }
    return c;
  }
};

SceneFile SceneFile::parse(const std::string& path) {
  Value root = readJson(path);
  SceneFile file;
  file.path_ = path;
  Parser{file}.parseRoot(root);
  return file;
}

size_t SceneFile::rootCount() const {
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](const ObjectDesc& o) { return o.parent < 0; }));
}

// ---------------------------------------------------------------------------
// Building.

GameObject* SceneFile::build(Engine& engine) const {
  std::vector<GameObject*> made(objects_.size());
  std::vector<Component*> components;
  components.reserve(componentCount_);
  // Where the build is, for the message when something throws.
  const ObjectDesc* atObject = nullptr;
  const ComponentDesc* atComponent = nullptr;
  const FieldValue* atField = nullptr;
  try {
    // Pass 1: every object and component, so that references can find them.
    for (size_t i = 0; i < objects_.size(); ++i) {
      const ObjectDesc& d = objects_[i];
      atObject = &d;
      GameObject* o = engine.createObject(d.name, d.parent < 0 ? nullptr : made[static_cast<size_t>(d.parent)]);
      made[i] = o;
      if (d.tag != o->tag()) o->setTag(d.tag);
      o->setLayer(d.layer);
      Transform& t = o->transform();
      t.setLocalPosition(d.position);
      t.setLocalRotation(d.rotation);
      t.setLocalScale(d.scale);
      if (!d.active) o->setActive(false);
      for (const ComponentDesc& cd : d.components) {
        atComponent = &cd;
        Component* c = engine.addComponent(*o, cd.type->name);
        if (!cd.enabled) c->setEnabled(false);
        components.push_back(c);
      }
      atComponent = nullptr;
    }

    // Pass 2: the fields, references included.
    const BuiltObjects resolver(byId_, made);
    size_t next = 0;
    for (const ObjectDesc& d : objects_) {
      atObject = &d;
      for (const ComponentDesc& cd : d.components) {
        atComponent = &cd;
        Component& c = *components[next++];
        for (const FieldValue& f : cd.fields) {
          atField = &f;
          f.field->assign(c, f.value, resolver);
        }
        atField = nullptr;
      }
      atComponent = nullptr;
    }
  } catch (const std::exception& e) {
    std::string where = path_;
    if (atObject) where += ": object " + std::to_string(atObject->id) + " " + inQuotes(atObject->name);
    if (atComponent) where += ": component " + atComponent->type->name;
    if (atField) where += ": field " + inQuotes(atField->field->name);
    throw SceneFileError(where + ": " + e.what());
  }
  return made.empty() ? nullptr : made.front();
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

std::shared_ptr<const SceneFile> parseTemplate(const std::string& path) {
  auto file = std::make_shared<const SceneFile>(SceneFile::parse(path));
  if (file->rootCount() != 1)
    throw SceneFileError(path + ": a template holds exactly one root object, found " + std::to_string(file->rootCount()));
  return file;
}

SceneInfo sceneInfo(int buildIndex, const std::string& name, std::shared_ptr<const SceneFile> file) {
  return {buildIndex, name, [file = std::move(file)](Engine& e) { file->build(e); }};
}

std::function<GameObject*(Engine&)> templateBuilder(std::shared_ptr<const SceneFile> file) {
  return [file = std::move(file)](Engine& e) { return file->build(e); };
}

// Relative, and never climbing out of the folder it is relative to.
bool staysInside(const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == '\\' || fs::path(file).is_absolute()) return false;
  for (size_t start = 0;;) {
    const size_t end = file.find_first_of("/\\", start);
    if (file.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

void registerSceneFile(Engine& engine, int buildIndex, const std::string& path) {
  auto file = std::make_shared<const SceneFile>(SceneFile::parse(path));
  engine.registerScene(sceneInfo(buildIndex, file->name(), file));
}

void registerTemplateFile(Engine& engine, const std::string& name, const std::string& path) {
  engine.registerTemplate(name, templateBuilder(parseTemplate(path)));
}

void registerContent(Engine& engine, const std::string& contentDir) {
  const fs::path scenesDir = fs::path(contentDir) / "scenes";
  const std::string listPath = (scenesDir / "scenes.json").string();
  auto fail = [&](const std::string& what) { throw SceneFileError(listPath + ": " + what); };

  const Value list = readJson(listPath);
  const Value* scenes = list.isObject() ? list.find("scenes") : nullptr;
  if (!scenes || !scenes->isArray()) fail("expected {\"scenes\": [...]}");

  struct Listed {
    int index;
    std::string name;
    std::shared_ptr<const SceneFile> file;
  };
  std::vector<Listed> listed;
  for (size_t i = 0; i < scenes->items().size(); ++i) {
    const Value& s = scenes->items()[i];
    const std::string at = "scenes[" + std::to_string(i) + "]: ";
    if (!s.isObject()) fail(at + "expected an object");
    for (const auto& [key, v] : s.members())
      if (key != "index" && key != "name" && key != "file") fail(at + "unknown key " + inQuotes(key));
    const Value* index = s.find("index");
    const Value* name = s.find("name");
    const Value* file = s.find("file");
    long long n = 0;
    if (!index || !wholeNumber(*index, n) || n < 0 || n > std::numeric_limits<int>::max()) fail(at + "\"index\" must be a whole number >= 0");
    if (!name || !name->isString() || name->asString().empty()) fail(at + "\"name\" must be a scene name");
    if (!file || !file->isString()) fail(at + "\"file\" must be a file name");
    if (!staysInside(file->asString()))
      fail(at + "\"file\" must be a path inside the scenes folder, found " + inQuotes(file->asString()));
    for (const Listed& l : listed)
      if (l.index == n) fail(at + "build index " + std::to_string(n) + " is listed twice");
    const std::string path = (scenesDir / file->asString()).string();
    listed.push_back({static_cast<int>(n), name->asString(), std::make_shared<const SceneFile>(SceneFile::parse(path))});
  }

  std::vector<std::pair<std::string, std::shared_ptr<const SceneFile>>> templates;
  const fs::path templatesDir = fs::path(contentDir) / "templates";
  std::error_code ec;
  if (fs::is_directory(templatesDir, ec)) {
    std::vector<fs::path> files;
    try {
      for (const fs::directory_entry& e : fs::directory_iterator(templatesDir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    } catch (const fs::filesystem_error& e) {
      throw SceneFileError(templatesDir.string() + ": " + e.code().message());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) templates.emplace_back(p.stem().string(), parseTemplate(p.string()));
  }

  for (Listed& l : listed) engine.registerScene(sceneInfo(l.index, l.name, std::move(l.file)));
  for (auto& [name, file] : templates) engine.registerTemplate(name, templateBuilder(std::move(file)));
}

Value readDataFile(const std::string& path) { return readJson(path); }

}  // namespace engine
