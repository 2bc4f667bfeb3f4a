#pragma once
// Scene: the objects of one loaded scene file (or of a scene built in code), its template
// library and its named assets. The engine owns loaded scenes; a replacing load destroys the
// previous ones (except objects kept across loads).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_object.h"

namespace fc {

/// Base of named data assets that scene files define (crew stats, animation clips, ...).
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
};

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  int rootCount() const { return static_cast<int>(roots_.size()); }
  SceneObject* root(int index) const { return roots_[static_cast<size_t>(index)].get(); }
  /// A new root object (not live until the engine activates the scene).
  SceneObject* createRoot(std::string name);
  /// Object by absolute path "/Root/Child" (a leading '/' is optional); nullptr if absent.
  SceneObject* find(std::string_view path) const;

  /// Template library: object trees that are only ever copied, never run.
  SceneObject* createTemplate(std::string name);
  SceneObject* findTemplate(std::string_view name) const;
  int templateCount() const { return static_cast<int>(templates_.size()); }
  SceneObject* templateAt(int index) const { return templates_[static_cast<size_t>(index)].get(); }

  void addAsset(std::shared_ptr<Asset> asset);
  template <class T>
  std::shared_ptr<T> findAsset(std::string_view name) const {
    auto it = assets_.find(std::string(name));
    return it == assets_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  const std::map<std::string, std::shared_ptr<Asset>>& assets() const { return assets_; }

 private:
  friend class Engine;
  friend class SceneObject;

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<std::unique_ptr<SceneObject>> templates_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;
};

}  // namespace fc
