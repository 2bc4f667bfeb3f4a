#pragma once
// Rasterised UI texts kept as GL textures between frames. Backend-only: include from
// *_gl.cpp files.
//
// Each distinct (text, pixel size, bold, outline, alignment) becomes one RG8 texture: R is
// the glyph coverage, G the outline coverage, both white, so the colour is applied when
// drawing and changing a text's colour costs nothing. Entries unused for a few seconds of
// frames are freed, and so are the fonts (one per pixel size, weight and outline, a fifth of a
// megabyte each) that rasterised nothing in that time. Without a usable font every lookup
// returns null after one warning.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/render/gl_api.h"

#include "platform/render/draw_list.h"

typedef struct _TTF_Font TTF_Font;

namespace fc {

class TextCache {
 public:
  struct Image {
    GLuint texture = 0;
    int width = 0;  ///< texels
    int height = 0;
    int padding = 0;  ///< outline texels around the glyph block on every side
    uint64_t lastUsed = 0;
  };

  /// Opens the fonts; false (with one warning) when the regular font is unusable. A missing
  /// bold font falls back to the regular one.
  bool init(const std::string& regularPath, const std::string& boldPath);
  /// The image for `text`, rasterising it on first use; null for text without ink (empty,
  /// blank, unrenderable) or no font.
  const Image* get(const UiText& text);
  /// Ages entries and frees the ones not drawn recently.
  void endFrame();
  int size() const { return static_cast<int>(images_.size()); }
  int openFonts() const { return static_cast<int>(fonts_.size()); }
  void shutdown();

 private:
  TTF_Font* font(int pixels, bool bold, int outline);
  bool rasterise(const UiText& text, int pixels, int outline, Image& out);
  void closeFontsUsedBefore(uint64_t frame);

  std::string regularPath_;
  std::string boldPath_;
  bool available_ = false;
  bool ownsTtf_ = false;
  bool warnedRaster_ = false;
  uint64_t frame_ = 0;
  struct OpenFont {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<uint32_t, OpenFont> fonts_;
  std::unordered_map<std::string, Image> images_;
};

}  // namespace fc
