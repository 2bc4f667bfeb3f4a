/*
 * Builds the scenes of the build list after its first entry, writes a line for each problem found
 * in their content and returns the total. Each scene that builds gets its own LevelCheck, whose
 * run() first makes sure the level manager's references are set, because the later checks use them
 * without asking again. It then gathers the things of the floors in order, compares fixed
 * positions, tests on a navigation mesh what the crew can reach, and looks for a way to close each
 * popup. The checks share the problem count and the output stream.
 */
#include "app/content_check.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "game/crew/worker3_controller.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/item_take_away.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_settings.h"
#include "platform/nav/nav_walkable.h"
#include "platform/physics/colliders.h"
#include "platform/ui/button.h"
#include "ui/auto_hide.h"
#include "ui/object_switch.h"

namespace fc {
namespace {

// Where the crew counts an arrival (straight-line distance to the target, over the agent's
// stopping distance) for each kind of destination.
constexpr float kItemArrival = 0.5f;
constexpr float kFireTargetArrival = 1.5f;
constexpr float kWaypointArrival = 1.5f;
constexpr float kCushionArrival = 3.5f;
constexpr float kExitArrival = 1.5f;
// fixedPoints() compares only y and z of this point with the truck, and only x and z of the
// landing point with the cushion.
const glm::vec3 kTruckRest{-3.5f, -0.7f, 51.71f};
const glm::vec3 kLanding{-1.1f, 0.5f, 68.0f};

// Searches depth first, a parent before its children, and stops at the first match. Inactive
// objects are searched too; the result is null when no object has the component.
template <class T>
T* findComponent(Scene& scene) {
  T* found = nullptr;
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!found) found = o.getComponent<T>();
    for (int i = 0; i < o.childCount() && !found; ++i) walk(*o.child(i));
  };
  for (int i = 0; i < scene.rootCount() && !found; ++i) walk(*scene.root(i));
  return found;
}

// Visits inactive objects as well, so a visitor that cares must test for that itself, as the one
// gathering walkable boxes does.
void forEach(Scene& scene, const std::function<void(SceneObject&)>& visit) {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    visit(o);
    for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (int i = 0; i < scene.rootCount(); ++i) walk(*scene.root(i));
}

// A loader error, "file:line:col: object, component, field: expected X, got Y", told as
// "object: component.field: expected X, got Y (file:line:col)" so that every line of the
// report starts with the object at fault. Other errors are passed on as they are.
std::string asObjectProblem(const std::string& error) {
  // For example, "levels/a.txt:12:5: Door, Button, size: expected 2, got 3" splits into the place,
  // "Door, Button, size" and the rest, and comes out as "Door: Button.size: expected 2, got 3
  // (a.txt:12:5)". The middle part may hold no colon, so it ends at the first one after the place.
  static const std::regex located(R"(^(.*:\d+:\d+): ([^:]+): (.*)$)");
  std::smatch m;
  if (!std::regex_match(error, m, located)) return error;
  std::string where = m[2];
  std::string object = where, member;
  // Without a comma the whole middle part is the object and member stays empty, which leaves the
  // "component.field" part out of the result.
  if (const size_t comma = where.find(", "); comma != std::string::npos) {
    object = where.substr(0, comma);
    // "component, field" becomes "component.field".
    for (size_t i = comma + 2; i < where.size(); ++i) {
      const bool separator = where.compare(i, 2, ", ") == 0;
      // Each ", " turns into one dot; the extra step of i skips the space after the comma.
      member += separator ? '.' : where[i];
      if (separator) ++i;
    }
  }
  const std::string file = std::filesystem::path(m[1].str()).filename().string();
  return object + ": " + (member.empty() ? "" : member + ": ") + m[3].str() + " (" + file + ")";
}

class LevelCheck {
 public:
  LevelCheck(const std::string& scene, std::ostream& out) : scene_(scene), out_(out) {}
  int problems() const { return problems_; }

  // Returns nothing, so a check that cannot go on can report and leave in one statement with
  // "return problem(...)".
  void problem(const std::string& object, const std::string& what) {
    out_ << scene_ << ": " << object << ": " << what << "\n";
    ++problems_;
  }

