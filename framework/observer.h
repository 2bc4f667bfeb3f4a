#pragma once
// Observer<T>: publish/subscribe by topic name with a payload of type T.
//
//   auto cb = SpaceObserver::CallBackObserver::of(this, &Radar::onShipMoved);
//   observer->AddObserver("ship", cb);
//   observer->Notify("ship", GameData{});
//
// Each topic keeps a set of callbacks: a callback is a method of an object, and two callbacks
// are the same member when they name the same method of the same object, so subscribing twice
// is one subscription. A topic gets its (possibly empty) set on first mention and keeps it.
// Callbacks on components (or any HandleTarget) are held by handle: one whose object is gone is
// skipped by Notify and dropped from the set. Callbacks on other objects are held by pointer,
// so remove them before the object goes away.
// Notify calls the callbacks of the set as it was when Notify began, in subscription order.
// A callback must not add or remove callbacks of the topic that is being notified.
// All observers with one payload type share one cached instance (SingletonComponent).
// Main thread only.
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/singleton_component.h"
#include "platform/core/handle.h"

namespace fc {

template <class T>
class Observer : public SingletonComponent<Observer<T>> {
 public:
  /// One subscription: a method taking a T, on one object.
  class CallBackObserver {
   public:
    CallBackObserver() = default;

    /// A callback that calls `method` on `object` (which must outlive the subscription unless
    /// it is a component or another HandleTarget).
    template <class C, class D>
    static CallBackObserver of(C* object, void (D::*method)(const T&)) {
      static_assert(std::is_base_of_v<D, C>, "the method must belong to the object's class or a base");
      return make<D, void (D::*)(const T&)>(object, method);
    }
    template <class C, class D>
    static CallBackObserver of(C* object, void (D::*method)(T)) {
      static_assert(std::is_base_of_v<D, C>, "the method must belong to the object's class or a base");
      return make<D, void (D::*)(T)>(object, method);
    }

    /// Calls the method; does nothing when unset or when its object is gone.
    void operator()(const T& data) const {
      if (void* target = liveTarget()) invoke_(target, method_, data);
    }
    /// Set, and its object (when held by handle) still exists.
    bool alive() const { return liveTarget() != nullptr; }

    friend bool operator==(const CallBackObserver& a, const CallBackObserver& b) {
      return a.object_ == b.object_ && a.invoke_ == b.invoke_ &&
             std::memcmp(a.method_, b.method_, sizeof a.method_) == 0;
    }

   private:
    // Big enough for a member-function pointer of a class with single or multiple inheritance.
    using MethodBytes = unsigned char[2 * sizeof(void*)];
    using Invoke = void (*)(void* object, const MethodBytes& method, const T& data);

    // Held as the class that declares the method, so one object subscribed through a derived
    // or a base pointer is the same member.
    template <class C, class M>
    static CallBackObserver make(C* object, M method) {
      static_assert(sizeof(M) <= sizeof(MethodBytes), "callbacks on classes with virtual bases are not supported");
      CallBackObserver cb;
      cb.object_ = object;
      if constexpr (std::is_base_of_v<HandleTarget, C>) cb.handle_ = Handle<HandleTarget>(object);
      std::memcpy(cb.method_, &method, sizeof(M));
      cb.invoke_ = [](void* target, const MethodBytes& bytes, const T& data) {
        M m;
        std::memcpy(&m, bytes, sizeof(M));
        (static_cast<C*>(target)->*m)(data);
      };
      return cb;
    }
    void* liveTarget() const {
      if (!object_) return nullptr;
      if (handle_.isSet() && !handle_.get()) return nullptr;
      return object_;
    }

    void* object_ = nullptr;           // identity, and the call target while alive
    Handle<HandleTarget> handle_;      // set for HandleTargets: tells whether object_ still lives
    MethodBytes method_ = {};
    Invoke invoke_ = nullptr;
  };

  using CallbackSet = std::vector<CallBackObserver>;

  /// Topic name → its callbacks (each once, in subscription order).
  std::map<std::string, CallbackSet, std::less<>> dictObserver;

  /// The topic's set, made empty when the topic is new.
  CallbackSet& CreateListObserverForTopic(std::string_view topicName) {
    auto it = dictObserver.find(topicName);
    if (it == dictObserver.end()) it = dictObserver.emplace(std::string(topicName), CallbackSet{}).first;
    return it->second;
  }

  /// Subscribes; a callback that is already in the topic's set changes nothing.
  void AddObserver(std::string_view topicName, const CallBackObserver& callbackObserver) {
    CallbackSet& set = CreateListObserverForTopic(topicName);
    for (const CallBackObserver& cb : set)
      if (cb == callbackObserver) return;
    set.push_back(callbackObserver);
  }

  /// Unsubscribes; a callback that is not in the set changes nothing.
  void RemoveObserver(std::string_view topicName, const CallBackObserver& callbackObserver) {
    CallbackSet& set = CreateListObserverForTopic(topicName);
    std::erase(set, callbackObserver);
  }

  /// Calls every callback of the topic with `Data`.
  void Notify(std::string_view topicName, const T& Data) {
    CallbackSet& set = CreateListObserverForTopic(topicName);
    // Dead callbacks go first so the copy below holds only callable ones.
    std::erase_if(set, [](const CallBackObserver& cb) { return !cb.alive(); });
    if (set.empty()) return;
    const CallbackSet snapshot = set;  // a callback may destroy things; never walk the live set
    for (const CallBackObserver& cb : snapshot) cb(Data);
  }
};

}  // namespace fc
