#pragma once
// Where a user's files of one kind live by the XDG rules: the folder an XDG variable names
// ($XDG_DATA_HOME, $XDG_CACHE_HOME), else its default under the home folder.
#include <string>

namespace fc {

/// `variable`'s folder when it holds an absolute path, else `home`/`underHome` (the home from
/// $HOME, or the password database when that is unset). Empty when there is no home either.
std::string xdgUserFolder(const char* variable, const char* underHome);

}  // namespace fc
