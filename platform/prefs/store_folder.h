#pragma once
// The data folder the save record lives in: private to its user, held by one running game.
//
// The folder is made 0700 and the game's files in it 0600 whatever the umask, so another
// user of the machine can neither read the record nor plant files in it. Files are opened
// without following symbolic links: a link planted in place of a file the game writes would
// otherwise send the writes outside the folder. The lock is an flock on the folder itself,
// so it also holds in a read-only folder and goes away with the process however it ends;
// the holder's pid is written to a "lock" file beside the record for the message a second
// copy prints.
#include <string>

namespace fc {

/// Creates `dir` (and missing parents) as 0700; an existing one of this user loses the
/// group's and others' bits (one with the sticky bit, a shared one such as /tmp, is left). False, with `error`,
/// when there is no usable folder at `dir`.
bool makePrivateFolder(const std::string& dir, std::string* error);

/// Why `dir` is no folder to keep this user's record in: one line naming its owner when
/// another user owns it (the folder a link points at counts). Empty when it is this user's,
/// when it does not exist yet (it will be made), and for root, who may tend a player's
/// folder (the files made there are then given to the folder's owner, see openPrivateFile).
std::string foreignFolderProblem(const std::string& dir);

/// `dir` as an absolute path with no symbolic link in it (realpath(3)); `dir` itself when it
/// cannot be resolved, so the caller reports the failure on the name it was given.
std::string resolvedFolder(const std::string& dir);

/// open(2) with O_NOFOLLOW and O_CLOEXEC added; a file it creates is 0600, and an existing
/// regular file of this user loses the group's and others' bits. Run as root, a file of
/// root's in a folder another user owns is given to that user, so a player's folder holds
/// nothing the player cannot read. Only a regular file is opened, and never with a wait: a
/// named pipe or a device in its place is refused (EINVAL) without blocking. -1 with errno set
/// on failure (ELOOP for a link).
int openPrivateFile(const std::string& path, int flags);

/// open(2) of a file the user named (links followed), refused unless it is a regular file,
/// without blocking on a named pipe or a device. -1 with `error` saying why, e.g. "it is a
/// pipe, not a regular file" or strerror's text.
int openUserFile(const std::string& path, int flags, std::string& error);

/// "a directory", "a symbolic link", "a pipe", "a socket", "a device" or "a regular file".
const char* kindOfFile(unsigned mode);

/// Writes `bytes` to a new private file (O_EXCL: an existing file is never replaced), synced
/// to disk first when `sync`. 0, or the errno of the failure.
int writeNewPrivateFile(const std::string& path, const std::string& bytes, bool sync);

/// Takes the group's and others' bits off an existing regular file of this user; links and
/// other users' files are left.
void makeFilePrivate(const std::string& path);

/// fsync of a folder, so renames in it survive a power cut. False if it failed.
bool syncFolder(const std::string& dir);

class FolderLock {
 public:
  enum class Result {
    Locked,       // this process holds the folder
    InUse,        // another process holds it; otherPid says which (0 if unknown)
    Unavailable,  // the folder cannot be opened
  };

  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// Tries to take `dir` without waiting. Writes this process's pid to dir/lock when the
  /// folder is writable. Nothing in the folder changes unless the lock is taken.
  Result acquire(const std::string& dir);
  void release();
  bool held() const { return fd_ >= 0; }
  /// After InUse: the pid of the holder as it wrote it, or 0.
  long otherPid() const { return otherPid_; }

 private:
  int fd_ = -1;
  long otherPid_ = 0;
};

}  // namespace fc
