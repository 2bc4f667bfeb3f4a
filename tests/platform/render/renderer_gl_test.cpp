// The renderer drawing real frames in a GL context: a frame that starts from the kept image of
// the still shapes (and lays the UI's kept layer over it) shows what the same frame drawn in
// full shows, in steady play, after a still thing or the UI changes, after the camera moves and
// after a resize, and steady frames reuse the image.
//
// Needs a display (see gl_display.h). Named Desktop* so that the sanitizer run gives them the
// GL driver preload its other desktop tests get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.h"
#include "platform/render/still_shapes.h"
#include "platform/render/window.h"
#include "tests/support/gl_display.h"

// GCC 12 sees std::string's move inside the UiItem variant, inlined into the vector's growth,
// as overlapping copies of absurd sizes (a known false positive of -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace fc {
namespace {

struct Picture {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
};

// Share of pixels that differ clearly (by more than 48 of 255 in some channel): a ghost, a
// missing thing or a stale floor shows as percents, smoothing differences along the edges of
// moving shapes as a few hundredths of one.
double differing(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h || a.rgba.empty()) return 1.0;
  size_t n = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 48) {
        ++n;
        break;
      }
    }
  }
  return static_cast<double>(n) / static_cast<double>(a.w * a.h);
}

ShapeInstance shape(ShapeKind kind, glm::vec3 at, glm::vec3 size, glm::vec4 color, float glow = 0) {
  return {kind, glm::scale(glm::translate(glm::mat4(1.0f), at), size), color, glow};
}

UiQuad roundedPanel(glm::vec2 center, glm::vec2 size, float cornerRadius, glm::vec4 color) {
  UiQuad q;
  q.center = center;
  q.size = size;
  q.sprite = SpriteKind::RoundedPanel;
  q.cornerRadius = cornerRadius;
  q.color = color;
  return q;
}

// A two-floor building on the ground with props, a flame that flickers, a cloud, a pane of
// glass, a walker crossing the ground floor, and a HUD with a counter that counts each frame.
class DesktopKeptImage : public ::testing::Test {
 public:  // the table of changes below reaches in
  void SetUp() override {
    list = {};
    frame = 0;
    cam().view = glm::lookAt(glm::vec3(0, 8, -20), glm::vec3(0, 2.5f, 0), glm::vec3(0, 1, 0));
    setAspect(540, 1170);
    auto& s = list.shapes;
    s.push_back(shape(ShapeKind::Box, {0, -0.5f, 0}, {30, 1, 30}, {0.45f, 0.68f, 0.36f, 1}));
    s.push_back(shape(ShapeKind::Box, {0, 3, 3}, {8, 6, 0.3f}, {0.9f, 0.85f, 0.8f, 1}));  // back wall
    floorAt = s.size();
    s.push_back(shape(ShapeKind::Box, {0, 3, 0.5f}, {8, 0.3f, 5}, {0.75f, 0.5f, 0.4f, 1}));
    propAt = s.size();
    s.push_back(shape(ShapeKind::Box, {2, 3.6f, 1}, {1, 0.9f, 0.8f}, {0.3f, 0.3f, 0.8f, 1}));
    s.push_back(shape(ShapeKind::Cylinder, {-2, 0.5f, 1}, {0.8f, 1, 0.8f}, {0.6f, 0.3f, 0.2f, 1}));
    s.push_back(shape(ShapeKind::Sphere, {-3, 9, 12}, {4, 1.3f, 2}, {1, 1, 1, 0.9f}, 0.7f));
    s.push_back(shape(ShapeKind::Box, {4, 1.5f, -3}, {2.5f, 3, 0.2f}, {0.2f, 0.6f, 1, 0.6f}));  // glass
    flameAt = s.size();
    s.push_back(shape(ShapeKind::Cone, {1, 0.6f, 1}, {0.6f, 1.2f, 0.6f}, {1, 0.55f, 0.1f, 1}, 1));
    walkerAt = s.size();
    s.push_back(shape(ShapeKind::Capsule, {-3, 0.9f, -1}, {0.5f, 1.8f, 0.5f}, {0.85f, 0.2f, 0.15f, 1}));
    const UiQuad panel = roundedPanel({270, 1100}, {400, 90}, 30, {0.15f, 0.2f, 0.3f, 0.9f});
    list.ui.push_back(panel);
    UiText counter;
    counter.position = panel.center;
    counter.boxSize = panel.size;
    counter.fontSize = 48;
    counter.bold = true;
    list.ui.push_back(counter);
  }

  Camera3D& cam() { return list.camera; }
  void setAspect(int w, int h) {
    const float half = 7.0f;
    cam().projection = glm::ortho(-half, half, -half * h / w, half * h / w, 0.5f, 80.0f);
  }

  // One frame of play: the walker steps, the flame flickers, the counter counts.
  void play() {
    ++frame;
    list.shapes[walkerAt].model[3].x += 0.02f;
    list.shapes[flameAt].model[1].y = 1.2f + 0.2f * static_cast<float>(frame % 3);
    std::get<UiText>(list.ui.back()).text = std::to_string(frame * 10);
  }