  void run(Scene& scene) {
    AllWorkerController* lm = findComponent<AllWorkerController>(scene);
    if (!lm) return problem("-", "no AllWorkerController (level manager) in the scene");
    const std::string who = lm->object().path();
    requireRefs(*lm, who);
    // Up to here only requireRefs() has counted problems, so a count above 0 means a reference is
    // missing that the code below would dereference.
    if (problems_) return;  // the rest needs every reference

    // The take order: active things of the floors, floor by floor.
    SceneObject* floors = lm->allfloorobj.get();
    // Stops here because child(0) and child(1) are both used below.
    if (floors->childCount() < 2) return problem(floors->path(), "needs at least two floors (children)");
    std::vector<SceneObject*> order;
    for (int f = 0; f < floors->childCount(); ++f)
      for (int i = 0; i < floors->child(f)->childCount(); ++i) {
        SceneObject* item = floors->child(f)->child(i);
        if (!item->activeInHierarchy()) continue;
        if (!item->getComponent<ItemTakeAway>()) problem(item->path(), "a thing of a floor needs an ItemTakeAway");
        order.push_back(item);
      }
    // The mother is looked for right behind the first floor's things: with 5 of them, all active,
    // she must be order[5]. The test that follows keeps this index inside the list, for instance
    // when the second floor has no active thing.
    const int t1 = floors->child(0)->childCount();
    if (t1 >= static_cast<int>(order.size())) {
      problem(floors->child(1)->path(), "the second floor must start with the mother (kind Mom)");
    } else if (auto* mom = order[static_cast<size_t>(t1)]->getComponent<ItemTakeAway>();
               !mom || mom->typeItemAnim != ItemTakeAway::TypeItemAnim::Mom) {
      problem(order[static_cast<size_t>(t1)]->path(), "the first thing after the first floor must be the mother (kind Mom)");
    }
    if (lm->cannonwater->childCount() == 0) { /* the cannon's groups are checked by its own tests */ }

    fixedPoints(*lm);
    reachability(scene, *lm, order);
    popups(scene);
  }

 private:
  // Goes through the whole table instead of stopping at the first gap, so one run names every
  // missing reference. The boy and the girl are optional, but each that is present needs a
  // stretcher of its own.
  void requireRefs(AllWorkerController& lm, const std::string& who) {
    const std::pair<const char*, const ObjectRef*> required[] = {
        {"allfloorobj", &lm.allfloorobj},   {"allfloorfire", &lm.allfloorfire}, {"worker2allobj", &lm.worker2allobj},
        {"hideitem2flr", &lm.hideitem2flr}, {"hideitem3flr", &lm.hideitem3flr}, {"hidedoor", &lm.hidedoor},
        {"flr2hideitem", &lm.flr2hideitem}, {"dem", &lm.dem},                   {"Worker3", &lm.Worker3},
        {"cangmom", &lm.cangmom},           {"trunk", &lm.trunk},               {"cannonwater", &lm.cannonwater},
        {"endpos", &lm.endpos},             {"posdem", &lm.posdem},             {"WorkerTemplate", &lm.WorkerTemplate},
        {"Worker2Template", &lm.Worker2Template}};
    for (auto& [name, ref] : required)
      if (!*ref) problem(who, std::string("AllWorkerController.") + name + " is not set");
    if (lm.boy && !lm.cangboy) problem(who, "AllWorkerController.cangboy must be set when boy is");
    if (lm.girl && !lm.canggirl) problem(who, "AllWorkerController.canggirl must be set when girl is");
    if (!lm.Worker1ststats || lm.Worker1ststats->workers.empty())
      problem(who, "AllWorkerController.Worker1ststats needs a crew stats asset with at least one record");
  }

