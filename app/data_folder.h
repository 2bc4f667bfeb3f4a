#pragma once
// The data folder as the executable uses it: one running game per folder, the save record
// opened there, and the record carried in and out as a JSON file.
#include <optional>
#include <string>

#include "platform/prefs/prefs_store.h"
#include "platform/prefs/store_folder.h"

namespace fc {

/// Locks `dir` and opens the store in it. When another game holds the folder, prints
/// "<dir> is in use by another firecrew (pid N)" and returns 2 without touching it; a
/// folder another user owns gets one line naming the owner and 2 the same way.
std::optional<int> openDataFolder(const std::string& dir, FolderLock& lock, PrefsStore& store);

/// --export-save: writes the record of `dir` to `file`. The exit status.
int exportSave(const std::string& dir, const std::string& file);
/// --import-save: checks `file` and, after backing up the current record, makes it the
/// record of `dir`; a bad file gets one line naming what is wrong, status 2, and changes
/// nothing. The exit status.
int importSave(const std::string& dir, const std::string& file, int buildListSize);

}  // namespace fc
