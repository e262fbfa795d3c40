/*
 * Turns JSON scene and template files into flat lists of object descriptions, and builds live
 * objects from those lists on demand. Parsing first plans every entry, fixing object positions and
 * claiming ids, then fills the descriptions, copying in template instances with their overrides.
 * Field values stay pointers into JSON trees that storage_ holds, each with the number of the id
 * space its references are looked up in. Building makes all objects and components first and sets
 * possible references second. The register functions parse at once and give the engine closures
 * that build later.
 */
#include "engine/scene_io/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/scene_io/Json.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Reads a file through the engine's JSON reader; its errors become the loader's.
Value readJson(const std::string& path) {
  try {
    return readJsonFile(path);
  } catch (const JsonError& e) {
    throw SceneFileError(e.what());
  }
}

// A number that is a whole number a double holds exactly.
bool wholeNumber(const Value& v, long long& out) {
  if (!v.isNumber()) return false;
  const double d = v.asNumber();
  // NaN fails the first test because it compares unequal to itself, and infinity fails the second.
  // The limit is 2^53, past which neighbouring whole numbers share one double: 3.0 passes, 3.5
  // does not. `out` is left untouched on failure.
  if (d != std::trunc(d) || std::fabs(d) > 9007199254740992.0) return false;
  out = static_cast<long long>(d);
  return true;
}

// Whether a value has an object in it: references and bindings are written as
// objects, so a value without one cannot name another object.
bool holdsObject(const Value& v) {
  if (v.isObject()) return true;
  for (const Value& item : v.items())  // arrays in arrays are rare and shallow
    if (item.isObject() || (item.isArray() && holdsObject(item))) return true;
  return false;
}

// Object keys are read with the field traits; they hold no references.
struct NoRefs final : RefResolver {
  GameObject* object(long long) const override { throw FieldError("a reference is not allowed here"); }
};

// "object 12 \"PlayButton\"", or "objects[3] \"PlayButton\"" while the id is unknown.
std::string objectLabel(const Value& entry, size_t index) {
  // Runs on entries that may not have been checked yet, so every part is optional: an entry that
  // is no object, or has a bad id, still gets a label from its index.
  long long id = 0;
  const Value* idValue = entry.isObject() ? entry.find("id") : nullptr;
  std::string s = idValue && wholeNumber(*idValue, id) && id > 0 ? "object " + std::to_string(id)
                                                                 : "objects[" + std::to_string(index) + "]";
  const Value* name = entry.isObject() ? entry.find("name") : nullptr;
  if (name && name->isString()) s += " " + inQuotes(name->asString());
  return s;
}

// Where a message points ("object 12 \"Lamp\": component Light"), put into
// words only when there is a message: reading a file that is right spends
// nothing on them.
class Where {
 public:
  Where(const char* text) : text_(text) {}
  Where(std::string text) : text_(std::move(text)) {}
  Where(const Value& entry, size_t index) : entry_(&entry), index_(index) {}
  // The outer place, then `join`, `name` and `close`: (object, ": component ", "Light", "").
  Where(const Where& outer, const char* join, TextView name, const char* close = "")
      : outer_(&outer), join_(join), close_(close), name_(name) {}
  // The outer place, then `join`, the number and `close`: (object, ": components[", 2, "]").
  Where(const Where& outer, const char* join, size_t index, const char* close)
      : outer_(&outer), join_(join), close_(close), index_(index), numbered_(true) {}

  // Walks outwards first, so the text reads from the outermost place in. With an entry labelled
  // `object 12 "Lamp"`, join ": components[", number 2 and close "]" it gives `object 12 "Lamp":
  // components[2]`.
  std::string str() const {
    if (entry_) return objectLabel(*entry_, index_);
    if (!outer_) return text_;
    std::string s = outer_->str() + join_;
    if (numbered_)
      s += std::to_string(index_);
    else
      s.append(name_);
    return s + close_;
  }

