/*
 * Matches a page address against the URLs stored in a PasswordMap in two passes. The first pass
 * looks for a stored URL that begins with the whole address and stops at a boundary. The second
 * looks for a URL that names the address's host at host-name boundaries. lookupLogin runs the two
 * passes in turn, and findByHost derives the host with hostOfAddress and scans the URLs with
 * urlHoldsHost.
 */
#include "fillerlink/LoginLookup.h"

#include <algorithm>
#include <cctype>

namespace kestrova::fillerlink {

namespace {

bool isOneOf(char c, std::string_view characters)
{
    return characters.find(c) != std::string_view::npos;
}

bool sameIgnoringAsciiCase(char a, char b)
{
    // The cast to unsigned char is needed because std::tolower of a negative char, such as a
    // non-ASCII byte, is undefined.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Whether the host that ends just before `at` in `url` starts a host name or a subdomain.
bool startsHostName(std::string_view url, std::size_t at)
{
    if (at == 0)
        return true;
    const std::string_view before = url.substr(0, at);
    return before.ends_with("//") || before.back() == '@' || before.back() == '.';
}

bool endsHostName(std::string_view url, std::size_t end)
{
    return end == url.size() || isOneOf(url[end], "/:?#");
}

}  // namespace

std::string hostOfAddress(std::string_view address)
{
    const std::size_t slashes = address.find("//");
    std::string_view host = slashes == std::string_view::npos ? address.substr(std::min<std::size_t>(1, address.size()))
                                                              : address.substr(slashes + 2);
    host = host.substr(0, host.find('/'));
    return std::string(host.size() < 2 ? address : host);
}

bool urlExtendsAddress(std::string_view url, std::string_view address)
{
    if (address.empty() || !url.starts_with(address))
        return false;
    return url.size() == address.size() || isOneOf(address.back(), "/?#") || isOneOf(url[address.size()], "/?#:");
}

bool urlHoldsHost(std::string_view url, std::string_view host)
{
    if (host.empty())
        return false;
    for (auto from = url.begin();;) {
        const auto found = std::search(from, url.end(), host.begin(), host.end(), sameIgnoringAsciiCase);
        if (found == url.end())
            return false;
        const auto at = static_cast<std::size_t>(found - url.begin());
        if (startsHostName(url, at) && endsHostName(url, at + host.size()))
            return true;
        from = found + 1;
    }
}

UrlMatch findByHost(const PasswordMap& repository, std::string_view address)
{
    const std::string host = hostOfAddress(address);
    return repository.findFirstUrl([&host](std::string_view url) { return urlHoldsHost(url, host); });
}

FillLogin lookupLogin(const PasswordMap& repository, std::string_view address)
{
    const UrlMatch whole =
        repository.findFirstUrl([address](std::string_view url) { return urlExtendsAddress(url, address); });
    // A non-empty name marks a match. This pass does not check the extra password, unlike the host
    // pass.
    if (!whole.name.empty())
        return {whole.username, whole.password};
    const UrlMatch byHost = findByHost(repository, address);
    // A host match on an application with an extra password gives empty fields instead of falling
    // back further.
    if (byHost.name.empty() || !byHost.extraPassword.empty())
        return {};
    return {byHost.username, byHost.password};
}

}  // namespace kestrova::fillerlink
