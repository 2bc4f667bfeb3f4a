/*
 * Hands out the installed store, or else a static in-memory one built on first use.
 */
#include "platform/prefs/prefs_access.h"

namespace fc {
namespace {
PrefsStore* g_store = nullptr;
PrefsStore& memoryStore() {
  static PrefsStore store;
  return store;
}
}  // namespace

PrefsStore& prefs() { return g_store ? *g_store : memoryStore(); }
void setPrefs(PrefsStore* store) { g_store = store; }

}  // namespace fc