 private:
  std::string text_;
  // entry_, outer_, join_ and close_ are borrowed, and so may be the text behind name_. A Where
  // must not outlive the JSON entry or the outer Where it was made from, so keep it on the stack
  // and don't store it.
  const Value* entry_ = nullptr;
  const Where* outer_ = nullptr;
  const char* join_ = "";
  const char* close_ = "";
  TextView name_;
  size_t index_ = 0;
  bool numbered_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Ids.

size_t SceneFile::IdMap::slotOf(long long id) const {
  // Multiplying spreads ids that lie close together, and the upper half of the product picks the
  // slot. The mask works as a modulo only while slots_.size() is a power of two, and slots_ must
  // not be empty.
  const std::uint64_t h = static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
}

// Sizes the directly indexed table, and only the first call counts. With n = 3 it has 22 places,
// so ids 1 to 21 are looked up by index and larger ones go to the hash slots. Changing its size
// later would strand ids already hashed that then fall into its range.
void SceneFile::IdMap::reserve(size_t n) {
  if (dense_.empty()) dense_.assign(2 * n + 16, 0);
}

void SceneFile::IdMap::growSlots(size_t n) {
  // Doubling from 16 keeps the size a power of two for slotOf: n = 9 needs 18 places and gets 32.
  size_t want = 16;
  while (want < 2 * n) want *= 2;  // at most half full
  if (want <= slots_.size()) return;
  std::vector<Slot> old(want);
  // After the swap `old` holds the previous table and slots_ the empty new one. Each id has to be
  // placed afresh, because its slot depends on the table's size.
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.id != 0) {
      size_t i = slotOf(s.id);
      while (slots_[i].id != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
}

// Returns false for an id already present and keeps its first position. Id 0 marks a free hash
// slot, so it must not be inserted; the parser claims positive ids only.
bool SceneFile::IdMap::insert(long long id, int at) {
  if (dense_.empty()) reserve(16);
  if (id > 0 && static_cast<unsigned long long>(id) < dense_.size()) {
    int& slot = dense_[static_cast<size_t>(id)];
    if (slot != 0) return false;
    // Stored one higher so that 0 can mean "no object": position 0 is kept as 1, and find
    // subtracts it again.
    slot = at + 1;
    ++size_;
    return true;
  }
  // Grows before probing, so a free slot is left to end the loops here and in find. With 8 ids in
  // 16 slots the ninth gives 18 > 16 and asks for room for 16 ids, which makes 32 slots.
  if (2 * (hashed_ + 1) > slots_.size()) growSlots(std::max<size_t>(hashed_ + 1, 2 * hashed_));
  size_t i = slotOf(id);
  for (; slots_[i].id != 0; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].id == id) return false;
  slots_[i] = {id, at};
  ++hashed_;
  ++size_;
  return true;
}

int SceneFile::IdMap::find(long long id) const {
  // An empty place holds 0 and so comes out as -1, the same answer as a failed hash lookup. An id
  // inside the dense range is not searched for in the slots, since insert would not have put it
  // there.
  if (id > 0 && static_cast<unsigned long long>(id) < dense_.size()) return dense_[static_cast<size_t>(id)] - 1;
  // With no slots the mask in slotOf would wrap round to all ones and index past the end.
  if (slots_.empty() || id == 0) return -1;
  for (size_t i = slotOf(id); slots_[i].id != 0; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].id == id) return slots_[i].at;
  return -1;
}

// Resolves the ids of one build of a file to the objects that build made.
class SceneFile::BuiltObjects final : public RefResolver {
 public:
  // Keeps references to both, so the map and the vector must outlive it. `made` is still being
  // filled while resolvers are in use, and lookups see its current contents.
  BuiltObjects(const IdMap& byId, const std::vector<GameObject*>& made) : byId_(byId), made_(made) {}
  GameObject* object(long long id) const override {
    const int at = byId_.find(id);
    if (at < 0) throw FieldError("object " + std::to_string(id) + " not found");
    // Null for an object that pass 1 of build has not reached yet, which is why values that may
    // hold references wait for pass 2.
    return made_[static_cast<size_t>(at)];
  }

 private:
  const IdMap& byId_;
  const std::vector<GameObject*>& made_;
};

// ---------------------------------------------------------------------------
// Parsing.

namespace {

// The keys of an object entry, told apart by length first.
enum class Key { Other, Id, Name, Tag, Layer, Active, Position, Rotation, Scale, Parent, Components, AddComponents };

// "template" and "objects" come out as Other on purpose of the callers: placeInstance handles them
// before it asks for a Key, while an entry without a template that has "objects" ends in the
// unknown key message.
Key keyOf(std::string_view k) {
  switch (k.size()) {
    case 2: return k == "id" ? Key::Id : Key::Other;
    case 3: return k == "tag" ? Key::Tag : Key::Other;
    case 4: return k == "name" ? Key::Name : Key::Other;
    case 5: return k == "layer" ? Key::Layer : k == "scale" ? Key::Scale : Key::Other;
    case 6: return k == "active" ? Key::Active : k == "parent" ? Key::Parent : Key::Other;
    case 8: return k == "position" ? Key::Position : k == "rotation" ? Key::Rotation : Key::Other;
    case 10: return k == "components" ? Key::Components : Key::Other;
    case 13: return k == "addComponents" ? Key::AddComponents : Key::Other;
    default: return Key::Other;
  }
}

}  // namespace

// Does the work of one fromValue call and writes straight into `file`. planEntries must finish
// before any entry is filled, because parentIndex, parseObject and placeInstance rely on its ids,
// positions and templates.
struct SceneFile::Parser {
  SceneFile& file;
  const TemplateLookup& templates;
  const Registry& registry = Engine::get().registry();
  // The component types this file has named so far, by the name it used.
  mutable std::vector<std::pair<std::string_view, const TypeInfo*>> typesSeen{};

  // One entry of "objects": where its objects start in objects_, and the
  // template it places an instance of (null for an object of the file's own).
  struct Plan {
    size_t first = 0;
    const SceneFile* tmpl = nullptr;
    std::string templateName;
    const std::vector<std::string>* paths = nullptr;  // of the template's objects, "" for its root
  };
  // One Plan for each entry, at the same index as in the JSON array.
  std::vector<Plan> plan{};
  // Inner paths, worked out once per template however many instances it has. Plan::paths points at
  // the vectors in here, which works because an unordered_map does not move its elements when it
  // grows.
  std::unordered_map<const SceneFile*, std::vector<std::string>> pathsOf{};

  [[noreturn]] void fail(const Where& place, const std::string& what) const {
    // An empty place leaves just the file path and the message, which suits errors about the file
    // as a whole.
    const std::string where = place.str();
    throw SceneFileError(file.path_ + ": " + (where.empty() ? what : where + ": " + what));
  }

