// componentCast<T> must give the same answer as dynamic_cast<T*> for every pair of component
// type and asked-for type, the first time (when it asks dynamic_cast) and every later time
// (from its table), including interfaces mixed in beside Component, where the T sits at an
// offset inside the component.
#include <gtest/gtest.h>

#include "platform/core/component_cast.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace fc {
namespace {

struct Clickable {
  virtual ~Clickable() = default;
  int clicks = 0;
};
struct Shape : Component {};
struct Box : Shape {};
struct Lamp : Component {
  double brightness = 1.0;
};
// Component first, the interface after it: the Clickable part does not start where the
// component does.
struct Switch : Lamp, Clickable {};

template <class T>
void expectSameAsDynamicCast(Component* c, const char* what) {
  for (int pass = 0; pass < 3; ++pass)
    EXPECT_EQ(componentCast<T>(c), dynamic_cast<T*>(c)) << what << ", pass " << pass;
}

TEST(ComponentCast, AnswersAsDynamicCastForBasesInterfacesAndUnrelatedTypes) {
  Engine engine;
  SceneObject* o = engine.createObject("Widget");
  Component* components[] = {o->addComponent<Shape>(), o->addComponent<Box>(), o->addComponent<Lamp>(),
                             o->addComponent<Switch>()};
  for (Component* c : components) {
    expectSameAsDynamicCast<Shape>(c, "Shape");
    expectSameAsDynamicCast<Box>(c, "Box");
    expectSameAsDynamicCast<Lamp>(c, "Lamp");
    expectSameAsDynamicCast<Switch>(c, "Switch");
    expectSameAsDynamicCast<Clickable>(c, "Clickable");
    expectSameAsDynamicCast<const Lamp>(c, "const Lamp");
    EXPECT_EQ(componentCast<Component>(c), c);
  }
  auto* sw = static_cast<Switch*>(components[3]);
  ASSERT_NE(static_cast<void*>(static_cast<Clickable*>(sw)), static_cast<void*>(sw)) << "the fixture needs an offset";
  componentCast<Clickable>(components[3])->clicks = 7;
  EXPECT_EQ(sw->clicks, 7);
  EXPECT_EQ(componentCast<Clickable>(static_cast<Component*>(nullptr)), nullptr);
}

TEST(ComponentCast, GetComponentFindsTheFirstMatchInAttachOrder) {
  Engine engine;
  SceneObject* o = engine.createObject("Widget");
  Lamp* lamp = o->addComponent<Lamp>();
  Switch* sw = o->addComponent<Switch>();
  Box* box = o->addComponent<Box>();
  EXPECT_EQ(o->getComponent<Lamp>(), lamp);
  EXPECT_EQ(o->getComponent<Clickable>(), static_cast<Clickable*>(sw));
  EXPECT_EQ(o->getComponent<Shape>(), box);
  EXPECT_EQ(o->getComponents<Lamp>(), (std::vector<Lamp*>{lamp, sw}));
  const SceneObject* constObject = o;
  EXPECT_EQ(constObject->getComponent<const Box>(), box);
}

}  // namespace
}  // namespace fc
