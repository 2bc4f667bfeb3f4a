/*
 * Owns the trees of root objects and templates and a table of assets keyed by name. Path lookups
 * pick a tree by the first name and hand the rest to the object's own search.
 */
#include "platform/core/scene.h"

namespace fc {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

SceneObject* Scene::createRoot(std::string name) {
  auto obj = std::make_unique<SceneObject>(std::move(name));
  obj->scene_ = this;
  roots_.push_back(std::move(obj));
  return roots_.back().get();
}

SceneObject* Scene::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // For "/Root/Body/Arm", first is "Root" and rest is "Body/Arm". Only the first root with a
  // matching name is searched, even if a later one of that name holds the child.
  for (auto& r : roots_)
    if (r->name() == first) return rest.empty() ? r.get() : r->find(rest);
  return nullptr;
}

SceneObject* Scene::createTemplate(std::string name) {
  auto obj = std::make_unique<SceneObject>(std::move(name));
  obj->scene_ = this;
  obj->template_ = true;
  templates_.push_back(std::move(obj));
  return templates_.back().get();
}

SceneObject* Scene::findTemplate(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& t : templates_)
    if (t->name() == first)
      return slash == std::string_view::npos ? t.get() : t->find(path.substr(slash + 1));
  return nullptr;
}

void Scene::addAsset(std::shared_ptr<Asset> asset) {
  // An asset with the same name replaces the earlier one. Renaming an asset afterwards does not
  // change its key.
  std::string key = asset->name;
  assets_[key] = std::move(asset);
}

}  // namespace fc
