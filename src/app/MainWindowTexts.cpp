/*
 * Builds the display texts of the main window: shortened repository paths and messages with their
 * place-holders filled in.
 */
#include "app/MainWindowTexts.h"

namespace kestrova::app {

QString shortenedPath(const QString& path)
{
    // A 100-character path becomes 3 + 3 + 95 = 101 characters.
    if (path.size() <= ShownPathLength)
        return path;
    return path.left(3) + QStringLiteral("...") + path.right(ShownPathLength);
}

std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& values)
{
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool placeholder =
            format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd');
        // When values run out, any remaining place-holders are copied as they are; extra values
        // are ignored.
        if (placeholder && next < values.size()) {
            text += values[next++];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace kestrova::app
