/*
 * Turns a LevelSpec into a playable level for tests. load() keeps the spec in spec_, registers one
 * builder lambda for each build entry and asks the engine for a scene; the lambda calls build(),
 * which creates the objects, stores pointers to them in the fixture's fields and wires the same
 * objects into the HUD and level scripts. Tests then advance time with step or stepSeconds() and
 * read results through the pointers and small accessors. SetUp() points global services at the
 * fixture's own members, so TearDown() has to withdraw them before those members are destroyed.
 */
#pragma once
// A small level scene built in code, with an in-memory store, a pinned clock and fresh
// analytics: the level manager, the save manager, a HUD with the three upgrade buttons and
// the popups, two floors of things, the truck, three stretchers, the cannon and a crew
// template. Tests put the saved record in `store` and then call load().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/crew/pool_object_manager.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/item_take_away.h"
#include "game/level/load_save_manager.h"
#include "game/scene/cannon_script.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/anim/animation_player.h"
#include "platform/camera/camera.h"
#include "platform/clock/local_clock.h"
#include "platform/clock/number_text.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/zeph_sdk.h"

namespace fc::testing {

// The indices are matched while the floor is built, so one outside 0..floor1-1 simply matches
// nothing: with floor1 = 4 and boyAt = 5 the loop ends at 3 and the level gets a null boy, the
// same as with -1.
struct LevelSpec {
  int floor1 = 8;          ///< things of the first floor
  int floor2 = 4;          ///< things of the second floor, the mother first
  int boyAt = 5;           ///< index of the boy on the first floor; -1: no boy
  int girlAt = 6;          ///< index of the girl on the first floor; -1: no girl
  int fireSpots = 0;       ///< entries of ListCurrentItemToFire
  int worker2count = 0;
  int scenes = 4;          ///< build list length (all entries build this level)
  int squadBase = 100, strengBase = 100, speedBase = 100;  ///< price constants
  int multi = 50;          ///< squad and strength multi
  int speedMulti = 50;
  bool camera = false;     ///< a main camera whose child 0 is the flying pickup
  int fireGroups = 2;      ///< the cannon's fire groups
};

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr double kNow = 1777629600;  // a fixed wall-clock instant

  // The store and the clock are handed over by address, so a test can go on changing both after
  // this and the level sees the change. The separator is pinned to '.' so that expected price
  // texts can be written out literally, whatever the machine's locale.
  void SetUp() override {
    log::setEcho(false);
    analytics::resetAnalytics();
    setPrefs(&store);
    clock.set(kNow);
    setLocalClock(&clock);
    setDecimalSeparator('.');
  }
  // Runs before the members are destroyed, so no global keeps pointing at a dead store or clock
  // when the next test begins.
  void TearDown() override {
    setDecimalSeparator('\0');
    setPrefs(nullptr);
    setLocalClock(nullptr);
    analytics::resetAnalytics();
  }

  /// Builds the level as build index `index` and runs the first frame (the starts).
  void load(LevelSpec spec = {}, int index = 1) {
    // The builder lambdas capture the fixture, not the spec, and run later inside the engine, so
    // the spec must be in the member before the scene is requested.
    spec_ = spec;
    std::vector<BuildEntry> entries;
    // The final card counts the levels before it from throwaway copies (build index -1);
    // building those would point the fixture's handles at a copy, so they stay empty.
    for (int i = 0; i < spec.scenes; ++i)
      entries.push_back({"level" + std::to_string(i), [this](Scene& s, std::string*) {
                           if (s.buildIndex() >= 0) build(s);
                           return true;
                         }});
    engine.setBuildList(std::move(entries));
    engine.loadScene(index);
    // The scene is built here and not at the end of a frame, so the handles and both Instance
    // pointers can be read on the next lines, before the first step.
    engine.flushSceneLoads();
    level = AllWorkerController::Instance;
    hud = AllButtonScript::Instance;
    engine.step(kFrame);
  }

  // Runs whole frames until the time is reached, so a part of a frame counts as a full one: 0.02 s
  // takes two frames of 1/60 s. The microsecond taken off absorbs rounding in the summed frame
  // times, which could otherwise add one extra frame to a whole number of seconds.
  void stepSeconds(double seconds) {
    const double end = engine.time.now + seconds - 1e-6;
    while (engine.time.now < end) engine.step(kFrame);
  }

