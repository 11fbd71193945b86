#pragma once

#include <string>

namespace kestrova::platform {

// The user's home folder: $HOME when set, otherwise the password database's entry ("/tmp" when
// there is none).
std::string homeFolder();

// The user's configuration folder: $XDG_CONFIG_HOME when it holds an absolute path, otherwise
// ".config" in the home folder ($HOME, else the password database). No trailing "/".
std::string userConfigFolder();

// The user's data folder: $XDG_DATA_HOME when it holds an absolute path, otherwise ".local/share"
// in the home folder. No trailing "/".
std::string userDataFolder();

}  // namespace kestrova::platform
