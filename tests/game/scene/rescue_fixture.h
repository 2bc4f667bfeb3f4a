#pragma once
// A small scene for the victims, stretchers and the water cannon, built in code: a main
// camera, a HUD canvas with the "money" pool, the balance label and the next-level popups, a
// level manager (held disabled: only its fields are read) with a truck, and a ground with a
// nav walkable. Tests add their own pieces through `extra` and pick the build index.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/crew/pool_object_manager.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "platform/anim/animation_player.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_walkable.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fc::rescuetest {

class RescueFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { log::setEcho(false); }

  /// Builds the scene as build index `buildIndex` (what `extra` adds comes last) and runs
  /// one frame with the pools filled.
  void load(const std::function<void(Scene&)>& extra = {}, int buildIndex = 1) {
    std::vector<BuildEntry> entries;
    for (int i = 0; i <= buildIndex; ++i)
      entries.push_back({"scene" + std::to_string(i), [this, extra](Scene& s, std::string*) {
                           build(s);
                           if (extra) extra(s);
                           return true;
                         }});
    engine.setBuildList(std::move(entries));
    engine.loadScene(buildIndex);
    engine.flushSceneLoads();
    ASSERT_FALSE(engine.sceneLoadFailed()) << engine.sceneLoadError();
    level = AllWorkerController::Instance;
    hud = AllButtonScript::Instance;
    PoolObjectManager::Instance()->StartPooling();
    engine.step(kFrame);
  }

  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine.step(kFrame);
  }
  /// Steps until `seconds` of game time have passed since `since`.
  void stepUntil(double since, double seconds) {
    while (engine.time.now < since + seconds - 1e-6) engine.step(kFrame);
  }
  void stepSeconds(double seconds) { stepUntil(engine.time.now, seconds); }

  /// Pop-ups out now (active pool copies).
  std::vector<SceneObject*> popupsOut() const {
    std::vector<SceneObject*> out;
    for (const ObjectRef& copy : PoolObjectManager::Instance()->listPoolObject)
      if (copy && copy->activeInHierarchy()) out.push_back(copy.get());
    return out;
  }
  static std::string popupText(SceneObject* popup) { return popup->child(1)->getComponent<Text>()->text(); }
  static AnimationPlayer* player(SceneObject* o) { return o->getComponent<AnimationPlayer>(); }
  static const std::string& stateOf(SceneObject* o) { return player(o)->currentState(); }
  static int activeChildren(const SceneObject* o) {
    int n = 0;
    for (int i = 0; i < o->childCount(); ++i) n += o->child(i)->activeSelf() ? 1 : 0;
    return n;
  }
  /// A root with an AnimationPlayer that takes any state, playing `state`.
  static SceneObject* animated(Scene& s, const char* name, const char* state = "idle") {
    SceneObject* o = s.createRoot(name);
    o->addComponent<AnimationPlayer>()->defaultState = state;
    return o;
  }
  /// A stretcher assembly: child 0 the medic (AnimationPlayer), child 1 the lying patient
  /// (inactive), as laid out in the scenes.
  static SceneObject* stretcher(Scene& s, const char* name, glm::vec3 at, bool active) {
    SceneObject* st = s.createRoot(name);
    st->setPosition(at);
    st->setActive(active);
    st->createChild("Medic")->addComponent<AnimationPlayer>()->defaultState = "idle";
    st->createChild("Patient")->setActive(false);
    return st;
  }

  Engine engine;
  AllWorkerController* level = nullptr;
  AllButtonScript* hud = nullptr;
  SceneObject *truck = nullptr, *ground = nullptr;
  Text* balance = nullptr;

 private:
  template <class C>
  static C* addDisabled(SceneObject* o) {
    auto c = std::make_unique<C>();
    c->setEnabled(false);
    return static_cast<C*>(o->addComponent(std::move(c)));
  }
  static SceneObject* hidden(SceneObject* parent, const char* name) {
    SceneObject* o = parent->createChild(name);
    o->setActive(false);
    return o;
  }

  void build(Scene& s) {
    SceneObject* popupTemplate = s.createTemplate("MoneyPopup");
    popupTemplate->setTag("money");
    popupTemplate->createChild("Coin")->addComponent<Image>();
    popupTemplate->createChild("Amount")->addComponent<Text>();

    SceneObject* cam = s.createRoot("Camera");
    cam->setPosition({0, 10, 40});
    cam->addComponent<Camera>()->setMain(true);

    SceneObject* canvas = s.createRoot("HUD");
    canvas->addComponent<Canvas>();
    SceneObject* payouts = canvas->createChild("Payouts");
    balance = canvas->createChild("Balance")->addComponent<Text>();
    balance->setText("0");
    AllButtonScript* buttons = addDisabled<AllButtonScript>(canvas);
    buttons->moneytxt = balance;
    buttons->popup = hidden(canvas, "Popup");
    buttons->popupNextScene = hidden(canvas, "PopupNextScene");

    auto pools = std::make_unique<PoolObjectManager>();
    pools->listPoolItem = {PoolObjectItem{"money", {ObjectRef(popupTemplate)}, ObjectRef(payouts), 6, false}};
    s.createRoot("Pools")->addComponent(std::move(pools));

    AllWorkerController* manager = addDisabled<AllWorkerController>(s.createRoot("Level"));
    truck = animated(s, "Truck");
    truck->setPosition(AllWorkerController::kTruckParked);
    manager->trunk = truck;

    ground = s.createRoot("Ground");
    ground->setPosition({0, -0.95f, 60});
    auto walkable = std::make_unique<NavWalkable>();
    walkable->size = {40, 0.5f, 40};
    ground->addComponent(std::move(walkable));
  }
};

}  // namespace fc::rescuetest
