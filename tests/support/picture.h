#pragma once
// A PNG read back for pixel checks (RGBA, rows from the top); empty if the file is missing or
// not an image.
#include <cstddef>
#include <string>

#include <stb_image.h>

namespace fc::test {

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  explicit Picture(const std::string& file) {
    int n = 0;
    px = stbi_load(file.c_str(), &w, &h, &n, 4);
  }
  ~Picture() { stbi_image_free(px); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  const unsigned char* at(int x, int y) const { return px + 4 * (static_cast<size_t>(y) * w + x); }
  /// Pixels of the rows [y0, y1) for which `match` holds.
  template <class F>
  int count(int y0, int y1, F match) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) n += match(at(x, y)) ? 1 : 0;
    return n;
  }
};

}  // namespace fc::test