  void parseRoot(const Value& root) {
    if (!root.isObject()) fail("", std::string("expected a JSON object at the top level, found ") + Value::kindName(root.kind()));
    const Value* objects = nullptr;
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
    // Also covers a "name" that is given but empty. A path of levels/Intro.json yields the name
    // Intro.
    if (file.name_.empty()) file.name_ = fs::path(file.path_).stem().string();
    if (!objects) fail("", "missing \"objects\"");
    if (!objects->isArray()) fail("", std::string("\"objects\" must be an array, found ") + Value::kindName(objects->kind()));

    const std::span<const Value> entries = objects->items();
    // Space 0 holds the ids written in this file itself, and must come first: setFields marks
    // every value it reads with space 0. placeInstance appends the spaces of templates behind it.
    file.spaces_.push_back({file.path_, {}});
    file.spaces_[0].byId.reserve(entries.size());
    // The loop below must append exactly as many objects for each entry as planned here. The ids
    // already point at the planned positions, so one object more or less would shift every later
    // reference.
    const size_t total = planEntries(entries);
    file.objects_.reserve(total);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (plan[i].tmpl)
        placeInstance(entries[i], i);
      else
        parseObject(file.objects_.emplace_back(), entries[i], i);
    }
    for (const ObjectDesc& o : file.objects_) file.componentCount_ += o.components.size();
  }

  // Ids first, so that a parent listed later can be told from one that does
  // not exist. Returns the number of objects the file makes.
  size_t planEntries(std::span<const Value> entries) {
    plan.resize(entries.size());
    // Position of the next object to be made. A plain object, an instance of a three-object
    // template and another plain object start at 0, 1 and 4, and the total is 5.
    size_t next = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Value& e = entries[i];
      if (!e.isObject())
        fail("objects[" + std::to_string(i) + "]", std::string("expected an object, found ") + Value::kindName(e.kind()));
      const Where where(e, i);
      const Value* id = e.find("id");
      if (!id) fail(where, "missing \"id\"");
      long long n = 0;
      if (!wholeNumber(*id, n) || n <= 0) fail(where, "\"id\" must be a positive whole number");
      Plan& p = plan[i];
      p.first = next;
      if (const Value* t = e.find("template")) lookUp(where, *t, p);
      // For an instance the id names its root, since a template's root is its first object and so
      // lands at `next`.
      claimId(entries, n, next, where);
      if (!p.tmpl) {
        ++next;
        continue;
      }
      if (const Value* inside = e.find("objects")) {
        if (!inside->isObject()) fail(where, "\"objects\" must be an object: paths inside the template, each with its overrides");
        for (const auto& [path, o] : inside->members()) {
          // Looked up even if the override has no "id", so a wrong path fails here. With the
          // instance starting at 4 and the path at position 2 of the template, an id given there
          // is claimed for object 6.
          const int at = innerIndex(where, p, path);
          const Value* innerId = o.isObject() ? o.find("id") : nullptr;
          if (!innerId) continue;
          const Where whereInside(where, ": inside \"", path, "\"");
          long long m = 0;
          if (!wholeNumber(*innerId, m) || m <= 0) fail(whereInside, "\"id\" must be a positive whole number");
          claimId(entries, m, next + static_cast<size_t>(at), whereInside);
        }
      }
      next += p.tmpl->objects_.size();
    }
    return next;
  }

  // Fills in the template part of the plan. On return p.tmpl has exactly one root and p.paths has
  // one path for each of its objects; every other outcome throws.
  void lookUp(const Where& where, const Value& name, Plan& p) {
    if (!name.isString() || name.asString().empty()) fail(where, "\"template\" must be a template name");
    p.templateName = name.asString();
    try {
      // An empty lookup function counts as knowing no templates, so the name is reported as
      // unknown.
      p.tmpl = templates ? templates(p.templateName) : nullptr;
    } catch (const SceneFileError&) {
      // Passed on as it is, because it already says which file went wrong. Other exceptions, such
      // as the one for a template that contains itself, get the place of this entry added below.
      throw;
    } catch (const std::exception& e) {
      fail(where, e.what());
    }
    if (!p.tmpl) fail(where, "unknown template " + inQuotes(p.templateName));
    if (!p.tmpl->readFor(Engine::get().registry()))
      fail(where, "template " + inQuotes(p.templateName) + " was read for an engine that has ended");
    // placeInstance gives the instance's parent and root overrides to the first copied object
    // alone. A second root would get neither.
    if (p.tmpl->objects_.empty() || p.tmpl->rootCount() != 1)
      fail(where, "template " + inQuotes(p.templateName) + " must hold exactly one root object");
    auto [it, fresh] = pathsOf.try_emplace(p.tmpl);
    if (fresh) {
      // The root comes first (tree order, one root); every other object by the names down from it.
      const std::vector<ObjectDesc>& objects = p.tmpl->objects_;
      std::vector<std::string>& paths = it->second;
      paths.resize(objects.size());
      // Parents come before their children, so the parent's path is ready when it is needed. A
      // root with child Body that has child Hand gives "", "Body" and "Body/Hand"; the root's own
      // name is left out.
      for (size_t j = 1; j < objects.size(); ++j) {
        const int parent = objects[j].parent;
        paths[j] = parent <= 0 ? objects[j].name : paths[static_cast<size_t>(parent)] + "/" + objects[j].name;
      }
    }
    p.paths = &it->second;
  }

  // The position of the object at `path` among the template's objects.
  int innerIndex(const Where& where, const Plan& p, const std::string& path) const {
    if (path.empty()) fail(where, "\"objects\": an empty path (the instance's own keys are its root's overrides)");
    int found = -1;
    int count = 0;
    // Starts at 1 because the root's path is empty. The search goes on after a match, since
    // siblings may share a name and such a path must be refused instead of silently meaning the
    // first one.
    for (size_t j = 1; j < p.paths->size(); ++j)
      if ((*p.paths)[j] == path) {
        if (found < 0) found = static_cast<int>(j);
        ++count;
      }
    if (count == 0) fail(where, "template " + inQuotes(p.templateName) + " has no object " + inQuotes(path));
    if (count > 1)
      fail(where, "template " + inQuotes(p.templateName) + " has " + std::to_string(count) + " objects at " + inQuotes(path) +
                      ", so the path names none of them");
    return found;
  }

  // Ids claimed here share space 0, whether they belong to an entry or to an object inside an
  // instance. Ids written in a template live in spaces of their own, so both files may use id 5.
  void claimId(std::span<const Value> entries, long long id, size_t at, const Where& where) {
    if (!file.spaces_[0].byId.insert(id, static_cast<int>(at)))
      fail(where, "duplicate id, also used by " + owner(entries, id));
  }

  // The first entry (or object inside an instance) that uses `id`; only for messages.
  static std::string owner(std::span<const Value> entries, long long id) {
    // Called when the id is already claimed, so the scan stops at or before the current entry and
    // does not reach entries that planEntries has yet to check.
    for (size_t k = 0; k < entries.size(); ++k) {
      const Value& e = entries[k];
      long long n = 0;
      if (const Value* v = e.find("id"); v && wholeNumber(*v, n) && n == id) return objectLabel(e, k);
      const Value* inside = e.find("template") ? e.find("objects") : nullptr;
      if (!inside || !inside->isObject()) continue;
      for (const auto& [path, o] : inside->members())
        if (const Value* v = o.isObject() ? o.find("id") : nullptr; v && wholeNumber(*v, n) && n == id)
          return objectLabel(e, k) + ": inside " + inQuotes(path);
    }
    return "another object";
  }

  // Converts a plain value with the same traits the component fields use. NoRefs turns a reference
  // in such a place into an error, and the FieldError is rethrown with the file, the place and the
  // key.
  template <class T>
  T read(const Where& where, TextView key, const Value& v) const {
    T out{};
    try {
      FieldTraits<T>::assign(out, v, NoRefs());
    } catch (const FieldError& e) {
      fail(where, inQuotes(key) + ": " + e.what());
    }
    return out;
  }

  // `self` is where the object, or the root of the instance, goes in objects_. The parent may also
  // be an object inside an earlier instance, if that instance gave it an id.
  int parentIndex(const Where& where, const Value& v, size_t self) const {
    long long id = 0;
    if (!wholeNumber(v, id)) fail(where, "\"parent\" must be the id of an earlier object");
    const int at = file.spaces_[0].byId.find(id);
    if (at < 0) fail(where, "parent " + std::to_string(id) + " not found");
    // Equality is refused too, so an object cannot be its own parent. This order is what lets
    // build find each parent already made.
    if (static_cast<size_t>(at) >= self)
      fail(where, "parent " + std::to_string(id) + " is not listed before this object (a parent comes before its children)");
    return at;
  }

  int layerOf(const Where& where, const Value& v) const {
    // A name is resolved while parsing, so the description keeps just the number.
    if (v.isString()) {
      const int layer = Engine::nameToLayer(v.asString());
      if (layer < 0) fail(where, "\"layer\": unknown layer name " + inQuotes(v.asString()));
      return layer;
    }
    long long n = 0;
    if (!wholeNumber(v, n) || n < 0 || n > 31) fail(where, "\"layer\": expected a layer name or a number 0..31");
    return static_cast<int>(n);
  }

  // The keys an object and an override share; false for any other key.
  bool objectKey(const Where& where, ObjectDesc& o, Key k, TextView key, const Value& v) const {
    switch (k) {
      case Key::Name: o.name = read<std::string>(where, key, v); return true;
      case Key::Tag: o.tag = read<std::string>(where, key, v); return true;
      case Key::Layer: o.layer = layerOf(where, v); return true;
      case Key::Active: o.active = read<bool>(where, key, v); return true;
      case Key::Position: o.position = read<Vec3>(where, key, v); return true;
      case Key::Rotation: o.rotation = read<Quat>(where, key, v); return true;
      case Key::Scale: o.scale = read<Vec3>(where, key, v); return true;
      default: return false;
    }
  }

  std::span<const Value> arrayOf(const Where& where, TextView key, const Value& v) const {
    if (!v.isArray()) fail(where, inQuotes(key) + " must be an array, found " + Value::kindName(v.kind()));
    return v.items();
  }

  // Reads the entry into `o`, a new object of the file.
  void parseObject(ObjectDesc& o, const Value& entry, size_t index) {
    const Where where(entry, index);
    // The result can be ignored, because planEntries has already refused entries whose id is
    // missing or not positive.
    wholeNumber(*entry.find("id"), o.id);
    bool named = false;
    for (auto& [key, v] : entry.members()) {
      const Key k = keyOf(key);
      if (k == Key::Id) continue;
      if (objectKey(where, o, k, key, v)) {
        named = named || k == Key::Name;
      } else if (k == Key::Parent) {
        // Takes the planned position, not `index`: after an instance of several objects the two
        // differ.
        o.parent = parentIndex(where, v, plan[index].first);
      } else if (k == Key::Components) {
        const std::span<const Value> list = arrayOf(where, key, v);
        o.components.reserve(o.components.size() + list.size());
        for (size_t c = 0; c < list.size(); ++c) o.components.push_back(parseComponent(where, list[c], c));
      } else {
        fail(where, "unknown key " + inQuotes(key));
      }
    }
    // Tests whether the key was there, not what it held.
    if (!named) fail(where, "missing \"name\"");
  }

  // Takes two places for its messages: `slot` gives the index in the array while the type is
  // unknown, and `where` is the object, used once the message can name the type.
  const TypeInfo* componentType(const Where& slot, const Where& where, const Value& v) const {
    if (!v.isObject()) fail(slot, std::string("expected an object, found ") + Value::kindName(v.kind()));
    const Value* typeName = v.find("type");
    if (!typeName) fail(slot, "missing \"type\"");
    if (!typeName->isString()) fail(slot, "\"type\" must be a component type name");
    const TextView name = typeName->asString();
    // A linear search, as a file tends to name few distinct types. The cached views point into the
    // JSON text of the value, which the caller of parseRoot keeps alive while the parser runs.
    for (const auto& [known, type] : typesSeen)
      if (sameKey(known, name)) return type;
    const TypeInfo* type = registry.find(name);
    if (!type) fail(where, "unknown component type " + inQuotes(name));
    typesSeen.emplace_back(name, type);
    return type;
  }

  // Sets the component's fields from `v`; a field given again replaces the
  // earlier value. A fresh component has none yet (and the reader lets no
  // key appear twice in one object), so its fields are only added.
  void setFields(const Where& component, ComponentDesc& c, const Value& v, bool fresh = false) const {
    c.fields.reserve(c.fields.size() + v.members().size());
    for (auto& [key, value] : v.members()) {
      // componentType has already read this key; without the skip it would be looked up as a
      // field.
      if (sameKey(key, "type")) continue;
      if (sameKey(key, "enabled")) {
        if (!value.isBool()) fail(component, "\"enabled\" must be true or false");
        c.enabled = value.asBool();
        continue;
      }
      const FieldInfo* field = c.type->field(key);
      if (!field) fail(component, "unknown field " + inQuotes(key));
      // Fields are matched by their FieldInfo, so a value from the template and its override meet
      // in one entry and build assigns the field once.
      auto same = fresh ? c.fields.end()
                        : std::find_if(c.fields.begin(), c.fields.end(), [&](const FieldValue& f) { return f.field == field; });
      if (same == c.fields.end()) {
        // Keeps a pointer to the JSON value and converts nothing yet; build does that each time it
        // runs. The last member marks values that have to wait for its second pass.
        c.fields.push_back({field, &value, 0, holdsObject(value)});
      } else {
        same->value = &value;
        // The new value was written in this file, so its ids must be looked up here. Leaving the
        // template's space number would resolve them to the template's objects, or to nothing.
        same->space = 0;
        same->late = holdsObject(value);
      }
    }
  }

  ComponentDesc parseComponent(const Where& where, const Value& v, size_t index) const {
    const TypeInfo* type = componentType(Where(where, ": components[", index, "]"), where, v);
    const Where component(where, ": component ", type->name);
    // Checked while parsing, so that a type without a create function is reported with its place
    // in the file before anything is built.
    if (!type->create) fail(component, "this type cannot be created");
    ComponentDesc c{type, true, {}};
    setFields(component, c, v, true);
    return c;
  }

  // An instance: a copy of the template's objects, then the entry's overrides.
  void placeInstance(const Value& entry, size_t index) {
    const Plan& p = plan[index];
    const SceneFile& t = *p.tmpl;
    const Where where(entry, index);
    // Equals p.first, since every earlier entry has added as many objects as planned.
    const int base = static_cast<int>(file.objects_.size());
    const int spaceBase = static_cast<int>(file.spaces_.size());
    // Each instance gets its own copy of every id space the template has, including those of
    // templates nested in it, with positions moved by `base`. A template id at position 2 points
    // to object 7 when the instance starts at 5, so two instances refer to their own objects.
    for (const IdSpace& s : t.spaces_) {
      IdSpace copy{s.file, {}};
      copy.byId.reserve(s.byId.size());
      s.byId.forEach([&](long long id, int at) { copy.byId.insert(id, at + base); });
      file.spaces_.push_back(std::move(copy));
    }
    // The copied fields still point into the template's JSON trees, so this file must share
    // ownership of them. The search keeps a second instance of the same template from adding them
    // again.
    for (const std::shared_ptr<const void>& tree : t.storage_)
      if (std::find(file.storage_.begin(), file.storage_.end(), tree) == file.storage_.end()) file.storage_.push_back(tree);
    const int instance = static_cast<int>(file.instances_.size());
    file.instances_.push_back({0, t.objects_.front().name, p.templateName});
    wholeNumber(*entry.find("id"), file.instances_.back().id);
    for (size_t j = 0; j < t.objects_.size(); ++j) {
      ObjectDesc d = t.objects_[j];
      // The root keeps its negative parent and stays a root of this file unless a "parent" key
      // below replaces it.
      if (d.parent >= 0) d.parent += base;
      // Replaces what a nested instance had recorded. Messages then name the outermost instance,
      // the one written in this file, and the path down from its root.
      d.instance = instance;
      d.inner = (*p.paths)[j];
      // Space numbers move with the copied spaces. If this file has one space so far and the
      // template has two, its spaces 0 and 1 become 1 and 2.
      for (ComponentDesc& c : d.components)
        for (FieldValue& f : c.fields) f.space += spaceBase;
      file.objects_.push_back(std::move(d));
    }

    const Value* inside = nullptr;
    for (auto& [key, v] : entry.members()) {
      if (key == "id" || key == "template") continue;
      if (key == "objects") {
        inside = &v;
      } else if (key == "parent") {
        // Measured against the instance's first object, so an instance cannot be parented to one
        // of its own objects.
        file.objects_[static_cast<size_t>(base)].parent = parentIndex(where, v, static_cast<size_t>(base));
      } else if (!overrideKey(where, file.objects_[static_cast<size_t>(base)], key, v)) {
        fail(where, "unknown key " + inQuotes(key) + " for an instance");
      }
    }
    // Taken again after the root's overrides, so that messages show the name the instance was
    // given.
    file.instances_[static_cast<size_t>(instance)].name = file.objects_[static_cast<size_t>(base)].name;
    if (!inside) return;
    for (auto& [path, o] : inside->members()) {
      const Where at(where, ": inside \"", path, "\"");
      if (!o.isObject()) fail(at, std::string("expected an object of overrides, found ") + Value::kindName(o.kind()));
      // Paths come from the template's own names, so renaming an object in the instance does not
      // change the path that reaches it.
      ObjectDesc& d = file.objects_[static_cast<size_t>(base + innerIndex(where, p, path))];
      // An "id" is passed over because planEntries has claimed it already.
      for (auto& [key, v] : o.members())
        if (key != "id" && !overrideKey(at, d, key, v)) fail(at, "unknown key " + inQuotes(key) + " for an override");
    }
  }

  // Applies one key to a copied object and returns false for a key it does not know. Keys take
  // effect one by one, so a "components" key handled after "addComponents" can also reach the
  // components that were appended.
  bool overrideKey(const Where& where, ObjectDesc& d, TextView key, const Value& v) const {
    const Key k = keyOf(key);
    if (objectKey(where, d, k, key, v)) return true;
    if (k == Key::AddComponents) {
      const std::span<const Value> list = arrayOf(where, key, v);
      for (size_t c = 0; c < list.size(); ++c) d.components.push_back(parseComponent(where, list[c], c));
      return true;
    }
    if (k != Key::Components) return false;
    // The n-th entry of a type overrides the n-th component of that type.
    const std::span<const Value> list = arrayOf(where, key, v);
    // How many entries of each type came before. Entries of Light, Audio and Light get nth 0, 0
    // and 1, so the third one changes the object's second Light.
    std::vector<std::pair<const TypeInfo*, int>> seen;
    for (size_t c = 0; c < list.size(); ++c) {
      const TypeInfo* type = componentType(Where(where, ": components[", c, "]"), where, list[c]);
      auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == type; });
      if (it == seen.end()) it = seen.insert(seen.end(), {type, 0});
      const int nth = it->second++;
      ComponentDesc* target = nullptr;
      int k = 0;
      // `k` counts components of this type only, because the increment is not evaluated when the
      // type differs.
      for (ComponentDesc& cd : d.components)
        if (cd.type == type && k++ == nth) {
          target = &cd;
          break;
        }
      const Where component(where, ": component ", type->name);
      // Every earlier entry of this type found its component, so when one is missing the object
      // has exactly `nth` of them, and the message can state that number.
      if (!target)
        fail(component, nth == 0 ? "the template's object has no component of this type (\"addComponents\" adds one)"
                                 : "the template's object has only " + std::to_string(nth) + " of this type");
      setFields(component, *target, list[c]);
    }
    return true;
  }
};

