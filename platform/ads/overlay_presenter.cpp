/*
 * Builds a full-screen ad overlay from scene objects and runs its countdown. present() assembles
 * the shade, title, countdown and close button under one root, then hands the playback to the
 * AdOverlay component there. From then on onFrame() ends the ad when the real-time countdown runs
 * out, and Close() ends it earlier. Both go through finish(), which drops the playback and
 * destroys the root.
 */
#include "platform/ads/overlay_presenter.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace fc::ads {

// present() looks this name up for the button's click, so the two strings must stay the same.
FC_REGISTER_COMPONENT(AdOverlay) { type.method("Close", &AdOverlay::Close); }

namespace {

SceneObject* widget(Engine& engine, SceneObject* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 size, glm::vec2 anchoredPosition) {
  SceneObject* o = engine.createObject(name, parent);
  auto* rect = o->addComponent<RectTransform>();
  rect->setAnchors(anchorMin, anchorMax);
  rect->setSizeDelta(size);
  rect->setAnchoredPosition(anchoredPosition);
  return o;
}

Text* label(SceneObject* o, std::string text, float size, bool bold) {
  auto* t = o->addComponent<Text>();
  t->setText(std::move(text));
  t->setFontSize(size);
  t->setBold(bold);
  t->setColor({1, 1, 1, 1});
  return t;
}

}  // namespace

void OverlayPresenter::present(std::shared_ptr<AdPlayback> playback) {
  Engine& engine = Engine::current();
  const bool rewarded = playback->format() == AdFormat::Rewarded;

  SceneObject* root = engine.createObject("AdOverlay");
  engine.keepAcrossLoads(root);
  root->addComponent<Canvas>()->setSortOrder(kOverlaySortOrder);

  const glm::vec2 centre(0.5f);
  SceneObject* shade = widget(engine, root, "Shade", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* dark = shade->addComponent<Image>();
  dark->setColor({0.03f, 0.03f, 0.06f, 0.92f});
  dark->setRaycastTarget(true);

  label(widget(engine, root, "Title", centre, centre, {900, 120}, {0, 220}), rewarded ? "Rewarded video" : "Advertisement",
        72, true);
  Text* countdown = label(widget(engine, root, "Countdown", centre, centre, {900, 120}, {0, 40}), "", 60, false);

  SceneObject* close = widget(engine, root, "Close", {1, 1}, {1, 1}, {140, 140}, {-110, -110});
  auto* disc = close->addComponent<Image>();
  disc->setSprite(SpriteKind::Circle);
  disc->setColor({0.95f, 0.95f, 0.95f, 1});
  auto* overlay = root->addComponent<AdOverlay>();
  auto* button = close->addComponent<Button>();
  const TypeInfo* type = TypeRegistry::instance().find(typeid(AdOverlay));
  button->onClick().emplace_back(Handle<Component>(overlay), type ? type->findMethod("Close") : nullptr);
  SceneObject* cross = widget(engine, close, "Cross", centre, centre, {70, 70}, {0, 0});
  auto* icon = cross->addComponent<Image>();
  icon->setSprite(SpriteKind::Cross);
  icon->setColor({0.1f, 0.1f, 0.12f, 1});
  // The cross lies over the disc that carries the Button, so it must let the pointer through.
  icon->setRaycastTarget(false);

  // Comes last because attach() writes the countdown label at once and takes the playback away
  // from this function.
  overlay->attach(std::move(playback), countdown);
}

void AdOverlay::attach(std::shared_ptr<AdPlayback> playback, Handle<Text> countdown) {
  playback_ = std::move(playback);
  countdown_ = countdown;
  startedAt_ = engine().time.realNow;
  refreshLabel();
}

// Clamped at zero: started at 10.0, it gives 1.8 at 11.2 and 0 from 13.0 on.
float AdOverlay::secondsLeft() const {
  const double left = kOverlaySeconds - (engine().time.realNow - startedAt_);
  return left > 0 ? static_cast<float>(left) : 0.0f;
}

void AdOverlay::Close() {
  if (playback_) playback_->close();
  finish();
}

void AdOverlay::onFrame() {
  if (!playback_) return;
  if (secondsLeft() <= kTimeEpsilon) {
    // The reward goes out before the close. Close() skips this step, so leaving early earns
    // nothing.
    playback_->earnReward();
    playback_->close();
    finish();
    return;
  }
  refreshLabel();
}

void AdOverlay::refreshLabel() {
  Text* t = countdown_.get();
  if (!t || !playback_) return;
  // Rounds up, so 2.4 s left reads 3 and 0.4 s reads 1. The epsilon keeps a hair over 2 from
  // reading 3, and the label never drops below 1.
  const int whole = static_cast<int>(std::ceil(secondsLeft() - kTimeEpsilon));
  const char* lead = playback_->format() == AdFormat::Rewarded ? "Reward in " : "Ad ends in ";
  t->setText(lead + std::to_string(whole < 1 ? 1 : whole) + "\xE2\x80\xA6");
}

void AdOverlay::finish() {
  // An empty playback_ makes later calls to onFrame() return at once and keeps Close() from
  // closing the ad twice.
  playback_.reset();
  engine().destroy(&object());
}

}  // namespace fc::ads
