#include "platform/core/page_save_transfer.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace fc {

#if defined(__EMSCRIPTEN__)
bool pageSaveTransferAvailable() { return true; }

void askPageForSaveTransfer(SaveTransfer transfer) {
  // web/shell.js does the download or opens the file picker.
  EM_ASM({
    if (Module.firecrewSaveTransfer) Module.firecrewSaveTransfer($0 ? 'import' : 'export');
  }, transfer == SaveTransfer::Import ? 1 : 0);
}
#else
bool pageSaveTransferAvailable() { return false; }

void askPageForSaveTransfer(SaveTransfer) {}
#endif

}  // namespace fc