SceneFile SceneFile::parse(const std::string& path, const TemplateLookup& templates) {
  return fromValue(readJson(path), path, templates);
}

// `path` is not opened: it serves messages and, if the text has no name, the name of the scene.
SceneFile SceneFile::parseText(std::string_view text, const std::string& path, const TemplateLookup& templates) {
  Value root;
  try {
    root = parseJson(text, path);
  } catch (const JsonError& e) {
    throw SceneFileError(e.what());
  }
  return fromValue(std::move(root), path, templates);
}

// The one way from a JSON value to a SceneFile. A file that fails to parse leaves by exception, so
// callers do not get a half-filled one.
SceneFile SceneFile::fromValue(Value root, const std::string& path, const TemplateLookup& templates) {
  SceneFile file;
  file.path_ = path;
  file.registry_ = Engine::get().registry().serial();
  // Must be in place for as long as the file is, because field values point into this tree and
  // `root` is gone when the function returns.
  file.storage_.push_back(root.keepAlive());
  Parser{file, templates}.parseRoot(root);
  return file;
}

// For an object that came from a template it gives the instance's id and the inner path. The
// object's own id was written in the template and could match an unrelated object here.
std::string SceneFile::describe(const ObjectDesc& o) const {
  if (o.instance < 0) return "object " + std::to_string(o.id) + " " + inQuotes(o.name);
  const Instance& i = instances_[static_cast<size_t>(o.instance)];
  std::string s = "object " + std::to_string(i.id) + " " + inQuotes(i.name);
  if (!o.inner.empty()) s += ": inside " + inQuotes(o.inner);
  return s;
}

