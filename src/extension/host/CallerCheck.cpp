/*
 * Tells Chromium-family browsers from Firefox by the arguments the browser passes when it starts
 * the native host.
 */
#include "extension/host/CallerCheck.h"

namespace kestrova::dozi {

namespace {

bool isOurManifestPath(std::string_view path)
{
    const std::string fileName = "/" + std::string(HostName) + ".json";
    // The path must be absolute and end with our manifest's own file name, not merely equal it.
    return path.size() > fileName.size() && path.front() == '/' && path.ends_with(fileName);
}

}  // namespace

Caller identifyCaller(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Caller::Unknown;
    if (arguments[0] == ChromiumOrigin)
        return Caller::Chromium;
    if (arguments.size() == 2 && isOurManifestPath(arguments[0]) && arguments[1] == FirefoxAddonId)
        return Caller::Firefox;
    return Caller::Unknown;
}

}  // namespace kestrova::dozi
