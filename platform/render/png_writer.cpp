#include "platform/render/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/log.h"

namespace fc {
namespace {

bool fail(std::string message, std::string* error) {
  log::warn(message);
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h,
              std::string* error) {
  if (w <= 0 || h <= 0) {
    return fail("png '" + path + "': image size " + std::to_string(w) + "x" + std::to_string(h) +
                    " is empty, expected positive width and height",
                error);
  }
  const size_t stride = static_cast<size_t>(w) * 4;
  if (rgba.size() != stride * static_cast<size_t>(h)) {
    return fail("png '" + path + "': got " + std::to_string(rgba.size()) + " bytes, expected " +
                    std::to_string(stride * h) + " for " + std::to_string(w) + "x" +
                    std::to_string(h) + " RGBA",
                error);
  }
  // The rows are bottom-up: the encoder starts at the last one and steps back by a negative
  // stride, so no flipped copy of the image is made (stbi_flip_vertically_on_write would do
  // the same, but its flag is process-global).
  const uint8_t* topRow = rgba.data() + stride * static_cast<size_t>(h - 1);
  const std::string temp = path + ".part";
  if (!stbi_write_png(temp.c_str(), w, h, 4, topRow, -static_cast<int>(stride))) {
    std::remove(temp.c_str());
    return fail("png '" + path + "': could not write the file (missing folder or no permission?)",
                error);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("png '" + path +
                    "': could not replace the file with the new image: " + std::strerror(errno),
                error);
  }
  return true;
}

}  // namespace fc
