#pragma once

#include "repository/PasswordMap.h"

#include <string>
#include <string_view>

namespace kestrova::fillerlink {

// The host part of a page address: the text after the first "//" (from the second character when
// there is none) up to the next "/". An address whose host would be shorter than 2 characters is
// its own host.
std::string hostOfAddress(std::string_view address);

// Whether a stored URL is the page address itself or goes on past it only with a path, query,
// fragment or port: "https://bank.example/login?next=1" for "https://bank.example/login", never
// "https://bank.example.evil/" for "https://bank.example". An address that ends with "/", "?" or
// "#" is on a boundary already. Case-sensitive, like the address.
bool urlExtendsAddress(std::string_view url, std::string_view address);

// Whether the host (compared without regard to ASCII case) stands in a stored URL as a whole
// host name or as its parent domain: preceded by the URL's start, "//", "@" or "." and followed
// by its end, "/", ":", "?" or "#". "le.co" stands in neither "https://google.com/" nor
// "https://le.com/".
bool urlHoldsHost(std::string_view url, std::string_view host);

// The first application (in name order) whose URL holds the page's host.
UrlMatch findByHost(const PasswordMap& repository, std::string_view address);

// The login the filler puts into a page: the first application (in name order) whose URL extends
// the whole address, else the first whose URL holds the host, unless that one keeps an extra
// password (such logins are not filled from a host match alone). Empty fields when none. A
// lookalike host never matches: both passes stop at address and host boundaries.
struct FillLogin {
    std::string user;
    std::string password;
};
FillLogin lookupLogin(const PasswordMap& repository, std::string_view address);

}  // namespace kestrova::fillerlink