  // Floor 0 is the first floor and 1 the second, in the order build() creates them; on floor 1,
  // index 0 is the mother.
  SceneObject* thing(int floor, int index) const { return floors->child(floor)->child(index); }
  // For the upgrade buttons, child 0 is the price and child 2 the level; child 1 is the feedback
  // object and gets no Text, so it has no label to ask for.
  static Text* label(SceneObject* button, int child) { return button->child(child)->getComponent<Text>(); }
  static Button* button(SceneObject* o) { return o->getComponent<Button>(); }
  static Image* image(SceneObject* o) { return o->getComponent<Image>(); }
  // The object itself must carry the AnimationPlayer, as the truck does. A stretcher has it on its
  // child 0, the medic, so pass that child instead.
  static const std::string& stateOf(SceneObject* o) { return o->getComponent<AnimationPlayer>()->currentState(); }

  // Declared first and therefore destroyed last, after the store and the clock; TearDown() has
  // cleared the global pointers to both by then.
  Engine engine;
  PrefsStore store;
  ManualClock clock;
  LevelSpec spec_;
  AllWorkerController* level = nullptr;
  AllButtonScript* hud = nullptr;
  // These pointers own nothing: the scene owns the objects. Another load() in the same test
  // overwrites them, so copies taken before it refer to the earlier scene.
  SceneObject *floors = nullptr, *truck = nullptr, *cannon = nullptr;
  SceneObject *cangboy = nullptr, *canggirl = nullptr, *cangmom = nullptr;
  SceneObject *squad = nullptr, *streng = nullptr, *speed = nullptr;
  // Set only when the spec asks for a camera.
  SceneObject* pickup = nullptr;
  std::vector<SceneObject*> fireGroups;
  SceneObject *popup = nullptr, *popupStart = nullptr, *popupNext = nullptr, *popupEarning = nullptr;
  SceneObject* popupFinal = nullptr;
  std::shared_ptr<UiSprite> on = std::make_shared<UiSprite>(), off = std::make_shared<UiSprite>();

 private:
  // Starts hidden, and so does the patient, child 1, which needs showing separately from the
  // stretcher. The callers differ only in name and z, so the three stand side by side at x = 4.
  static SceneObject* stretcher(Scene& s, const char* name, float z) {
    SceneObject* st = s.createRoot(name);
    st->setPosition({4, 0, z});
    st->setActive(false);
    st->createChild("Medic")->addComponent<AnimationPlayer>();
    st->createChild("Patient")->setActive(false);
    return st;
  }
  // The order in which the children are created is part of the contract: label() addresses them by
  // number, so a new child belongs at the end.
  static SceneObject* upgradeButton(SceneObject* parent, const char* name) {
    SceneObject* b = parent->createChild(name);
    b->addComponent<Image>();
    b->addComponent<Button>();
    b->createChild("Price")->addComponent<Text>();
    b->createChild("Feedback");
    b->createChild("Level")->addComponent<Text>();
    return b;
  }
  static SceneObject* hidden(SceneObject* parent, const char* name) {
    SceneObject* o = parent->createChild(name);
    o->setActive(false);
    return o;
  }