  // Draws the list with both renderers at w x h; `keptFrame` and `fullFrame` get the pictures.
  void drawBoth(int w, int h) {
    const glm::ivec4 viewport{0, 0, w, h};
    kept().draw(list, w, h, viewport);
    keptStats = kept().stats();
    ASSERT_TRUE(kept().readPixels(keptFrame.rgba, keptFrame.w, keptFrame.h));
    full().draw(list, w, h, viewport);
    ASSERT_TRUE(full().readPixels(fullFrame.rgba, fullFrame.w, fullFrame.h));
  }

  // Plays `frames` frames at w x h; returns how many of them rebuilt the kept image.
  int playFrames(int frames, int w = 540, int h = 1170) {
    int rebuilt = 0;
    for (int f = 0; f < frames; ++f) {
      play();
      drawBoth(w, h);
      rebuilt += keptStats.keptImageRebuilt ? 1 : 0;
    }
    return rebuilt;
  }

  static Renderer& kept() { return gl().kept; }
  static Renderer& full() { return gl().full; }
  static Renderer& shown() { return gl().shown; }

  struct Gl {
    Window window;
    Renderer kept, full;
    Renderer shown;  // as in the game: kept image, frames copied to the window
    bool ok = false;
    // While the window's context is still current, as the app does; the first one made goes
    // first, so its text cache must not close the fonts the others still hold.
    ~Gl() {
      kept.shutdown();
      full.shutdown();
      shown.shutdown();
    }
  };
  // One window per process; the renderers draw offscreen in its context, but for `shown`.
  static Gl& gl() {
    static std::unique_ptr<Gl> g = [] {
      auto out = std::make_unique<Gl>();
      WindowOptions wo;
      wo.hidden = true;
      std::string error;
      if (!out->window.open(wo, &error)) {
        ADD_FAILURE() << "no GL window: " << error;
        return out;
      }
      RendererOptions o;
      o.offscreen = true;
      o.keptImage = KeptImage::Always;
      const bool keptOk = out->kept.init(o, &error);
      o.keptImage = KeptImage::Never;
      const bool fullOk = out->full.init(o, &error);
      o.offscreen = false;
      o.keptImage = KeptImage::Always;
      out->ok = keptOk && fullOk && out->shown.init(o, &error);
      if (!out->ok) ADD_FAILURE() << "renderer: " << error;
      return out;
    }();
    return *g;
  }

  DrawList list;
  size_t floorAt = 0, propAt = 0, flameAt = 0, walkerAt = 0;
  int frame = 0;
  Picture keptFrame, fullFrame;
  RenderStats keptStats;
};

constexpr double kSamePicture = 0.004;  // at most 0.4 % of the pixels differ clearly

TEST_F(DesktopKeptImage, SteadyFramesReuseTheKeptImageAndShowTheFullPicture) {
  DRAW_IN_GL();
  ASSERT_TRUE(gl().ok);
  // Nothing has settled on the first frame: the kept image is the bare background, and the
  // shapes drawn over it have no shadows yet (the shadow map is the still scene's).
  playFrames(1);
  EXPECT_EQ(keptStats.keptShapes, 0);
  EXPECT_LT(differing(keptFrame, fullFrame), 0.05);
  playFrames(StillShapes::kSettleFrames + 2);  // the still shapes settle and are kept
  EXPECT_EQ(playFrames(60), 0);                // a second of play draws none of them again
  EXPECT_TRUE(keptStats.fromKeptImage);
  EXPECT_EQ(keptStats.keptShapes, 7);  // all but the walker and the flame
  EXPECT_EQ(keptStats.shapes, 9);
  EXPECT_LT(differing(keptFrame, fullFrame), kSamePicture);
}

