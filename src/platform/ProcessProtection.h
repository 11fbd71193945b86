#pragma once

namespace kestrova::platform {

// Keeps the secrets in this process's memory to itself: no core file is written when it crashes,
// and other processes of the same user may not attach to it or read its memory (only root can).
// Best effort: a system that refuses either leaves that part as it was.
void protectProcessMemory();

}  // namespace kestrova::platform
