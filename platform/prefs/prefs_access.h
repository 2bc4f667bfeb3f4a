#pragma once
// The preferences store the game reads and writes: one per process, installed by the app.
// Until one is installed, an in-memory store (defaults only, nothing kept) answers.
#include "platform/prefs/prefs_store.h"

namespace fc {

PrefsStore& prefs();
/// Installs the store (nullptr restores the in-memory one). The caller keeps ownership.
void setPrefs(PrefsStore* store);

}  // namespace fc
