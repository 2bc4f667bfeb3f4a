#include "platform/prefs/damaged_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "platform/prefs/store_folder.h"

namespace fc {
namespace {

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symlink still counts as a taken name.
  return lstat(path.c_str(), &st) == 0;
}

bool anyExists(const std::string& base) {
  if (exists(base)) return true;
  for (const char* suffix : kCompanions) {
    if (exists(base + suffix)) return true;
  }
  return false;
}

}  // namespace

// Renames only if `to` is free; a plain rename() would silently replace it. Filesystems
// without RENAME_NOREPLACE get a check followed by a rename, which is as good as it gets
// there.
int renameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string fileStamp(double epochSeconds) {
  // floor also rounds down before the epoch: -0.5 becomes -1, where a bare cast would give 0.
  const auto t = static_cast<std::time_t>(std::floor(epochSeconds));
  std::tm tm{};
  // Stays as the stamp when localtime_r fails, as it does for a year too large for tm.
  char text[32] = "00000000-000000";
  if (localtime_r(&t, &tm) != nullptr) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

std::string readJournal(const std::string& file) {
  constexpr auto kMaxKept = static_cast<size_t>(kJournalBytesKept);
  std::string bytes;
  // Never a wait on a named pipe in the journal's place: only a regular file is read.
  const int fd = openPrivateFile(file + "-journal", O_RDONLY);
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && f == nullptr) close(fd);
  if (f != nullptr) {
    char buffer[8192];
    size_t n;
    while (bytes.size() < kMaxKept && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

MoveAsideResult moveDamagedFileAside(const std::string& file, double epochSeconds,
                                     const std::string& journalBefore) {
  MoveAsideResult result;
  const std::string base = file + ".damaged-" + fileStamp(epochSeconds);
  // Success leaves through result.ok rather than a return, because the companions still have to
  // follow.
  for (int n = 0; n < 1000 && !result.ok; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    if (anyExists(target)) continue;
    const int err = renameNoReplace(file, target);
    if (err == EEXIST) continue;  // taken since the check
    if (err != 0) {
      result.error = "rename to " + target + ": " + std::strerror(err);
      return result;
    }
    result.ok = true;
    result.target = target;
  }
  if (!result.ok) {
    result.error = "no free name like " + base + "-N";
    return result;
  }
  // The file has its new name by now, so a failure here leaves target set although ok is false,
  // and companions already moved stay moved.
  for (const char* suffix : kCompanions) {
    const std::string from = file + suffix;
    if (!exists(from)) continue;
    if (const int err = renameNoReplace(from, result.target + suffix); err != 0) {
      // The file itself is already aside; report the companion so the caller does not put a
      // fresh file next to a stale journal.
      result.ok = false;
      result.error = "rename " + from + ": " + std::strerror(err);
      return result;
    }
  }
  // A journal that moved with the file wins; the bytes read earlier fill in only when none did.
  if (!journalBefore.empty() && !exists(result.target + "-journal")) {
    writeNewPrivateFile(result.target + "-journal", journalBefore, false);
  }
  return result;
}

MoveAsideResult keepDamagedCopy(const std::string& file, double epochSeconds, const std::string& bytes) {
  MoveAsideResult result;
  const std::string base = file + ".damaged-" + fileStamp(epochSeconds);
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    if (anyExists(target)) continue;
    const int err = writeNewPrivateFile(target, bytes, false);
    if (err == EEXIST) continue;  // taken since the check
    if (err != 0) {
      result.error = "write " + target + ": " + std::strerror(err);
      return result;
    }
    result.ok = true;
    result.target = target;
    return result;
  }
  result.error = "no free name like " + base + "-N";
  return result;
}

}  // namespace fc