size_t SceneFile::rootCount() const {
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](const ObjectDesc& o) { return o.parent < 0; }));
}

// ---------------------------------------------------------------------------
// Building.

bool SceneFile::readFor(const Registry& r) const { return registry_ == r.serial(); }

// Can run any number of times, since it reads the descriptions and does not change them; each run
// makes a new set of objects.
GameObject* SceneFile::build(Engine& engine) const {
  // The descriptions hold TypeInfo and FieldInfo pointers from the registry they were parsed with,
  // so using them with another one must be stopped before anything is made.
  if (!readFor(engine.registry()))
    throw SceneFileError(path_ + ": read for another engine's component types; read it again for this engine");
  // Sized once and filled by index, so it lines up with objects_ and with the positions in the id
  // maps.
  std::vector<GameObject*> made(objects_.size());
  std::vector<BuiltObjects> resolvers;
  resolvers.reserve(spaces_.size());
  // One resolver for each space in the same order, so that FieldValue::space serves as the index.
  for (const IdSpace& s : spaces_) resolvers.emplace_back(s.byId, made);
  // The components with fields that may hold references, for pass 2.
  struct Late {
    Component* component;
    const ObjectDesc* object;
    const ComponentDesc* desc;
  };
  std::vector<Late> late;
  late.reserve(componentCount_);
  // Where the build is, for the message when something throws.
  const ObjectDesc* atObject = nullptr;
  const ComponentDesc* atComponent = nullptr;
  const FieldValue* atField = nullptr;
  try {
    // Pass 1: every object and component, so that references can find them,
    // and the fields that hold no reference.
    for (size_t i = 0; i < objects_.size(); ++i) {
      const ObjectDesc& d = objects_[i];
      atObject = &d;
      // The parent's slot is already filled, because parsing puts a parent before its children.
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
        Component* c = engine.addComponent(*o, *cd.type);
        if (!cd.enabled) c->setEnabled(false);
        bool refers = false;
        for (const FieldValue& f : cd.fields) {
          if (f.late) {
            refers = true;
            continue;
          }
          // Set just before the assignment so that an exception can be traced to this field, and
          // cleared after the loop so that a later failure is not blamed on it.
          atField = &f;
          f.field->assign(*c, *f.value, resolvers[static_cast<size_t>(f.space)]);
        }
        atField = nullptr;
        // Noted once per component, however many of its fields wait. Pass 2 goes through the
        // fields again and takes only the late ones.
        if (refers) late.push_back({c, &d, &cd});
      }
      atComponent = nullptr;
    }

    // Pass 2: the fields that may hold references.
    for (const Late& l : late) {
      atObject = l.object;
      atComponent = l.desc;
      for (const FieldValue& f : l.desc->fields) {
        if (!f.late) continue;
        atField = &f;
        f.field->assign(*l.component, *f.value, resolvers[static_cast<size_t>(f.space)]);
      }
      atField = nullptr;
    }
  } catch (const std::exception& e) {
    std::string where = path_;
    if (atObject) where += ": " + describe(*atObject);
    if (atComponent) where += ": component " + atComponent->type->name;
    if (atField) {
      where += ": field " + inQuotes(atField->field->name);
      // A space other than 0 means the value was written in a template, so the message names that
      // file as the place to look.
      if (atField->space != 0) where += " (as " + spaces_[static_cast<size_t>(atField->space)].file + " sets it)";
    }
    throw SceneFileError(where + ": " + e.what());
  }
  // The first object is a template's only root. For a scene it is merely the first one listed, and
  // an empty scene gives null.
  return made.empty() ? nullptr : made.front();
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

