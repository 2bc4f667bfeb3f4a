/*
 * Turns whole texts into two-channel textures, glyph coverage in red and outline coverage in
 * green, and keeps them by text and style so that a text in steady use is not rasterised again.
 * get looks an image up or has rasterise make it, with font opening fonts on demand; entries are
 * stamped with frame_, which endFrame advances before it drops what has gone unused. init must
 * succeed before get returns an image. get, endFrame and shutdown make or delete textures, so they
 * need the GL context current.
 */
#include "platform/render/text_cache_gl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/core/log.h"

namespace fc {
namespace {

constexpr uint64_t kEvictAfterFrames = 180;  // about three seconds at 60 fps
// This limit and the next are soft: reaching one starts a cleanup that spares what the frame has
// used.
constexpr size_t kMaxImages = 1024;
constexpr size_t kMaxFonts = 16;
constexpr int kMaxTextureSide = 4096;

// Returns at least one line, which rasterise relies on when it takes one from the count. Two line
// breaks in a row, or one at the end, give an empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Copies a 32-bit surface's alpha into one channel of a top-down two-channel buffer.
void blitAlpha(const SDL_Surface* s, std::vector<uint8_t>& rg, int width, int height, int x0,
               int y0, int channel) {
  const SDL_PixelFormat* f = s->format;
  for (int y = 0; y < s->h; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= height) continue;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                        static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= width) continue;
      const auto a = static_cast<uint8_t>((row[x] & f->Amask) >> f->Ashift);
      uint8_t& dst = rg[(static_cast<size_t>(ty) * width + tx) * 2 + channel];
      // Keeps the larger value, since neighbouring lines can overlap and a transparent pixel must
      // not erase ink already there.
      dst = std::max(dst, a);
    }
  }
}

// The caller frees the surface; null means rendering or conversion failed. blitAlpha reads 32-bit
// pixels, hence the conversion.
SDL_Surface* renderLine(TTF_Font* font, const std::string& line) {
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!raw || raw->format->BytesPerPixel == 4) return raw;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return converted;
}

}  // namespace

bool TextCache::init(const std::string& regularPath, const std::string& boldPath) {
  regularPath_ = regularPath;
  boldPath_ = boldPath;
  // SDL_ttf counts its starts: each cache holds one, so a cache shut down first does not
  // close the font library under another that still has fonts open.
  if (!ownsTtf_) {
    if (TTF_Init() != 0) {
      log::warn(std::string("text: SDL_ttf did not start (") + TTF_GetError() +
                "); texts will not be drawn");
      return false;
    }
    ownsTtf_ = true;
  }
  // Opened only as a test, so a bad path shows at start. On failure ownsTtf_ stays set, and
  // shutdown still ends SDL_ttf.
  TTF_Font* probe = TTF_OpenFont(regularPath_.c_str(), 16);
  if (!probe) {
    log::warn("text: font '" + regularPath_ + "' could not be opened (" + TTF_GetError() +
              "), expected a TrueType file; texts will not be drawn");
    return false;
  }
  TTF_CloseFont(probe);
  if (boldPath_.empty()) {
    boldPath_ = regularPath_;
  } else if (TTF_Font* bold = TTF_OpenFont(boldPath_.c_str(), 16)) {
    TTF_CloseFont(bold);
  } else {
    log::warn("text: bold font '" + boldPath_ + "' could not be opened (" + TTF_GetError() +
              "); bold texts use the regular font");
    boldPath_ = regularPath_;
  }
  available_ = true;
  return true;
}

TTF_Font* TextCache::font(int pixels, bool bold, int outline) {
  // Each part has its own bits: 16 px bold with outline 2 gives 4096 + 4 + 1 = 4101. An outline of
  // 128 or more would run into the size.
  const uint32_t key =
      static_cast<uint32_t>(pixels) << 8 | static_cast<uint32_t>(outline) << 1 | (bold ? 1u : 0u);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.lastUsed = frame_;
    return it->second.font;
  }
  // Tweened font sizes could open a font per frame; close the ones this frame has not used
  // rather than grow forever (a text's fill font stays open while its outline font opens).
  if (fonts_.size() >= kMaxFonts) closeFontsUsedBefore(frame_);
  TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixels);
  if (!f) return nullptr;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_.emplace(key, OpenFont{f, frame_});
  return f;
}

