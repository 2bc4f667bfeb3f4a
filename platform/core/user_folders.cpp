#include "platform/core/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fc {

std::string xdgUserFolder(const char* variable, const char* underHome) {
  // Relative XDG paths are invalid by the XDG rules and would depend on the working folder.
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == '\0') return {};
  return (std::filesystem::path(home) / underHome).string();
}

}  // namespace fc