// Parses and insists on one root, since whoever builds a template gets a single object back to
// stand for all of it.
std::shared_ptr<const SceneFile> parseTemplate(const std::string& path, const TemplateLookup& templates) {
  auto file = std::make_shared<const SceneFile>(SceneFile::parse(path, templates));
  if (file->rootCount() != 1)
    throw SceneFileError(path + ": a template holds exactly one root object, found " + std::to_string(file->rootCount()));
  return file;
}

// The closure shares ownership of the file, so the descriptions last as long as the engine keeps
// the scene, and loading it again reads nothing from disk.
SceneInfo sceneInfo(int buildIndex, const std::string& name, std::shared_ptr<const SceneFile> file) {
  return {buildIndex, name, [file = std::move(file)](Engine& e) { file->build(e); }};
}

std::function<GameObject*(Engine&)> templateBuilder(std::shared_ptr<const SceneFile> file) {
  return [file = std::move(file)](Engine& e) { return file->build(e); };
}

// Relative, and never climbing out of the folder it is relative to.
bool staysInside(const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == '\\' || fs::path(file).is_absolute()) return false;
  // Looks at one piece between separators at a time and refuses any piece that is exactly "..". So
  // "a/../b" is refused though it would end up inside, while "..a/b" passes. Both kinds of slash
  // separate pieces on every platform.
  for (size_t start = 0;;) {
    const size_t end = file.find_first_of("/\\", start);
    if (file.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

// Parsing happens here, so a broken file is reported at registration and not when the scene is
// first loaded.
void registerSceneFile(Engine& engine, int buildIndex, const std::string& path, const TemplateLookup& templates) {
  auto file = std::make_shared<const SceneFile>(SceneFile::parse(path, templates));
  engine.registerScene(sceneInfo(buildIndex, file->name(), file));
}

void registerTemplateFile(Engine& engine, const std::string& name, const std::string& path, const TemplateLookup& templates) {
  engine.registerTemplate(name, templateBuilder(parseTemplate(path, templates)));
}

namespace {

// The templates of a content folder, parsed when first asked for, so that a
// template may place instances of others.
class ContentTemplates {
 public:
  explicit ContentTemplates(const fs::path& dir) {
    std::error_code ec;
    // A folder that is missing simply offers no templates; the error code form keeps this test
    // from throwing.
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    try {
      for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    } catch (const fs::filesystem_error& e) {
      throw SceneFileError(dir.string() + ": " + e.code().message());
    }
    // Directory order is unspecified, so sorting makes the order of registration, and of the first
    // error reported, the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) entries_.push_back({p.stem().string(), p.string(), nullptr, false});
  }

  TemplateLookup lookup() {
    // Captures `this`, so the lookup must not be used after this object is gone. templateFolder
    // wraps a shared pointer instead for that reason.
    return [this](const std::string& name) -> const SceneFile* { return get(name); };
  }

  const SceneFile* get(const std::string& name) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) return nullptr;
    // Dropping it makes the code below parse the file again, this time against the current
    // registry.
    if (it->file && !it->file->readFor(Engine::get().registry())) it->file = nullptr;  // of an engine that ended
    if (it->file) return it->file.get();
    // If A places B and B places A, the inner request for A arrives while A is still marked as
    // opening and ends here instead of recursing without end.
    if (it->opening) throw std::runtime_error("template " + inQuotes(name) + " places an instance of itself");
    it->opening = true;
    const size_t at = static_cast<size_t>(it - entries_.begin());
    std::shared_ptr<const SceneFile> file;
    try {
      file = parseTemplate(entries_[at].path, lookup());
    } catch (...) {
      entries_[at].opening = false;  // asked again, it fails again with its own error
      throw;
    }
    entries_[at].opening = false;
    entries_[at].file = std::move(file);
    return entries_[at].file.get();
  }

  // Every template, each parsed once.
  std::vector<std::pair<std::string, std::shared_ptr<const SceneFile>>> all() {
    // Also parses templates that no scene has used, so a broken one throws here. Copies of the
    // shared pointers go out, so the files can outlive this object.
    std::vector<std::pair<std::string, std::shared_ptr<const SceneFile>>> out;
    for (size_t i = 0; i < entries_.size(); ++i) {
      get(entries_[i].name);
      out.emplace_back(entries_[i].name, entries_[i].file);
    }
    return out;
  }

 private:
  struct Entry {
    std::string name;
    std::string path;
    // Null until first asked for. The plain pointers that get hands out are owned through here.
    std::shared_ptr<const SceneFile> file;
    bool opening;  // being parsed: asking for it again is a cycle
  };
  std::vector<Entry> entries_;
};

}  // namespace