  void fixedPoints(AllWorkerController& lm) {
    glm::vec3 truck = lm.trunk->position();
    // The truck's x is left out, since it changes as the truck drives in; height and depth must
    // match within 0.05.
    if (std::abs(truck.y - kTruckRest.y) > 0.05f || std::abs(truck.z - kTruckRest.z) > 0.05f)
      problem(lm.trunk->path(), "the truck must stand at y -0.7, z 51.71 (it drives along x to -3.5)");
    glm::vec3 cushion = lm.dem->position();
    // Measures on the ground plane, ignoring height. A cushion at x 0, z 69 is about 1.49 away and
    // passes; one at x 0.5, z 68 is 1.6 away and does not.
    if (glm::distance(glm::vec2(cushion.x, cushion.z), glm::vec2(kLanding.x, kLanding.z)) > 1.5f)
      problem(lm.dem->path(), "the cushion must lie under the mother's landing point (-1.1, 0.5, 68)");
    if (!lm.dem->compareTag("dem")) problem(lm.dem->path(), "the cushion needs the tag \"dem\"");
  }

  // Builds a navigation mesh from the scene's active, enabled walkable boxes and asks for a path
  // from the crew's starting point to each destination. The agent's stopping distance is added to
  // every arrival distance, because the agent may halt that far short of its target.
  void reachability(Scene& scene, AllWorkerController& lm, const std::vector<SceneObject*>& order) {
    NavGeometry geometry;
    NavBuildSettings settings;
    // A scene without NavSettings is built with the default settings.
    if (auto* s = findComponent<NavSettings>(scene)) settings = s->buildSettings();
    forEach(scene, [&](SceneObject& o) {
      if (!o.activeInHierarchy()) return;
      if (auto* w = o.getComponent<NavWalkable>(); w && w->enabled())
        geometry.appendBox(o.localToWorld() * glm::translate(glm::mat4(1), w->center), glm::abs(w->size) * 0.5f);
    });
    NavMesh mesh;
    std::string error;
    if (!mesh.build(geometry, settings, &error)) return problem("-", "no navigation mesh: " + error);

    SceneObject* tpl = lm.WorkerTemplate.get();
    // The template's local position is read in the level manager's space, whatever the template's
    // own parent is.
    glm::vec3 spawn = lm.object().transformPoint(tpl->localPosition());
    auto* agent = tpl->getComponent<NavAgent>();
    const float stop = agent ? agent->stoppingDistance : 0.0f;
    // Every test below starts from this point, so one report here replaces one for each
    // destination.
    if (!mesh.closestPoint(spawn)) return problem(tpl->path(), "the crew appears off the navigation mesh");
    auto reach = [&](SceneObject* target, float within, const char* what) {
      // Lets callers pass references that may be unset, such as the carrier's waypoint or an entry
      // of the fire list.
      if (!target) return;
      glm::vec3 p = target->position();
      if (!mesh.reachable(spawn, p, stop + within)) {
        std::ostringstream s;
        s << what << " is not reachable from where the crew appears (within " << stop + within << ")";
        problem(target->path(), s.str());
      }
    };
    for (SceneObject* item : order) reach(item, kItemArrival, "this thing");
    reach(lm.endpos.get(), kExitArrival, "the exit");
    // Stretchers are reached after their +4 slide along z.
    for (const ObjectRef* s : {&lm.cangmom, &lm.cangboy, &lm.canggirl}) {
      // The mother's stretcher is known to be set by now; this skips those of an absent boy or
      // girl. reach() does not fit here because it tests where the target stands now, not where it
      // slides to.
      if (!*s) continue;
      glm::vec3 slid = (*s)->position() + glm::vec3(0, 0, 4);
      if (!mesh.reachable(spawn, slid, stop + kWaypointArrival))
        problem((*s)->path(), "the stretcher (after its slide) is not reachable from where the crew appears");
    }
    reach(lm.posdem.get(), kCushionArrival, "the cushion spot");
    if (auto* carrier = lm.Worker3->getComponent<Worker3Controller>()) reach(carrier->pos.get(), kWaypointArrival, "the cushion carrier's waypoint");
    for (auto& t : lm.ListCurrentItemToFire) reach(t.get(), kFireTargetArrival, "this fire target");
  }