  // Fills the fixture's handles and wires the scripts from them. The level root is created first,
  // but its controller is attached as the last step, when the floors, people, stretchers, truck
  // and cannon it refers to exist.
  void build(Scene& s) {
    SceneObject* lm = s.createRoot("Level");
    s.createRoot("Save")->addComponent<LoadSaveManager>();
    s.createRoot("Pools")->addComponent<PoolObjectManager>();
    s.createRoot("Services")->addComponent<ZephSDk>();

    floors = s.createRoot("Floors");
    SceneObject* f1 = floors->createChild("Floor1");
    SceneObject* f2 = floors->createChild("Floor2");
    SceneObject *boy = nullptr, *girl = nullptr;
    for (int i = 0; i < spec_.floor1; ++i) {
      SceneObject* t = f1->createChild("Thing" + std::to_string(i));
      auto kind = ItemTakeAway::TypeItemAnim::Normal;
      if (i == spec_.boyAt) boy = t, kind = ItemTakeAway::TypeItemAnim::Boy;
      // The girl gets the Boy kind as well; what tells the two apart is which pointer, boy or
      // girl, is handed to the controller. Equal indices would make both pointers name the same
      // thing.
      if (i == spec_.girlAt) girl = t, kind = ItemTakeAway::TypeItemAnim::Boy;
      t->addComponent<ItemTakeAway>()->typeItemAnim = kind;
    }
    // The first entry becomes the mother and the others Small things, so floor2 = 1 gives a floor
    // with the mother alone and 0 leaves it empty.
    for (int i = 0; i < spec_.floor2; ++i)
      f2->createChild(i == 0 ? "Mom" : "Upstairs" + std::to_string(i))->addComponent<ItemTakeAway>()->typeItemAnim =
          i == 0 ? ItemTakeAway::TypeItemAnim::Mom : ItemTakeAway::TypeItemAnim::Small;

    truck = s.createRoot("Truck");
    truck->setPosition({25, -0.7f, 51.71f});
    truck->addComponent<AnimationPlayer>();
    cangboy = stretcher(s, "CangBoy", 56);
    canggirl = stretcher(s, "CangGirl", 57);
    cangmom = stretcher(s, "CangMom", 58);
    SceneObject* scenery = s.createRoot("Scenery");
    cannon = hidden(scenery, "Cannon");
    auto* cannonScript = cannon->addComponent<CannonScript>();
    // A test may load more than once; without this the list would still begin with groups of the
    // previous scene.
    fireGroups.clear();
    for (int i = 0; i < spec_.fireGroups; ++i) {
      // The groups are siblings of the cannon, not children, so they stay visible while the cannon
      // itself is hidden.
      fireGroups.push_back(scenery->createChild("FireGroup" + std::to_string(i)));
      cannonScript->domlua.push_back(fireGroups.back());
    }

    if (spec_.camera) {
      SceneObject* cam = s.createRoot("MainCamera");
      cam->addComponent<Camera>()->setMain(true);
      pickup = cam->createChild("Pickup");
    }
    SceneObject* h = s.createRoot("HUD");
    SceneObject* balance = h->createChild("Balance");
    balance->addComponent<Text>();
    squad = upgradeButton(h, "Squad");
    streng = upgradeButton(h, "Strength");
    speed = upgradeButton(h, "Speed");
    popup = hidden(h, "Popup");
    popupStart = hidden(h, "PopupStart");
    popupNext = hidden(h, "PopupNext");
    popupFinal = hidden(h, "PopupFinal");
    popupFinal->createChild("Summary")->addComponent<Text>();
    popupEarning = hidden(h, "PopupEarning");
    SceneObject* income = popupEarning->createChild("Income");
    income->addComponent<Text>();
    popupEarning->createChild("Hint")->addComponent<Text>();

    // The two sprites differ in shape, colour and corner radius, so a test can tell from any of
    // the three which one a button shows.
    on->sprite = SpriteKind::RoundedPanel;
    on->color = {0.2f, 0.7f, 0.3f, 1};
    on->cornerRadius = 24;
    off->sprite = SpriteKind::Solid;
    off->color = {0.5f, 0.5f, 0.5f, 1};
    off->cornerRadius = 8;

    // The script is filled in while still detached and joins the HUD object with its references
    // complete; the level controller below is handled the same way.
    auto b = std::make_unique<AllButtonScript>();
    b->moneytxt = balance->getComponent<Text>();
    b->squadbtt = squad;
    b->strengtbtt = streng;
    b->speedbtt = speed;
    b->popup = popup;
    b->popupStart = popupStart;
    b->popupNextScene = popupNext;
    b->popupFinal = popupFinal;
    b->finalsummary = popupFinal->child(0)->getComponent<Text>();
    b->popupEarning = popupEarning;
    b->offlineincome = income->getComponent<Text>();
    // Child 1 is the hint, because the income text was created before it; swapping those two lines
    // would swap the texts.
    b->offlineaway = popupEarning->child(1)->getComponent<Text>();
    b->disablesprite = off;
    b->enablesprite = on;
    b->squadcostbase = spec_.squadBase, b->squadcostmulti = spec_.multi;
    b->strengcostbase = spec_.strengBase, b->strengcostmulti = spec_.multi;
    b->speedcostbase = spec_.speedBase, b->speedcostmulti = spec_.speedMulti;
    h->addComponent(std::move(b));

    auto stats = std::make_shared<BaseWorkerData>();
    stats->workers.push_back({3, 2, 10});
    auto c = std::make_unique<AllWorkerController>();
    c->allfloorobj = floors;
    c->worker2allobj = s.createRoot("Helpers");
    c->boy = boy;
    c->girl = girl;
    c->cangboy = cangboy;
    c->canggirl = canggirl;
    c->cangmom = cangmom;
    c->trunk = truck;
    c->cannonwater = cannon;
    c->WorkerTemplate = s.createTemplate("Worker");
    c->Worker2Template = s.createTemplate("Worker2");
    for (int i = 0; i < spec_.fireSpots; ++i) c->ListCurrentItemToFire.push_back(s.createRoot("Fire" + std::to_string(i)));
    c->worker2count = spec_.worker2count;
    c->Worker1ststats = stats;
    lm->addComponent(std::move(c));
  }
};

}  // namespace fc::testing
