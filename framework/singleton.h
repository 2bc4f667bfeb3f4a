#pragma once
// Singleton<T>: one lazily made instance of a plain class T for the whole run.
//
//   struct Settings { int volume = 5; };
//   Singleton<Settings>::Instance().volume = 3;
//
// T needs a parameterless constructor. The instance is made on the first Instance() call and
// lives until the program ends. Main thread only: creation takes no lock.
#include <memory>

namespace fc {

template <class T>
class Singleton {
 public:
  /// The instance, made on first use.
  static T& Instance() {
    if (!instance) instance = std::make_unique<T>();
    return *instance;
  }

 protected:
  static inline std::unique_ptr<T> instance;
};

}  // namespace fc
