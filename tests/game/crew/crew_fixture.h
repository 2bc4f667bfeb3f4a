/*
 * Builds a level in memory and steps it in fixed frames, so crew tests can place members and read
 * the results. load() keeps the spec, has the engine call build() to make the scene from it, then
 * does by hand what the disabled level manager would: it fills the list of things to take and the
 * pools. spawn() and moveTo() each run a frame, so the crew has reacted by the time they return.
 * Call load() before the other helpers, because the level and scene pointers are null until then.
 */
#pragma once
// A small level for the crew tests, built in code: crew templates with the layout of
// content/templates/crew.json (checked against that file in crew_content_test.cpp), a main camera, a HUD canvas with the "money" pool and a
// balance label, a level manager (held disabled: only its fields are used here, its own
// start-up is tested with the level), two floors of things, fire targets for the
// extinguisher crew, the exit volume and the scenery the crew shows and hides. There is no
// nav mesh, so agents stand where they are put: tests move crew members by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/self_destroy.h"
#include "game/crew/pool_object_manager.h"
#include "game/crew/worker2_controller.h"
#include "game/crew/worker_controller.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/item_take_away.h"
#include "game/scene/boy_controller.h"
#include "game/scene/cannon_script.h"
#include "game/scene/mom_controller.h"
#include "platform/anim/animation_player.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fc::crewtest {

using Kind = ItemTakeAway::TypeItemAnim;

// One object on a floor. The kind decides in addThing() whether it also gets the Mom or Boy parts;
// other kinds stay plain.
struct Thing {
  Kind kind = Kind::Normal;
  int flames = 0;  ///< children of a fire spot
};

// Each field has a default, so a test names only what it changes: {.popups = 0} still gives three
// plain things on the first floor and none on the second.
struct LevelSpec {
  std::vector<Thing> floor1{Thing{}, Thing{}, Thing{}};
  std::vector<Thing> floor2{};
  std::vector<int> fireTargets{};  ///< flames of each extinguisher target
  int popups = 8;                  ///< copies in the "money" pool
  bool poolGrows = false;
  BaseWorker stats{3, 2, 10};
};

class CrewFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  // Things stand 3 units apart starting at x = 3, so a tenth one would stand right on the exit at
  // x = 30.
  static constexpr glm::vec3 kExit{30, 0, 0};
  static constexpr glm::vec3 kSpawn{-30, 0, 0};

  void SetUp() override { log::setEcho(false); }

  /// Builds the level and runs one frame; the pools are filled as the level manager would.
  void load(LevelSpec spec = {}) {
    // The spec must be stored before the scene is loaded, because build() reads it from the
    // callback while flushSceneLoads() runs.
    spec_ = std::move(spec);
    engine.setBuildList({{"level", [this](Scene& s, std::string* error) { return build(s, error); }}});
    engine.loadScene(0);
    engine.flushSceneLoads();
    ASSERT_FALSE(engine.sceneLoadFailed()) << engine.sceneLoadError();
    level = AllWorkerController::Instance;
    // Fills the list floor by floor, so thing(i) counts through the first floor and then the
    // second: with 3 and 2 things, thing(3) is the first one upstairs.
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < floors->child(f)->childCount(); ++i) level->ListCurrentItemToRob.push_back(floors->child(f)->child(i));
    level->t1itemcout = floors->child(0)->childCount();
    // This count is cumulative: floors of 3 and 2 things give 3 and 5, not 3 and 2.
    level->t2itemcout = level->t1itemcout + floors->child(1)->childCount();
    // The pools are filled before the first frame, so copies exist by the time crew code first
    // runs.
    PoolObjectManager::Instance()->StartPooling();
    engine.step(kFrame);
  }

  /// A crew member from `templateName`, created as the level manager does (agent at the base
  /// speed) at `at`, after its first frame.
  SceneObject* spawn(const char* templateName = "Worker", glm::vec3 at = kSpawn, bool asHelper = false) {
    // Members become children of the level manager's object.
    SceneObject* member = engine.instantiate(*engine.activeScene()->findTemplate(templateName), &level->object());
    member->setPosition(at);
    // A helper gets its flag and start time and keeps the agent's speed as it is; anyone else gets
    // the base speed from the spec. Both happen before the step below, so the member's first frame
    // already sees them.
    if (asHelper) {
      member->getComponent<WorkerController>()->helper = true;
      member->getComponent<WorkerController>()->timehelper = static_cast<float>(engine.time.now);
    } else if (NavAgent* agent = member->getComponent<NavAgent>()) {
      agent->setSpeed(spec_.stats.NormalSpeed);
    }
    engine.step(kFrame);
    return member;
  }

  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine.step(kFrame);
  }
  /// Steps until `seconds` of game time have passed since `since`.
  void stepUntil(double since, double seconds) {
    while (engine.time.now < since + seconds - 1e-6) engine.step(kFrame);
  }
  // Time passes in whole frames, rounded up: 0.02 s takes two frames of 1/60 s. The small
  // tolerance in stepUntil() keeps summed rounding errors from adding a frame to a time that fits
  // exactly.
  void stepSeconds(double seconds) { stepUntil(engine.time.now, seconds); }

  /// Puts the crew member on `place` and runs a frame (it arrives or enters the volume there).
  void moveTo(SceneObject* member, glm::vec3 place) {
    member->setPosition(place);
    engine.step(kFrame);
  }
  void moveTo(SceneObject* member, const SceneObject* place) { moveTo(member, place->position()); }
  // The exit's trigger volume is centred here, so the member is well inside it when the frame
  // runs.
  void enterExit(SceneObject* member) { moveTo(member, kExit); }

  // at() throws on a bad index, so a wrong number fails the test instead of reading past the list.
  SceneObject* thing(int i) const { return level->ListCurrentItemToRob.at(static_cast<size_t>(i)).get(); }
  // This list is filled in build(), in the order of the spec's fireTargets.
  SceneObject* fireTarget(int i) const { return level->ListCurrentItemToFire.at(static_cast<size_t>(i)).get(); }
  // These accessors dereference without a check, so use them only on members that carry the
  // component. On a "Worker2" member this one returns the helper role even while it is disabled.
  static WorkerController& crew(SceneObject* o) { return *o->getComponent<WorkerController>(); }
  static Worker2Controller& crew2(SceneObject* o) { return *o->getComponent<Worker2Controller>(); }
  static NavAgent& agent(SceneObject* o) { return *o->getComponent<NavAgent>(); }
  static const std::string& stateOf(SceneObject* o) { return o->getComponent<AnimationPlayer>()->currentState(); }
  // Counts direct children by their own flag, so the result stays the same when the parent itself
  // is hidden.
  static int activeChildren(const SceneObject* o) {
    int n = 0;
    for (int i = 0; i < o->childCount(); ++i) n += o->child(i)->activeSelf() ? 1 : 0;
    return n;
  }

  /// Pop-ups out now (active pool copies).
  std::vector<SceneObject*> popupsOut() const {
    // The result keeps the pool's order, and empty references are skipped.
    std::vector<SceneObject*> out;
    for (const ObjectRef& copy : PoolObjectManager::Instance()->listPoolObject)
      if (copy && copy->activeInHierarchy()) out.push_back(copy.get());
    return out;
  }
  static std::string popupText(SceneObject* popup) { return popup->child(1)->getComponent<Text>()->text(); }
  std::string balanceText() const { return balance->text(); }

  Engine engine;
  // Kept after loading because spawn() still needs the base speed.
  LevelSpec spec_;
  // These point into the loaded scene and do not own anything.
  AllWorkerController* level = nullptr;
  SceneObject *floors = nullptr, *exit = nullptr, *stretcher = nullptr, *cannon = nullptr, *cushionCarrier = nullptr;
  Text* balance = nullptr;

 private:
  bool build(Scene& s, std::string*) {
    // Templates come first because the pool entry below looks up "MoneyPopup" by name.
    buildTemplates(s);
    SceneObject* cam = s.createRoot("Camera");
    cam->setPosition({0, 5, -40});
    // Pop-ups are placed through the main camera, so the level needs one marked as such.
    cam->addComponent<Camera>()->setMain(true);

    SceneObject* hud = s.createRoot("HUD");
    hud->addComponent<Canvas>();
    SceneObject* popups = hud->createChild("Popups");
    balance = hud->createChild("Balance")->addComponent<Text>();
    // The component is switched off before it is attached, so it is never on an object while
    // enabled; it is here only to hold the balance label.
    auto buttons = std::make_unique<AllButtonScript>();
    buttons->setEnabled(false);
    buttons->moneytxt = balance;
    s.createRoot("Buttons")->addComponent(std::move(buttons));

    auto pools = std::make_unique<PoolObjectManager>();
    pools->listPoolItem = {PoolObjectItem{"money", {ObjectRef(s.findTemplate("MoneyPopup"))}, ObjectRef(popups),
                                          spec_.popups, spec_.poolGrows}};
    s.createRoot("Pools")->addComponent(std::move(pools));

    // Disabled before it is attached, for the same reason as the buttons; its fields are filled in
    // as the scene takes shape.
    auto manager = std::make_unique<AllWorkerController>();
    manager->setEnabled(false);
    AllWorkerController* m = static_cast<AllWorkerController*>(s.createRoot("Level")->addComponent(std::move(manager)));
    m->Worker1ststats = std::make_shared<BaseWorkerData>();
    m->Worker1ststats->workers = {spec_.stats};

    exit = s.createRoot("Exit");
    exit->setTag("endpos");
    exit->setPosition(kExit);
    BoxCollider* box = exit->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    m->endpos = exit;

    // Must exist before the floors are built, because addThing() hands it to each Boy.
    stretcher = s.createRoot("Stretcher");
    stretcher->setPosition(kExit + glm::vec3(0, 0, 1));
    cannon = s.createRoot("Cannon");
    // The cannon, the cushion carrier and the mother's stretcher start hidden, so a test can see
    // the crew show them.
    cannon->setActive(false);
    cannon->addComponent<CannonScript>();
    m->cannonwater = cannon;
    m->trunk = s.createRoot("Truck");
    m->trunk->addComponent<AnimationPlayer>();
    cushionCarrier = s.createRoot("Worker3");
    cushionCarrier->setActive(false);
    m->Worker3 = cushionCarrier;
    m->cangmom = s.createRoot("MomStretcher");
    m->cangmom->setActive(false);
    // These four start active, the opposite of the hidden objects above, so hiding them can be
    // seen.
    for (const char* name : {"hideitem2flr", "hideitem3flr", "hidedoor", "flr2hideitem"}) {
      SceneObject* o = s.createRoot(name);
      if (std::string(name) == "hideitem2flr") m->hideitem2flr = o;
      if (std::string(name) == "hideitem3flr") m->hideitem3flr = o;
      if (std::string(name) == "hidedoor") m->hidedoor = o;
      if (std::string(name) == "flr2hideitem") m->flr2hideitem = o;
    }
    m->allfloorfire = s.createRoot("Fires");
    m->allfloorfire->createChild("Fire1");
    m->allfloorfire->createChild("Fire2");

    floors = s.createRoot("Floors");
    m->allfloorobj = floors;
    // One x runs on through both floors and the fire targets, so no two share a place: three
    // default things stand at 3, 6 and 9, the next floor starts at 12, and without one the first
    // target is at 19.
    float x = 0;
    for (const auto& floor : {spec_.floor1, spec_.floor2}) {
      // A floor without things still gets its object, because load() reads children 0 and 1 of
      // this root.
      SceneObject* f = floors->createChild("Floor");
      for (const Thing& t : floor) addThing(f, t, {x += 3, 0, 0});
    }
    SceneObject* fires = s.createRoot("FireTargets");
    for (int flames : spec_.fireTargets) {
      SceneObject* target = fires->createChild("Target");
      target->setPosition({x += 10, 0, 5});  // apart by more than an extinguisher's reach
      for (int i = 0; i < flames; ++i) target->createChild("Flame");
      m->ListCurrentItemToFire.push_back(target);
    }
    return true;
  }

  // A progress bar whose Image sits `depth` levels of child 0 below it.
  static SceneObject* progressBar(SceneObject* parent, int depth) {
    // With a depth of 0 the Image would sit on the bar itself; the crew templates use 3 for the
    // body's bar and 1 for the spray's.
    SceneObject* bar = parent->createChild("process");
    SceneObject* o = bar;
    for (int i = 0; i < depth; ++i) o = o->createChild("Part");
    o->addComponent<Image>()->setFillAmount(0);
    return bar;
  }
  static SceneObject* hidden(SceneObject* parent, const char* name) {
    SceneObject* o = parent->createChild(name);
    o->setActive(false);
    return o;
  }
  // Sets the enabled flag before attaching, so a component meant to be off is never on the object
  // while enabled. The object takes ownership; the returned pointer is only for wiring.
  template <class C>
  static C* add(SceneObject* o, bool enabled = true) {
    auto c = std::make_unique<C>();
    c->setEnabled(enabled);
    return static_cast<C*>(o->addComponent(std::move(c)));
  }
  // The volume is on for "Worker" but off for "Worker2", as in the content file.
  static void addCrewParts(SceneObject* o, bool volumeOn) {
    NavAgent* nav = add<NavAgent>(o);
    nav->stoppingDistance = 0.5f;
    add<AnimationPlayer>(o);
    CapsuleCollider* volume = add<CapsuleCollider>(o, volumeOn);
    volume->isTrigger = true;
  }

  void buildTemplates(Scene& s) {
    // Made first because both crew templates refer to it.
    SceneObject* effect = s.createTemplate("PutOutEffect");
    effect->addComponent<SelfDestroy>();

    SceneObject* popup = s.createTemplate("MoneyPopup");
    popup->setTag("money");
    popup->createChild("Coin")->addComponent<Image>();
    popup->createChild("Amount")->addComponent<Text>();

    SceneObject* worker = s.createTemplate("Worker");
    WorkerController* w = worker->addComponent<WorkerController>();
    addCrewParts(worker, true);
    // The parts go under the body and not under the worker, which leaves child index 1 of the
    // worker free.
    SceneObject* body = worker->createChild("Body");
    w->animator = worker->getComponent<AnimationPlayer>();
    w->effectdaplua = effect;
    w->binhcuuhoa = hidden(body, "binhcuuhoa");
    w->process = progressBar(body, 3);
    w->process->setActive(false);
    w->chaynhanh1 = hidden(body, "chaynhanh1");
    w->chaynhanh2 = hidden(body, "chaynhanh2");

    // Two roles: extinguisher, or (WorkerController, enabled on hand-over) squad helper.
    SceneObject* worker2 = s.createTemplate("Worker2");
    Worker2Controller* w2 = worker2->addComponent<Worker2Controller>();
    // The second role is attached disabled, so the member starts as extinguisher crew.
    WorkerController* helper = add<WorkerController>(worker2, false);
    addCrewParts(worker2, false);
    // The order of creation fixes the child indices: body 0, extinguisher 1, spray 2.
    SceneObject* body2 = worker2->createChild("Body");
    SceneObject* extinguisher = hidden(worker2, "Extinguisher");
    SceneObject* spray = hidden(worker2, "Spray");
    // Both roles drive the same player, effect and running parts, but each has a progress bar of
    // its own.
    w2->animator = helper->animator = worker2->getComponent<AnimationPlayer>();
    w2->effectdaplua = helper->effectdaplua = effect;
    // This bar needs no hiding of its own, since it is under the spray, which starts inactive.
    w2->process = progressBar(spray, 1);
    w2->chaynhanh1 = helper->chaynhanh1 = hidden(body2, "chaynhanh1");
    w2->chaynhanh2 = helper->chaynhanh2 = hidden(body2, "chaynhanh2");
    helper->binhcuuhoa = extinguisher;
    helper->process = progressBar(body2, 3);
    helper->process->setActive(false);
  }

  // Flames are added before any bubble, so they take the first child indices: a Boy with two
  // flames has them at 0 and 1 and the bubble at 2.
  void addThing(SceneObject* floor, const Thing& t, glm::vec3 at) {
    SceneObject* o = floor->createChild("Thing");
    o->setPosition(at);
    o->addComponent<ItemTakeAway>()->typeItemAnim = t.kind;
    for (int i = 0; i < t.flames; ++i) o->createChild("Flame");
    if (t.kind == Kind::Mom) o->addComponent<MomController>()->helpme = o->createChild("Bubble");
    if (t.kind == Kind::Boy) {
      BoyController* boy = o->addComponent<BoyController>();
      boy->animator = o->addComponent<AnimationPlayer>();
      boy->helpme = o->createChild("Bubble");
      boy->cangthuong = stretcher;
    }
  }
};

}  // namespace fc::crewtest
