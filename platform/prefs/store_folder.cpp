#include "platform/prefs/store_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fc {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

}  // namespace

bool makePrivateFolder(const std::string& dir, std::string* error) {
  std::error_code ec;
  const fs::path path(dir);
  // The error is not checked here: if a parent could not be made, the mkdir below fails and
  // reports it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // mkdir with the mode itself, so the folder is never readable by others, not even briefly.
  if (mkdir(dir.c_str(), kPrivateFolder) != 0 && errno != EEXIST) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = "a file is in the way";
    return false;
  }
  // Only the group's and others' bits go: a folder its owner made read-only stays so.
  if (st.st_uid == geteuid() && (st.st_mode & S_ISVTX) == 0 && (st.st_mode & 077) != 0) {
    // 0755 becomes 0700, and 0555 becomes 0500.
    chmod(dir.c_str(), st.st_mode & 07700);
  }
  return true;
}

std::string foreignFolderProblem(const std::string& dir) {
  struct stat st;
  if (geteuid() == 0 || stat(dir.c_str(), &st) != 0 || st.st_uid == geteuid()) return {};
  const passwd* owner = getpwuid(st.st_uid);
  const std::string who = owner != nullptr ? std::string(owner->pw_name) + " (uid " + std::to_string(st.st_uid) + ")"
                                           : "uid " + std::to_string(st.st_uid);
  return dir + " belongs to another user, " + who +
         "; the save record is kept only in a folder of your own (choose one with --data-dir)";
}

// Gives a file root made in another user's folder to that user (see openPrivateFile).
void giveToFolderOwner(int fd, const std::string& path) {
  struct stat st, folder;
  if (geteuid() != 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0) return;
  const std::string parent = fs::path(path).parent_path().string();
  if (stat(parent.empty() ? "." : parent.c_str(), &folder) != 0 || folder.st_uid == 0) return;
  [[maybe_unused]] const int rc = fchown(fd, folder.st_uid, folder.st_gid);
}

std::string resolvedFolder(const std::string& dir) {
  char* resolved = realpath(dir.c_str(), nullptr);
  if (resolved == nullptr) return dir;
  std::string path(resolved);
  std::free(resolved);
  return path;
}

const char* kindOfFile(unsigned mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

namespace {

// O_NONBLOCK so that opening a named pipe does not wait for its other end (nor a device for
// its carrier); a regular file then goes back to ordinary writes. `st` is the opened file.
int openRegular(const std::string& path, int flags, struct stat& st) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, kPrivateFile);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int openPrivateFile(const std::string& path, int flags) {
  struct stat st;
  const int fd = openRegular(path, flags | O_NOFOLLOW, st);
  if (fd < 0) return -1;
  giveToFolderOwner(fd, path);
  if (fstat(fd, &st) != 0) return fd;
  if (st.st_uid == geteuid() && (st.st_mode & 077) != 0) fchmod(fd, st.st_mode & 0700);
  return fd;
}

int openUserFile(const std::string& path, int flags, std::string& error) {
  struct stat st;
  const int fd = openRegular(path, flags, st);
  if (fd >= 0) return fd;
  const int err = errno;
  // Whatever is there says why better than the errno of a refused or non-blocking open.
  struct stat there;
  if (stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
    error = std::string("it is ") + kindOfFile(there.st_mode) + ", not a regular file";
  } else {
    error = std::strerror(err);
  }
  return -1;
}

void makeFilePrivate(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
  if ((st.st_mode & 077) != 0) chmod(path.c_str(), st.st_mode & 0700);
}

bool syncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

FolderLock::Result FolderLock::acquire(const std::string& dir) {
  release();
  otherPid_ = 0;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    if (err != EWOULDBLOCK) return Result::Unavailable;
    // The holder writes its pid just after taking the lock; a moment's wait covers that gap.
    for (int attempt = 0; attempt < 20 && otherPid_ == 0; ++attempt) {
      if (attempt > 0) usleep(10'000);
      const int pidFd = openPrivateFile((fs::path(dir) / "lock").string(), O_RDONLY);
      if (pidFd < 0) continue;
      char text[32] = {};
      const ssize_t n = read(pidFd, text, sizeof text - 1);
      close(pidFd);
      if (n > 0) otherPid_ = std::strtol(text, nullptr, 10);
    }
    return Result::InUse;
  }
  fd_ = fd;
  const int pidFd = openPrivateFile((fs::path(dir) / "lock").string(), O_WRONLY | O_CREAT | O_TRUNC);
  if (pidFd >= 0) {
    const std::string text = std::to_string(getpid()) + "\n";
    [[maybe_unused]] const ssize_t n = write(pidFd, text.data(), text.size());
    close(pidFd);
  }
  return Result::Locked;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  close(fd_);  // drops the flock
  fd_ = -1;
}

int writeNewPrivateFile(const std::string& path, const std::string& bytes, bool sync) {
  const int fd = openPrivateFile(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return errno;
  int err = 0;
  for (size_t done = 0; done < bytes.size() && err == 0;) {
    // A short write continues after the bytes already out; an interrupted one is retried from the
    // same offset.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (err == 0 && sync && fsync(fd) != 0) err = errno;
  // close can report a late write error, but an earlier one takes precedence. On failure a partial
  // file stays for the caller to remove.
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace fc
