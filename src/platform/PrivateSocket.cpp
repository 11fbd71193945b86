/*
 * Helpers for local sockets: a per-user runtime folder, a check on the peer's user, and removal of
 * a leftover socket file.
 */
#include "platform/PrivateSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform {

std::string privateRuntimeFolder()
{
    struct stat info {};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return runtime;

    const std::string own = "/tmp/kestrova-" + std::to_string(::getuid());
    // EEXIST is accepted because the folder may be left from an earlier run or belong to someone
    // else; the lstat check below tells these cases apart.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat is used rather than stat, so a symbolic link at that name fails the folder test
    // instead of being followed.
    if (::lstat(own.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        std::fprintf(stderr, "kestrova: %s is not a private folder of this user; its sockets are not offered\n",
                     own.c_str());
        return {};
    }
    return own;
}

bool peerIsSameUser(int socketDescriptor)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == ::getuid();
}

bool removeStaleSocket(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
        std::fprintf(stderr, "kestrova: %s is not a socket of this user; left in place\n", path.c_str());
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

}  // namespace kestrova::platform
