#pragma once
// Test helper: reads registered fields from JSON the way a scene file would, resolving
// references against one object and assets from a name table.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/type_registry.h"

namespace fc::testing {

class FieldReader : public FieldReadContext {
 public:
  explicit FieldReader(SceneObject* self) : self_(self) {}

  /// Reads `json` into `target` (a registered type); false and errors() on failure.
  template <class T>
  bool read(const Json& json, T& target) {
    const TypeInfo* info = TypeRegistry::instance().find(typeid(T));
    if (!info) {
      errors_.push_back("type not registered");
      return false;
    }
    info->readFields(json, &target, *this);
    for (auto& [path, assign] : deferred_) {
      SceneObject* o = path == "." ? self_ : self_->find(path);
      if (!o || !assign(o)) errors_.push_back("unresolved " + path);
    }
    deferred_.clear();
    return errors_.empty();
  }
  void addAsset(std::shared_ptr<Asset> a) { assets_[a->name] = std::move(a); }
  const std::vector<std::string>& errors() const { return errors_; }

  void fail(const std::string& expected, const Json& got) override {
    errors_.push_back("expected " + expected + ", got " + got.dump());
  }
  void deferReference(const std::string& path, const std::string&, std::function<bool(SceneObject*)> assign) override {
    deferred_.emplace_back(path, std::move(assign));
  }
  std::shared_ptr<Asset> findAsset(const std::string& name) override {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second;
  }
  void pushKey(const std::string&) override {}
  void pushIndex(size_t) override {}
  void pop() override {}

 private:
  SceneObject* self_;
  std::vector<std::pair<std::string, std::function<bool(SceneObject*)>>> deferred_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;
  std::vector<std::string> errors_;
};

}  // namespace fc::testing