  // Every popup must go away again: by a control on it that closes it, or by a timer (its
  // AutoHide, or the game's own for the start and no-video popups). Popups are the HUD's
  // cards and whatever a button opens through an ObjectSwitch.
  void popups(Scene& scene) {
    std::vector<std::pair<SceneObject*, bool>> popups;  // the popup, closed by the game's timer
    AllButtonScript* hud = findComponent<AllButtonScript>(scene);
    if (hud) {
      // These go into the list first, so a button that opens one of them too finds it there and
      // its timer mark is kept.
      for (const ObjectRef* timed : {&hud->popupStart, &hud->popupAdNotAvailable})
        if (*timed) popups.emplace_back(timed->get(), true);
      for (const ObjectRef* card : {&hud->popupNextScene, &hud->popupEarning, &hud->popupGetMoney})
        if (*card) popups.emplace_back(card->get(), false);
    }
    forEach(scene, [&](SceneObject& o) {
      Button* b = o.getComponent<Button>();
      for (size_t i = 0; b && i < b->onClick().size(); ++i) {
        const ActionBinding& a = b->onClick()[i];
        // The cast gives null for a target of another type as well as for no target, and such
        // clicks are passed over.
        auto* sw = dynamic_cast<ObjectSwitch*>(a.target().get());
        if (!sw || !a.method() || (a.method()->name != "Show" && a.method()->name != "Toggle")) continue;
        SceneObject* opened = switched(*sw);
        // A popup opened by several buttons is listed once, so it is reported at most once.
        bool known = false;
        for (auto& p : popups) known = known || p.first == opened;
        if (!known) popups.emplace_back(opened, false);
      }
    });
    for (auto& [popup, timed] : popups)
      if (!timed && !popup->getComponent<AutoHide>() && !hasCloseControl(*popup, hud))
        problem(popup->path(), "this popup has no control that closes it and no timer (AutoHide)");
  }

  // A switch with no target set acts on the object it sits on.
  static SceneObject* switched(ObjectSwitch& sw) { return sw.target ? sw.target.get() : &sw.object(); }

  // A button on the popup whose click hides it (or a parent of it), or runs a HUD command
  // that closes it.
  static bool hasCloseControl(SceneObject& popup, AllButtonScript* hud) {
    // Starts at the popup itself, so a card that is its own close button counts, and ends the walk
    // once a closing click is found.
    bool found = false;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
      if (Button* b = o.getComponent<Button>())
        for (const ActionBinding& a : b->onClick()) found = found || closes(a, popup, hud);
      for (int i = 0; i < o.childCount() && !found; ++i) walk(*o.child(i));
    };
    walk(popup);
    return found;
  }

  static bool closes(const ActionBinding& a, SceneObject& popup, AllButtonScript* hud) {
    if (!a.method()) return false;
    const std::string& call = a.method()->name;
    if (auto* sw = dynamic_cast<ObjectSwitch*>(a.target().get())) {
      SceneObject* hidden = switched(*sw);
      // Hiding a parent hides the popup with it, so a switch on the layer that holds a card closes
      // the card. A switch that hides just a part of the card does not count.
      return (call == "Hide" || call == "Toggle") && (hidden == &popup || popup.isChildOf(hidden));
    }
    // Each of these commands counts for its own card alone: "NextBtt" on the earnings card would
    // not be a way to close it. Any other card needs a switch or an AutoHide.
    if (hud && a.target().get() == hud) {
      if (call == "GetMoneyOffline") return hud->popupEarning.get() == &popup;
      if (call == "NextBtt") return hud->popupNextScene.get() == &popup;
    }
    return false;
  }

  std::string scene_;
  std::ostream& out_;
  int problems_ = 0;
};

}  // namespace

int checkContent(const std::vector<BuildEntry>& entries, std::ostream& out) {
  int problems = 0;
  // Starts at 1, so the first entry is not checked, and i serves as the scene's build index. A
  // scene that fails to build counts as one problem, and the remaining levels are still checked.
  for (size_t i = 1; i < entries.size(); ++i) {
    Scene scene(entries[i].name, static_cast<int>(i));
    std::string error;
    if (!entries[i].build(scene, &error)) {
      out << entries[i].name << ": " << asObjectProblem(error) << "\n";
      ++problems;
      continue;
    }
    LevelCheck check(entries[i].name, out);
    check.run(scene);
    problems += check.problems();
  }
  return problems;
}

}  // namespace fc