bool TextCache::rasterise(const UiText& text, int pixels, int outline, Image& out) {
  TTF_Font* fill = font(pixels, text.bold, 0);
  // The outline is a setting of the open font, so fill and rim need one each.
  TTF_Font* rim = outline > 0 ? font(pixels, text.bold, outline) : nullptr;
  if (!fill || (outline > 0 && !rim)) return false;

  const std::vector<std::string> lines = splitLines(text.text);
  std::vector<SDL_Surface*> fills(lines.size(), nullptr);
  std::vector<SDL_Surface*> rims(lines.size(), nullptr);
  int widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    fills[i] = renderLine(fill, lines[i]);
    if (rim) rims[i] = renderLine(rim, lines[i]);
    if (fills[i]) widest = std::max(widest, fills[i]->w);
  }
  const int lineSkip = TTF_FontLineSkip(fill);
  // The last line takes the font's height, not the skip: three lines with skip 20 and height 18
  // make 58, or 62 with an outline of 2.
  const int blockHeight = static_cast<int>(lines.size() - 1) * lineSkip + TTF_FontHeight(fill);
  const int width = widest + 2 * outline;
  const int height = blockHeight + 2 * outline;
  bool ok = widest > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide;
  if (ok) {
    std::vector<uint8_t> rg(static_cast<size_t>(width) * height * 2, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!fills[i]) continue;
      const int w = fills[i]->w;
      int x = outline;
      // With widest 100, w 60 and outline 2, centred text starts at 22 and right-aligned text at
      // 42.
      if (text.align == TextAlign::Center) x += (widest - w) / 2;
      if (text.align == TextAlign::Right) x += widest - w;
      const int y = outline + static_cast<int>(i) * lineSkip;
      blitAlpha(fills[i], rg, width, height, x, y, 0);
      // The rim surface is larger by the outline on each side, so it starts that much further up
      // and left.
      if (rims[i]) blitAlpha(rims[i], rg, width, height, x - outline, y - outline, 1);
    }
    // Surfaces are top-down; GL textures start at the bottom row.
    std::vector<uint8_t> flipped(rg.size());
    const size_t stride = static_cast<size_t>(width) * 2;
    for (int y = 0; y < height; ++y) {
      std::copy_n(&rg[static_cast<size_t>(height - 1 - y) * stride], stride,
                  &flipped[static_cast<size_t>(y) * stride]);
    }
    glGenTextures(1, &out.texture);
    glBindTexture(GL_TEXTURE_2D, out.texture);
    // Rows are width * 2 bytes, unpadded; at the default alignment of 4, GL would read a 5-pixel
    // row as 12 bytes instead of 10.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, width, height, 0, GL_RG, GL_UNSIGNED_BYTE,
                 flipped.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // There are no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    out.width = width;
    out.height = height;
    out.padding = outline;
  }
  for (SDL_Surface* s : fills) SDL_FreeSurface(s);
  for (SDL_Surface* s : rims) SDL_FreeSurface(s);
  return ok;
}

const TextCache::Image* TextCache::get(const UiText& text) {
  if (!available_ || text.text.empty()) return nullptr;
  const int pixels = std::clamp(static_cast<int>(std::lround(text.fontSize)), 4, 256);
  const int outline = std::clamp(static_cast<int>(std::lround(text.outline)), 0, 8);
  std::string key = text.text;
  // Whatever rasterise reads from the text must be in the key. The zero byte ends the string:
  // without it, A1 at 20 px and A at 120 px would both start with A120.
  key += '\0';
  key += std::to_string(pixels);
  key += text.bold ? 'b' : 'r';
  key += std::to_string(outline);
  key += static_cast<char>('0' + static_cast<int>(text.align));

  auto it = images_.find(key);
  if (it == images_.end()) {
    Image image;
    if (!rasterise(text, pixels, outline, image)) {
      // Whitespace-only texts legitimately have no ink; anything else is worth one line.
      if (!warnedRaster_ && text.text.find_first_not_of(" \n\t") != std::string::npos) {
        log::warn("text: could not rasterise '" + text.text + "' at " + std::to_string(pixels) +
                  " px (" + TTF_GetError() + "); expected UTF-8 text under 4096 px");
        warnedRaster_ = true;
      }
      image = Image{};  // kept as a miss so the same text is not rasterised every frame
    }
    it = images_.emplace(std::move(key), image).first;
  }
  // Misses are stamped too, so one still asked for is not dropped and tried again. The returned
  // pointer leads into images_ and must not be used after endFrame or shutdown.
  it->second.lastUsed = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::endFrame() {
  ++frame_;
  if (frame_ % 30 != 0 && images_.size() < kMaxImages) return;
  // At the limit only images used in the frame just ended stay. Otherwise the last 180 frames
  // count: at frame_ 510, stamps from 330 on. The test before subtracting keeps the unsigned value
  // from wrapping early on.
  const uint64_t keepAfter = images_.size() >= kMaxImages
                                 ? frame_ - 1
                                 : (frame_ > kEvictAfterFrames ? frame_ - kEvictAfterFrames : 0);
  for (auto it = images_.begin(); it != images_.end();) {
    if (it->second.lastUsed < keepAfter) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
  // A font is only read while a text is rasterised, so one left out of that for a while goes.
  closeFontsUsedBefore(frame_ > kEvictAfterFrames ? frame_ - kEvictAfterFrames : 0);
}

// The comparison is strict, so passing frame_ spares fonts used this frame.
void TextCache::closeFontsUsedBefore(uint64_t frame) {
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (it->second.lastUsed < frame) {
      TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextCache::shutdown() {
  for (auto& [key, image] : images_) {
    if (image.texture) glDeleteTextures(1, &image.texture);
  }
  images_.clear();
  // Closes every font, which has to happen before TTF_Quit.
  closeFontsUsedBefore(UINT64_MAX);
  available_ = false;
  if (ownsTtf_) {
    TTF_Quit();
    ownsTtf_ = false;
  }
}

}  // namespace fc
