#pragma once

#include <string>

// What the program's local sockets (the single-instance socket, the form filler's socket) need of
// the system: a folder no other user can enter, the identity of a peer, and a safe clean-up.
namespace kestrova::platform {

// $XDG_RUNTIME_DIR when it is a folder, else /tmp/kestrova-<uid>, made 0700 when missing. Empty
// when neither is usable (a /tmp folder of that name owned by someone else, or open to others);
// the reason goes to standard error.
std::string privateRuntimeFolder();

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(int socketDescriptor);

// Removes what a crashed program left at `path`: only a socket of this user, never another file.
// True when nothing is left there.
bool removeStaleSocket(const std::string& path);

}  // namespace kestrova::platform
