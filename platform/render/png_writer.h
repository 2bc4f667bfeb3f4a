#pragma once
// Saves RGBA8 images (screenshots, debug dumps) as PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace fc {

/// Writes `rgba` (w * h * 4 bytes, rows BOTTOM-UP as glReadPixels returns them: row 0 is the
/// bottom of the image) to `path` as a top-down PNG. The file is written next to `path` and
/// renamed over it only when complete, so a failed write never leaves a damaged file.
/// On failure returns false, logs one warning and sets *error when given.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
              std::string* error);

}  // namespace fc
