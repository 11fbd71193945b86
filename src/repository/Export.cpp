/*
 * Builds the CSV and XML export texts from the repository's last serialisation and writes them to
 * a file. The CSV path cuts the applications list out of that text, splits it into entries, takes
 * each entry's name and looks up its values in the table with getApplication. The XML path takes
 * the list as it stands, escapes it while keeping the repository's own tags, and wraps it in a
 * fixed head and tail. Both exports go through writeExport, which reports a failed write to the
 * user.
 */
#include "repository/Export.h"

#include "repository/FileIO.h"
#include "repository/RepositoryFormat.h"

#include <algorithm>
#include <array>

namespace kestrova {

using namespace format;

namespace {

constexpr std::string_view XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><_REPOSITORY><_APPLICATION>";
constexpr std::string_view XmlTail = "</_APPLICATION></_REPOSITORY>";

// A tag stays unescaped only on an exact match with one of these, so "<_NOTE >" or "<_Note>" is
// escaped like any other text.
constexpr std::array<std::string_view, 16> KnownTags{
    "<_APPLICATION>", "</_APPLICATION>", "<_USERNAME>",   "</_USERNAME>",   "<_PASSWORD>", "</_PASSWORD>",
    "<_NOTE>",        "</_NOTE>",        "<_URL>",        "</_URL>",        "<_EXPIRATION>", "</_EXPIRATION>",
    "<_EXTRAPWD>",    "</_EXTRAPWD>",    "<_IMAGE/>",     "<_TREE_TYPE/>",
};

// Length of the known tag starting at the front of `text`, or 0 when none starts there. A tag is
// the text from "<" up to and including the next ">".
size_t knownTagAt(std::string_view text)
{
    if (text.empty() || text.front() != '<')
        return 0;
    const size_t close = text.find('>');
    // A "<" with no ">" after it starts no tag and is escaped as "&lt;".
    if (close == std::string_view::npos)
        return 0;
    // For "<_URL>x", close is 5, the candidate is "<_URL>", and 6 is returned.
    const std::string_view candidate = text.substr(0, close + 1);
    return std::find(KnownTags.begin(), KnownTags.end(), candidate) != KnownTags.end() ? candidate.size() : 0;
}

std::string_view entityFor(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    // An empty view tells the caller to copy the character unchanged.
    default: return {};
    }
}

// The text after the first `separator`, or all of it when the separator is absent.
std::string_view after(std::string_view text, std::string_view separator)
{
    const size_t found = text.find(separator);
    return found == std::string_view::npos ? text : text.substr(found + separator.size());
}

// The text before the first `separator`, or all of it when the separator is absent.
std::string_view before(std::string_view text, std::string_view separator)
{
    return text.substr(0, text.find(separator));
}

bool writeExport(const std::string& path, const std::string& contents, Reporter& reporter,
                 const TranslateFunction& translate)
{
    // Mode 0600 is used because the export holds secrets in clear text.
    if (writeFileAtomically(path, contents, 0600))
        return true;
    reportError(reporter, translate, "Error opening destination file");
    return false;
}

}  // namespace

std::string escapeXmlKeepingTags(std::string_view text)
{
    std::string escaped;
    // An eighth extra is room for some entities; more just makes the string grow.
    escaped.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        // A known tag is copied whole and skipped, so its "<" and ">" are never turned into
        // entities.
        if (const size_t tag = knownTagAt(text)) {
            escaped.append(text.substr(0, tag));
            text.remove_prefix(tag);
            continue;
        }
        const std::string_view entity = entityFor(text.front());
        if (entity.empty())
            escaped.push_back(text.front());
        else
            escaped.append(entity);
        text.remove_prefix(1);
    }
    return escaped;
}

std::string csvExportText(const PasswordMap& repository)
{
    std::string_view list = after(repository.lastSerialisation(), ApplicationsBegin);
    // The list ends at whichever marker comes first; cutting at the tree and then at the
    // favourites handles either order and either one missing.
    list = before(list, TreeBegin);
    list = before(list, FavouritesBegin);

    std::string csv;
    while (!list.empty()) {
        const size_t end = list.find(ApplicationEnd);
        const std::string_view entry = list.substr(0, end);
        // The last entry, which has no ApplicationEnd, takes the rest of the text and empties the
        // list, ending the loop.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + ApplicationEnd.size());

        // Only the name comes from the serialisation; every other value is read from the table.
        const std::string name(before(entry, UsernameOpen));
        const ApplicationValues values = repository.getApplication(name);
        for (const std::string* field : {&name, &values.username, &values.password, &values.note, &values.url,
                                         &values.expiration}) {
            csv.append(*field).push_back(',');
        }
        csv.append(values.extraPassword).push_back('\n');
    }
    return csv;
}

std::string xmlExportText(const PasswordMap& repository)
{
    // Unlike the CSV, this cut stops only at FavouritesBegin, so a tree part before the favourites
    // stays in the XML.
    const std::string_view list = before(after(repository.lastSerialisation(), ApplicationsBegin), FavouritesBegin);
    std::string xml(XmlHead);
    xml.append(escapeXmlKeepingTags(list)).append(XmlTail);
    return xml;
}

bool exportCsv(const PasswordMap& repository, const std::string& path, Reporter& reporter,
               const TranslateFunction& translate)
{
    return writeExport(path, csvExportText(repository), reporter, translate);
}

bool exportXml(const PasswordMap& repository, const std::string& path, Reporter& reporter,
               const TranslateFunction& translate)
{
    return writeExport(path, xmlExportText(repository), reporter, translate);
}

}  // namespace kestrova
