/*
 * Escapes text for desktop entry files: string values get backslash escapes, and Exec arguments
 * get quoting and field-code escaping. The two are applied one after the other, so an Exec
 * argument ends up escaped twice.
 */
#include "platform/DesktopEntryText.h"

namespace kestrova::platform {

std::string escapeStringValue(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string quoteExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // Example: the argument 50% comes out as "50%%".
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace kestrova::platform
