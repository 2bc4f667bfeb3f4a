#include "platform/prefs/store_persist.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace fc {

void persistStoreWrites() {
#if defined(__EMSCRIPTEN__)
  // The page gathers the requests of one frame into one FS.syncfs (web/shell.js).
  EM_ASM({
    if (Module.firecrewPersist) Module.firecrewPersist();
  });
#endif
}

}  // namespace fc