TemplateLookup templateFolder(const std::string& dir) {
  // Shared by every copy of the returned function, so templates stay parsed, and the pointers it
  // returned stay valid, while a copy exists and the engine's registry is unchanged.
  auto templates = std::make_shared<ContentTemplates>(fs::path(dir));
  return [templates](const std::string& name) { return templates->get(name); };
}

void registerSceneFolder(Engine& engine, const std::string& sceneDir, const std::string& templateDir) {
  const fs::path scenesDir(sceneDir);
  const std::string listPath = (scenesDir / "scenes.json").string();
  // Throws on every call, and the checks below rely on that: after each one the pointers may be
  // used without another test.
  auto fail = [&](const std::string& what) { throw SceneFileError(listPath + ": " + what); };

  const Value list = readJson(listPath);
  const Value* scenes = list.isObject() ? list.find("scenes") : nullptr;
  if (!scenes || !scenes->isArray()) fail("expected {\"scenes\": [...]}");

  // May be a local, because placing an instance copies the template's descriptions and shares its
  // JSON trees; the scenes keep no pointer to it.
  ContentTemplates templates{fs::path(templateDir)};
  const TemplateLookup lookup = templates.lookup();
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
    // The upper bound is what makes the narrowing to int further down keep the value.
    if (!index || !wholeNumber(*index, n) || n < 0 || n > std::numeric_limits<int>::max()) fail(at + "\"index\" must be a whole number >= 0");
    if (!name || !name->isString() || name->asString().empty()) fail(at + "\"name\" must be a scene name");
    if (!file || !file->isString()) fail(at + "\"file\" must be a file name");
    if (!staysInside(file->asString()))
      fail(at + "\"file\" must be a path inside the scenes folder, found " + inQuotes(file->asString()));
    for (const Listed& l : listed)
      if (l.index == n) fail(at + "build index " + std::to_string(n) + " is listed twice");
    const std::string path = (scenesDir / file->asString().str()).string();
    listed.push_back({static_cast<int>(n), name->asString().str(), std::make_shared<const SceneFile>(SceneFile::parse(path, lookup))});
  }
  // Runs before the first registration, so an error in any scene or template file leaves the
  // engine with none of this folder registered.
  auto all = templates.all();

  for (Listed& l : listed) engine.registerScene(sceneInfo(l.index, l.name, std::move(l.file)));
  for (auto& [name, file] : all) engine.registerTemplate(name, templateBuilder(std::move(file)));
}

Value readDataFile(const std::string& path) { return readJson(path); }

}  // namespace engine
