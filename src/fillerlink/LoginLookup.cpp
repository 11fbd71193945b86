#include "fillerlink/LoginLookup.h"

namespace kestrova::fillerlink {

std::string hostOfAddress(std::string_view address)
{
    const std::size_t slashes = address.find("//");
    std::string_view host = slashes == std::string_view::npos ? address.substr(std::min<std::size_t>(1, address.size()))
                                                              : address.substr(slashes + 2);
    host = host.substr(0, host.find('/'));
    return std::string(host.size() < 2 ? address : host);
}

FillLogin lookupLogin(const PasswordMap& repository, std::string_view address)
{
    const UrlMatch whole = repository.findByUrl(std::string(address));
    if (!whole.name.empty())
        return {whole.username, whole.password};
    const UrlMatch byHost = repository.findByUrl(hostOfAddress(address));
    if (byHost.name.empty() || !byHost.extraPassword.empty())
        return {};
    return {byHost.username, byHost.password};
}

}  // namespace kestrova::fillerlink
