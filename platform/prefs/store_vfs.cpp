#include "platform/prefs/store_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace fc {
namespace {

struct Layer {
  sqlite3_vfs vfs;
  std::string name;
};

sqlite3_vfs* baseOf(sqlite3_vfs* self) { return static_cast<sqlite3_vfs*>(self->pAppData); }

int xOpen(sqlite3_vfs* self, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && name != nullptr && access(name, F_OK) == 0) flags &= ~SQLITE_OPEN_CREATE;
  sqlite3_vfs* base = baseOf(self);
  return base->xOpen(base, name, file, flags, outFlags);
}

}  // namespace

const char* storeVfsName() {
  // One layer per default file layer met; each lives as long as the program, as SQLite's own do.
  static std::vector<std::unique_ptr<Layer>> layers;
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) return nullptr;
  for (const auto& layer : layers)
    if (baseOf(&layer->vfs) == base) return layer->name.c_str();
  auto layer = std::make_unique<Layer>();
  layer->name = "firecrew-store-" + std::to_string(layers.size());
  layer->vfs = *base;  // every call but xOpen goes to it as is
  layer->vfs.zName = layer->name.c_str();
  layer->vfs.pAppData = base;
  layer->vfs.pNext = nullptr;
  layer->vfs.xOpen = xOpen;
  if (sqlite3_vfs_register(&layer->vfs, 0) != SQLITE_OK) return nullptr;
  layers.push_back(std::move(layer));
  return layers.back()->name.c_str();
}

}  // namespace fc
