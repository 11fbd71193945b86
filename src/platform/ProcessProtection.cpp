#include "platform/ProcessProtection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace kestrova::platform {

void protectProcessMemory()
{
    const rlimit noCoreFiles{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFiles);
    // Not dumpable: no core file either way, and ptrace and /proc/<pid>/mem are closed to
    // processes of the same user.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace kestrova::platform
