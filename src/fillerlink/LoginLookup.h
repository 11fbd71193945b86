#pragma once

#include "repository/PasswordMap.h"

#include <string>
#include <string_view>

namespace kestrova::fillerlink {

// The host part of a page address: the text after the first "//" (from the second character when
// there is none) up to the next "/". An address whose host would be shorter than 2 characters is
// its own host.
std::string hostOfAddress(std::string_view address);

// The login the filler puts into a page: the first application (in name order) whose URL holds
// the whole address, else the first whose URL holds the host, unless that one keeps an extra
// password (such logins are not filled from a host match alone). Empty fields when none.
struct FillLogin {
    std::string user;
    std::string password;
};
FillLogin lookupLogin(const PasswordMap& repository, std::string_view address);

}  // namespace kestrova::fillerlink
