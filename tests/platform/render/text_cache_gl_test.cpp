// The text cache in a GL context: fonts (one per pixel size, weight and outline) are opened as
// texts need them and closed once unused for a while, and closing them never pulls a font out
// from under a text being rasterised or spoils the texts already drawn.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/renderer.h"
#include "platform/render/text_cache_gl.h"
#include "platform/render/window.h"
#include "tests/support/gl_display.h"

namespace fc {
namespace {

UiText outlined(const std::string& text, float size) {
  UiText t;
  t.text = text;
  t.fontSize = size;
  t.bold = true;
  t.outline = 2;
  return t;
}

TEST(DesktopTextCache, FontsOpenAsTextsNeedThemAndCloseWhenUnusedWithoutSpoilingAnyText) {
  DRAW_IN_GL();
  Window window;
  WindowOptions wo;
  wo.hidden = true;
  std::string error;
  ASSERT_TRUE(window.open(wo, &error)) << error;
  const RendererOptions fonts;
  TextCache cache;
  ASSERT_TRUE(cache.init(fonts.fontPath, fonts.boldFontPath));

  // One frame with more sizes than the cache keeps fonts for (a tweened label): each text takes
  // a fill and an outline font, and every one of them is rasterised whole.
  for (int size = 10; size < 50; ++size) {
    const TextCache::Image* image = cache.get(outlined("Squad", static_cast<float>(size)));
    ASSERT_NE(image, nullptr) << size;
    EXPECT_GT(image->width, size) << size;
    EXPECT_GT(image->height, size / 2) << size;
  }
  EXPECT_EQ(cache.openFonts(), 80);
  cache.endFrame();

  // Later frames keep drawing one of those texts from its image; the fonts, unused, close.
  const UiText kept = outlined("Squad", 24);
  for (int frame = 0; frame < 400; ++frame) {
    ASSERT_NE(cache.get(kept), nullptr);
    cache.endFrame();
  }
  EXPECT_EQ(cache.openFonts(), 0);
  EXPECT_EQ(cache.size(), 1);

  // A text whose font was closed opens it again; frames of many new sizes stay within bounds.
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_NE(cache.get(outlined("Speed " + std::to_string(frame), 12.0f + static_cast<float>(frame))), nullptr);
    cache.endFrame();
  }
  EXPECT_LE(cache.openFonts(), 18);
  ASSERT_NE(cache.get(kept), nullptr);
  cache.shutdown();
  EXPECT_EQ(cache.openFonts(), 0);
}

}  // namespace
}  // namespace fc
