/*
 * Finds the word list in a folder and streams its lines to a callback one at a time, without
 * keeping the file in memory.
 */
#include "tools/WordList.h"

#include <fstream>

namespace kestrova {

std::string WordList::pathIn(const std::string& folder)
{
    if (folder.empty())
        return {};
    // Avoids a doubled slash when the folder already ends in one.
    return folder.back() == '/' ? folder + FileName : folder + "/" + FileName;
}

bool WordList::forEachLine(const std::string& path, const std::function<bool(std::string_view line)>& visit)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = line;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!visit(text))
            break;
    }
    // True even when visit stopped early or reading ended midway; false only when the file could
    // not be opened.
    return true;
}

}  // namespace kestrova
