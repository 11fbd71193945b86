#pragma once

#include <string>

namespace kestrova::platform {

// The folder of the running executable, where its companion files live (no trailing "/").
std::string programFolder();

}  // namespace kestrova::platform
