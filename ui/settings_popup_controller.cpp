#include "ui/settings_popup_controller.h"

#include <string>

#include "platform/audio/audio_access.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui/audio_manager.h"

namespace fc {

FC_REGISTER_COMPONENT(SettingsPopupController) {
  using S = SettingsPopupController;
  type.field("posLeftRight", &S::posLeftRight)
      .field("isMusicOn", &S::isMusicOn)
      .field("isSoundOn", &S::isSoundOn)
      .field("shapeOn", &S::shapeOn)
      .field("shapeOff", &S::shapeOff)
      .field("shapeSound", &S::shapeSound)
      .field("shapeMusic", &S::shapeMusic)
      .field("btnSound", &S::btnSound)
      .field("btnMusic", &S::btnMusic)
      .field("canInteractSound", &S::canInteractSound)
      .field("canInteractMusic", &S::canInteractMusic)
      .field("trackOn", &S::trackOn)
      .field("trackOff", &S::trackOff)
      .field("iconOn", &S::iconOn)
      .field("iconOff", &S::iconOff)
      .method("musicInteract", static_cast<void (S::*)()>(&S::musicInteract))
      .method("soundInteract", static_cast<void (S::*)()>(&S::soundInteract))
      .method("ExportSave", &S::ExportSave)
      .method("ImportSave", &S::ImportSave)
      .method("QuitGame", &S::QuitGame);
}

namespace {
constexpr const char* kMusicKey = "musicState";
constexpr const char* kSoundKey = "soundState";
constexpr float kClickSlideSeconds = 0.3f;
constexpr const char* kQuitButtonPath = "Panel/Box/Quit";
constexpr const char* kCloseButtonPath = "Panel/Box/Close";
constexpr const char* kExportButtonPath = "Panel/Box/Export";
constexpr const char* kImportButtonPath = "Panel/Box/Import";
// Close's row when the export and import row sits where Close was.
constexpr float kCloseYBelowSaveTransfer = -315.0f;
}  // namespace

void SettingsPopupController::onStart() {
  if (!engine().quitAvailable()) hideQuit();
  if (engine().saveTransferAvailable()) showSaveTransfer();
  isMusicOn = prefs().getInt(kMusicKey, 0) == 0;
  isSoundOn = prefs().getInt(kSoundKey, 0) == 0;
  musicInteract(isMusicOn, 0);
  soundInteract(isSoundOn, 0);
}

void SettingsPopupController::applySwitch(Handle<Image> knob, Handle<Image> icon, bool turnOn, float timeMove,
                                          bool* unlock, const char* what) {
  // The popup usually starts hidden: without this, the state set now would be undone when
  // the knob and icon are first shown.
  for (Image* widget : {knob.get(), icon.get()})
    if (RectTransform* rt = widget ? widget->object().getComponent<RectTransform>() : nullptr) rt->applySceneLayout();
  if (knob) {
    Handle<SettingsPopupController> self(this);
    // `unlock` points into this component, so the completion tests the handle before writing
    // through it.
    tweens()
        .moveLocalX(&knob->object(), turnOn ? posLeftRight.y : posLeftRight.x, timeMove)
        .onComplete([self, unlock] {
          if (self) *unlock = true;
        });
  } else {
    log::warn("SettingsPopupController on '" + object().name() + "': btn" + what +
              " is not set; expected the switch's knob Image");
    *unlock = true;  // nothing slides, so nothing would ever unlock the switch
  }
  // The icon takes the end opposite the knob: with the default posLeftRight, on puts the knob at
  // 45 and the icon at -45, and off swaps them.
  if (icon) {
    icon->setSprite(turnOn ? shapeOn : shapeOff);
    icon->setColor(turnOn ? iconOn : iconOff);
    glm::vec3 at = icon->object().localPosition();
    at.x = turnOn ? posLeftRight.x : posLeftRight.y;
    icon->object().setLocalPosition(at);
  }
  // The track is found through the knob's parent, so without a knob, or with a parent that has no
  // Image, no track is coloured.
  SceneObject* trackObject = knob ? knob->object().parent() : nullptr;
  if (Image* track = trackObject ? trackObject->getComponent<Image>() : nullptr) {
    const glm::vec4 to = turnOn ? trackOn : trackOff;
    // A colour tween still running from an earlier change would go on writing over the new colour.
    tweens().cancelAll(track);
    if (timeMove > 0) {
      tweens().tweenValue(Handle<Component>(track), [track] { return track->color(); },
                          [track](glm::vec4 c) { track->setColor(c); }, to, timeMove);
    } else {
      track->setColor(to);
    }
  }
}

// Without an AudioManager the switch still moves and the choice is still stored. isMusicOn is not
// touched here; the callers keep it.
void SettingsPopupController::musicInteract(bool turnOn, float timeMove) {
  applySwitch(btnMusic, shapeMusic, turnOn, timeMove, &canInteractMusic, "Music");
  if (AudioManager* manager = AudioManager::instance.get()) {
    // Only a change of state reaches the manager: unmuting restarts "theme", which must not
    // happen to music that is already playing.
    // The music switch silences the music only; the effects follow the sound switch.
    if (!turnOn && !manager->isMusicMute) manager->MuteMusic();
    else if (turnOn && manager->isMusicMute) manager->UnMuteMusic();
  }
  prefs().setInt(kMusicKey, turnOn ? 0 : 1);
}

void SettingsPopupController::soundInteract(bool turnOn, float timeMove) {
  applySwitch(btnSound, shapeSound, turnOn, timeMove, &canInteractSound, "Sound");
  audioDevice().setMasterVolume(turnOn ? 1.0f : 0.0f);
  prefs().setInt(kSoundKey, turnOn ? 0 : 1);
}

// The lock must close before the state is applied, because applySwitch opens it at once when there
// is no knob; closing it afterwards would leave the switch dead. isMusicOn flips last, since the
// call above it works out the new state from the old value.
void SettingsPopupController::musicInteract() {
  if (!canInteractMusic) return;
  canInteractMusic = false;
  musicInteract(!isMusicOn, kClickSlideSeconds);
  isMusicOn = !isMusicOn;
}

// Follows the same order as the music click, with its own lock, so one switch can be clicked while
// the other still slides.
void SettingsPopupController::soundInteract() {
  if (!canInteractSound) return;
  canInteractSound = false;
  soundInteract(!isSoundOn, kClickSlideSeconds);
  isSoundOn = !isSoundOn;
}

namespace {
// A button of the popup, ready to be moved: the popup starts hidden, and a widget under a
// hidden parent gets its scene layout when first shown, which would undo a move made before.
RectTransform* laidOutButton(SceneObject* button) {
  RectTransform* rt = button ? button->getComponent<RectTransform>() : nullptr;
  if (rt) rt->applySceneLayout();
  return rt;
}
}  // namespace

void SettingsPopupController::hideQuit() {
  // Where the game cannot quit (a browser tab) the popup has no Quit button, and its Close
  // button (the one beside it) moves to the middle of the row.
  SceneObject* quit = object().find(kQuitButtonPath);
  if (!quit) return;
  quit->setActive(false);
  if (RectTransform* rt = laidOutButton(object().find(kCloseButtonPath)))
    rt->setAnchoredPosition({0.0f, rt->anchoredPosition().y});
}

void SettingsPopupController::showSaveTransfer() {
  SceneObject* exportButton = object().find(kExportButtonPath);
  SceneObject* importButton = object().find(kImportButtonPath);
  if (!exportButton || !importButton) return;  // a popup without the row keeps its layout
  exportButton->setActive(true);
  importButton->setActive(true);
  // Close (and Quit beside it, where there is one) moves down a row.
  for (const char* path : {kCloseButtonPath, kQuitButtonPath})
    if (RectTransform* rt = laidOutButton(object().find(path)))
      rt->setAnchoredPosition({rt->anchoredPosition().x, kCloseYBelowSaveTransfer});
}

void SettingsPopupController::ExportSave() { engine().requestSaveTransfer(SaveTransfer::Export); }

void SettingsPopupController::ImportSave() { engine().requestSaveTransfer(SaveTransfer::Import); }

void SettingsPopupController::QuitGame() { engine().requestQuit(); }

TimedRoutine SettingsPopupController::QuitGameAfterDelay() {
  co_await Seconds{1.0f};
  co_await Seconds{1.0f};
  engine().requestQuit();
}

}  // namespace fc
