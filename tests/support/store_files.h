#pragma once
// Shared pieces of the save-store tests: a scratch data folder per test, raw file bytes, and
// the game's progress record written and read back as one group, so a torn record shows.
#include <filesystem>
#include <string>

namespace fc {
class PrefsStore;
}

namespace fc::test {

/// A new empty folder under /tmp named after `prefix`; log echo is turned off for the test.
/// Empty if it could not be made.
std::filesystem::path makeScratchDir(const char* prefix);
/// Removes a folder made by makeScratchDir (giving the owner write access back first, for
/// tests that make it read-only) and turns log echo back on.
void removeScratchDir(const std::filesystem::path& dir);

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

/// Saves every progress key with the value `counter` in one group; false if the commit failed.
bool saveRecord(PrefsStore& prefs, int counter);
/// The counter all progress keys agree on (0 for an empty store), or -1 for a torn record.
int recordOf(const PrefsStore& prefs);

/// SQLite's verdict on the file ("ok" when sound), opened read-only.
std::string integrityCheck(const std::filesystem::path& file);

}  // namespace fc::test
