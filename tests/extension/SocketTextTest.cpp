// Reply fields from the program's socket as UTF-8: UTF-8 kept, anything else read as Windows-1252.
#include "extension/host/SocketText.h"

#include <gtest/gtest.h>

using kestrova::dozi::utf8FromSocketText;

TEST(SocketText, KeepsUtf8AndReadsEveryOtherByteAsWindows1252)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain ascii 123", "plain ascii 123"},
        {"Jörg € 漢 😀", "Jörg € 漢 😀"},
        {"J\xF6rg", "Jörg"},
        {"\x80\x8A\x9F", "€ŠŸ"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // undefined in the code page
        {"\xA0\xFF", "\u00A0ÿ"},
        {"caf\xC3", "cafÃ"},                   // a sequence cut off at the end
        {"\xC3\x28", "Ã("},                    // a lead byte without its continuation
        {"\xC0\xAF", "À¯"},                    // an overlong form of "/"
        {"\xED\xA0\x80", "í\u00A0€"},           // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "ô\u0090€€"},      // above U+10FFFF
        {"\xE2\x82", "â‚"},                     // cut-off "€"
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(utf8FromSocketText(bytes), text) << bytes;
}
