// Who may start the host: the two browsers' ways of naming our extension, and nothing else.
#include "extension/host/CallerCheck.h"

#include <gtest/gtest.h>

using namespace kestrova::dozi;

TEST(CallerCheck, KnowsOurExtensionInEachBrowserAndNothingElse)
{
    const std::string origin = "chrome-extension://dnijlmlkpaknldhgkmakfkihknofjhje/";
    // Any folder is accepted before the manifest's file name, as the case with another folder
    // below shows.
    const std::string manifest = "/home/ann/.mozilla/native-messaging-hosts/tolvanesoft.kestrova_dozi.json";
    const std::string addon = "kestrova-dozi@tolvanesoft";
    // Chromium passes the origin first and may add more arguments after it; Firefox passes exactly
    // the manifest path, then the add-on id. Matching is exact and case-sensitive, so a missing
    // slash, upper case, a prefix, swapped order, another file name, a path with no folder or an
    // extra argument all give Unknown.
    const std::pair<std::vector<std::string>, Caller> cases[] = {
        {{origin}, Caller::Chromium},
        {{origin, "--parent-window=0"}, Caller::Chromium},
        {{manifest, addon}, Caller::Firefox},
        {{"/usr/lib/mozilla/native-messaging-hosts/tolvanesoft.kestrova_dozi.json", addon}, Caller::Firefox},
        {{}, Caller::Unknown},
        {{""}, Caller::Unknown},
        {{"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, Caller::Unknown},
        {{"chrome-extension://dnijlmlkpaknldhgkmakfkihknofjhje"}, Caller::Unknown},
        {{"CHROME-EXTENSION://DNIJLMLKPAKNLDHGKMAKFKIHKNOFJHJE/"}, Caller::Unknown},
        {{"x" + origin}, Caller::Unknown},
        {{manifest, "other@tolvanesoft"}, Caller::Unknown},
        {{manifest}, Caller::Unknown},
        {{addon}, Caller::Unknown},
        {{addon, manifest}, Caller::Unknown},
        {{"/home/ann/.mozilla/native-messaging-hosts/other.json", addon}, Caller::Unknown},
        {{"tolvanesoft.kestrova_dozi.json", addon}, Caller::Unknown},
        {{manifest, addon, "more"}, Caller::Unknown},
        {{"--register", origin}, Caller::Unknown},
    };
    for (const auto& [arguments, caller] : cases) {
        std::string shown;
        // Each argument is bracketed so a failing case prints its arguments, an empty one showing
        // as [].
        for (const std::string& argument : arguments)
            shown += "[" + argument + "]";
        EXPECT_EQ(identifyCaller(arguments), caller) << shown;
    }
}
