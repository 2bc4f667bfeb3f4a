#pragma once
// SettingsPopupController: the settings popup's sound and music switches, quit, and the
// save's export and import where the game offers them (a browser page: "Export save" and
// "Import save" are shown above Close, which moves down to make room).
//
// Each switch is a knob (an Image whose local X slides between posLeftRight.x = off and
// posLeftRight.y = on) and an icon showing shapeOn or shapeOff. A click slides the knob in
// 0.3 s (scaled time) and ignores further clicks on that switch until the slide ends.
// Applying a state stores it in the preferences ("soundState" / "musicState": 0 on, 1 off;
// any non-zero value reads as off). Sound sets the master volume of all game audio (1 or 0);
// music mutes or unmutes AudioManager::instance (unmuting plays "theme"; a manager already
// in that state is left alone). The popup applies both stored states without animation when
// it first starts, so an object holding it that starts with the scene makes a muted game
// start muted. Each state also colours its track and icon (trackOn / trackOff, iconOn /
// iconOff) and puts the icon on the free side of the track.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/render/draw_list.h"

namespace fc {

class Image;

class SettingsPopupController : public Component {
 public:
  /// Knob local X: x = off, y = on.
  glm::vec2 posLeftRight{-45.0f, 45.0f};
  bool isMusicOn = true;
  bool isSoundOn = true;
  SpriteKind shapeOn = SpriteKind::Check;
  SpriteKind shapeOff = SpriteKind::Cross;
  Handle<Image> shapeSound;
  Handle<Image> shapeMusic;
  Handle<Image> btnSound;
  Handle<Image> btnMusic;
  /// False while the knob slides; clicks on that switch are ignored meanwhile.
  bool canInteractSound = true;
  bool canInteractMusic = true;
  /// Colours that tell on from off at a glance: the track (the knob's parent Image) and the
  /// icon, which sits on the side of the track the knob has left so the knob never hides it.
  glm::vec4 trackOn{0.184f, 0.62f, 0.341f, 1.0f};   // #2f9e57
  glm::vec4 trackOff{0.72f, 0.75f, 0.8f, 1.0f};     // #b8bfcc
  glm::vec4 iconOn{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 iconOff{0.33f, 0.37f, 0.45f, 1.0f};     // #545e73

  /// Applies a music state; the knob slides for timeMove seconds.
  void musicInteract(bool turnOn, float timeMove);
  /// Applies a sound state, master volume included.
  void soundInteract(bool turnOn, float timeMove);
  /// Click on the music switch.
  void musicInteract();
  /// Click on the sound switch.
  void soundInteract();
  /// Hides the Quit button where the game cannot quit (Engine::quitAvailable).
  void hideQuit();
  /// Shows the Export save and Import save buttons where the engine can move the save
  /// (Engine::saveTransferAvailable) and moves Close below them.
  void showSaveTransfer();
  /// Click on Export save: the record goes out as the JSON file the desktop writes.
  void ExportSave();
  /// Click on Import save: the player picks such a file, which is checked and brought in.
  void ImportSave();
  /// Quits the application at the end of this frame.
  void QuitGame();
  /// Waits 2 s of scaled time, then quits.
  TimedRoutine QuitGameAfterDelay();

  void onStart() override;

 private:
  /// Slides `knob` and sets the icon; `unlock` runs when the slide ends.
  void applySwitch(Handle<Image> knob, Handle<Image> icon, bool turnOn, float timeMove, bool* unlock,
                   const char* what);
};

}  // namespace fc
