/*
 * Checks that userConfigFolder takes XDG_CONFIG_HOME only when it is an absolute path, without its
 * trailing slash, and otherwise falls back to HOME plus "/.config"; each inner block holds its own
 * XDG_CONFIG_HOME setting while HOME stays fixed.
 */
#include "platform/UserConfigFolder.h"

#include <gtest/gtest.h>

#include "support/EnvironmentVariable.h"

namespace kestrova::platform {
namespace {

using test::EnvironmentVariable;

TEST(UserConfigFolder, FollowsXdgConfigHomeOrTheHomeFolder)
{
    const EnvironmentVariable home("HOME", std::string("/home/tester"));
    {
        const EnvironmentVariable config("XDG_CONFIG_HOME", std::string("/srv/conf/"));
        EXPECT_EQ(userConfigFolder(), "/srv/conf");
    }
    {
        const EnvironmentVariable config("XDG_CONFIG_HOME", std::string("relative/conf"));  // invalid: ignored
        EXPECT_EQ(userConfigFolder(), "/home/tester/.config");
    }
    {
        // A nullopt value leaves the variable unset, which gives the same fallback as a relative
        // one.
        const EnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(userConfigFolder(), "/home/tester/.config");
    }
}

}  // namespace
}  // namespace kestrova::platform