TEST_F(DesktopKeptImage, EveryChangeOfWhatTheKeptImageShowsRebuildsItAndLeavesNoGhost) {
  DRAW_IN_GL();
  ASSERT_TRUE(gl().ok);
  struct Case {
    const char* what;
    void (*change)(DesktopKeptImage&);
    int width, height;
    bool rebuilds = true;  // the change is one of the kept scene's (not only the UI's)
    void (*before)(DesktopKeptImage&) = nullptr;  // set up ahead of the steady frames
  };
  // A popup over the middle of the screen, between the panel and the counter in the list.
  static auto openPopup = [](DesktopKeptImage& t) {
    t.list.ui.insert(t.list.ui.begin() + 1, roundedPanel({270, 600}, {360, 240}, 24, {0.95f, 0.9f, 0.75f, 0.95f}));
  };
  const Case cases[] = {
      {"upper floor hidden",
       [](DesktopKeptImage& t) {
         t.list.shapes.erase(t.list.shapes.begin() + static_cast<long>(t.floorAt));
         --t.propAt, --t.flameAt, --t.walkerAt;
       },
       540, 1170},
      {"prop picked up",
       [](DesktopKeptImage& t) { t.list.shapes[t.propAt].model[3] = glm::vec4(-3, 2, -1.5f, 1); }, 540, 1170},
      {"camera moved",
       [](DesktopKeptImage& t) { t.cam().view = glm::translate(t.cam().view, glm::vec3(1.5f, -1, 0)); }, 540, 1170},
      {"window resized", [](DesktopKeptImage& t) { t.setAspect(1080, 1920); }, 1080, 1920},
      // Kept, the glass would be drawn before the walker and the walker over it, unblended.
      {"walker behind the glass",
       [](DesktopKeptImage& t) {
         t.list.shapes[t.walkerAt].model =
             glm::scale(glm::translate(glm::mat4(1.0f), {4, 1.5f, -1}), {2, 2.8f, 2});
       },
       540, 1170},
      // The UI's kept layer: a panel that moves leaves nothing at its old place, one that
      // goes leaves nothing at all.
      {"panel moved",
       [](DesktopKeptImage& t) { std::get<UiQuad>(t.list.ui.front()).center.y -= 400; }, 540, 1170,
       false},
      {"panel gone", [](DesktopKeptImage& t) { t.list.ui.erase(t.list.ui.begin()); }, 540, 1170, false},
      {"popup opened", openPopup, 540, 1170, false},
      {"popup closed",
       [](DesktopKeptImage& t) { t.list.ui.erase(t.list.ui.begin() + 1); }, 540, 1170, false, openPopup},
      // The frame keeps last frame's picture where nothing moved: a moving shape's old place
      // must be put back.
      {"walker jumped away",
       [](DesktopKeptImage& t) {
         t.list.shapes[t.walkerAt].model =
             glm::scale(glm::translate(glm::mat4(1.0f), {0.5f, 1.5f, -1}), {1.5f, 3, 1.5f});
       },
       540, 1170, false,
       [](DesktopKeptImage& t) {
         t.list.shapes[t.walkerAt].model =
             glm::scale(glm::translate(glm::mat4(1.0f), {-3, 1.5f, -1}), {1.5f, 3, 1.5f});
       }},
      {"walker gone",
       [](DesktopKeptImage& t) {
         t.list.shapes.erase(t.list.shapes.begin() + static_cast<long>(t.walkerAt));
         t.walkerAt = t.flameAt;  // play() goes on moving something that moves anyway
       },
       540, 1170, false,
       [](DesktopKeptImage& t) {
         t.list.shapes[t.walkerAt].model =
             glm::scale(glm::translate(glm::mat4(1.0f), {-3, 1.5f, -1}), {1.5f, 3, 1.5f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.before) c.before(*this);
    playFrames(StillShapes::kSettleFrames + 2);
    const Picture before = keptFrame;
    c.change(*this);
    play();
    drawBoth(c.width, c.height);
    EXPECT_EQ(keptStats.keptImageRebuilt, c.rebuilds);
    EXPECT_LT(differing(keptFrame, fullFrame), kSamePicture);
    if (before.w == keptFrame.w) {
      EXPECT_GT(differing(before, keptFrame), 0.005);  // the change shows
    }
    // And the frames after it, from the new kept image, still match.
    playFrames(3, c.width, c.height);
    EXPECT_FALSE(keptStats.keptImageRebuilt);
    EXPECT_LT(differing(keptFrame, fullFrame), kSamePicture);
  }
}

// The window gets the frame exactly as readPixels returns it (not flipped, not smoothed a
// second time, the letterbox included) and opaque, on the first frame and from the kept image;
// in a window on a software rasteriser the frame is held upside down and copied as it is.
TEST_F(DesktopKeptImage, TheWindowShowsTheFrameAsItIs) {
  DRAW_IN_GL();
  ASSERT_TRUE(gl().ok);
  const glm::ivec2 size = gl().window.drawableSize();
  ASSERT_GT(size.x, 0);
  const glm::ivec4 letterboxed{0, size.y / 8, size.x, size.y - size.y / 4};
  for (const int frames : {1, static_cast<int>(StillShapes::kSettleFrames) + 2}) {
    SCOPED_TRACE(frames);
    for (int f = 0; f < frames; ++f) {
      play();
      shown().draw(list, size.x, size.y, letterboxed);
    }
    EXPECT_EQ(shown().stats().fromKeptImage, true);
    Picture frame, window;
    ASSERT_TRUE(shown().readPixels(frame.rgba, frame.w, frame.h));
    window.w = size.x;
    window.h = size.y;
    window.rgba.resize(frame.rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, window.rgba.data());
    ASSERT_EQ(frame.w, size.x);
    size_t otherPixels = 0, seeThrough = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
      otherPixels += std::equal(&frame.rgba[i], &frame.rgba[i + 3], &window.rgba[i]) ? 0 : 1;
      seeThrough += window.rgba[i + 3] == 255 ? 0 : 1;
    }
    EXPECT_EQ(otherPixels, 0u);
    EXPECT_EQ(seeThrough, 0u);
    // And it is the picture the right way up: the frame drawn in full matches it.
    Picture drawnInFull;
    full().draw(list, size.x, size.y, letterboxed);
    ASSERT_TRUE(full().readPixels(drawnInFull.rgba, drawnInFull.w, drawnInFull.h));
    EXPECT_LT(differing(frame, drawnInFull), frames == 1 ? 0.05 : kSamePicture);
  }
}

}  // namespace
}  // namespace fc
