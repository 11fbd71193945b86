/*
 * Turns the repository plaintext into an editable text and back. Export keeps the plaintext from
 * the application list on, swaps each separator in Labels for its readable label, and puts the
 * explanatory header in front. Import finds the first application list label, drops everything
 * before it, and swaps the labels back in the same order. The files on disk use CR LF line ends,
 * which are converted at write and at read.
 */
#include "repository/TextModel.h"

#include "repository/FileIO.h"
#include "repository/RepositoryFormat.h"

#include <array>
#include <string_view>
#include <utility>

namespace kestrova {

using namespace format;

namespace {

constexpr std::string_view ApplicationListLabel = "\n--- APPLICATION LIST ---\nApplication:";

// Separator and label, in the order export replaces them (import reverses them in the same order).
const std::array<std::pair<std::string_view, std::string_view>, 13> Labels{{
    {ApplicationsBegin, ApplicationListLabel},
    {UsernameOpen, "\nUsername:"},
    {UsernameEnd, "\nPassword:"},
    {ExpirationEnd, "\nExtra Password/Sensitive Data:"},
    {PasswordEnd, "\nNotes:"},
    {NoteEnd, "\nUrl:"},
    {UrlEnd, "\nExpiration:"},
    {ApplicationEnd, "\n\nApplication:"},
    {FavouritesBegin, "\n\n--- FAVORITES ---\nItem:"},
    {FavouriteEnd, "\nItem:"},
    {TreeBegin, "\n\n--- REPOSITORY TREE ---\n"},
    {TreeImageTag, "-Image:"},
    {TreeTypeTag, "-Type:"},
}};

std::string header(const std::string& repositoryPath)
{
    return "\n# Kestrova Repository Model."
           "\n# This is the model of the " + repositoryPath + " repository file."
           "\n# You can use this model to repair it."
           "\n# To achieve this, you should use an appropriate text editor,"
           "\n# apply your changes and then import this file with program again."
           "\n# Read Kestrova manual to have more details.\n";
}

}  // namespace

std::string makeTextModel(const std::string& repositoryPath, std::string_view serialisation)
{
    // Whatever precedes the passphrase tag is dropped, and then whatever precedes the application
    // list. When either one is missing, that cut is skipped and the text is kept from where it
    // stands.
    std::string_view body = serialisation;
    if (const size_t tag = body.find(PassphraseOpen); tag != std::string_view::npos)
        body.remove_prefix(tag + PassphraseOpen.size());
    if (const size_t list = body.find(ApplicationsBegin); list != std::string_view::npos)
        body.remove_prefix(list);

    std::string text(body);
    // Each separator is replaced in the Labels order, and import reverses the swaps in that same
    // order.
    for (const auto& [separator, label] : Labels)
        text = replaceAll(text, separator, label);
    return header(repositoryPath) + text;
}

std::optional<std::string> parseTextModel(const std::string& modelText)
{
    // The header holds no such label, so cutting at the first one removes the whole header. A
    // model whose list label was edited away gives nothing.
    const size_t list = modelText.find(ApplicationListLabel);
    if (list == std::string::npos)
        return std::nullopt;
    std::string text = modelText.substr(list);
    // The order matters here: "\nItem:" lies inside the favourites label, so the favourites label
    // must be turned back before FavouriteEnd's shorter label would consume its tail.
    for (const auto& [separator, label] : Labels)
        text = replaceAll(text, label, separator);
    return text;
}

bool writeTextModel(const std::string& path, const std::string& repositoryPath, std::string_view serialisation)
{
    return writeFileAtomically(path, replaceAll(makeTextModel(repositoryPath, serialisation), "\n", "\r\n"));
}

std::optional<std::string> readTextModelFile(const std::string& path)
{
    auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    // Only CR LF pairs are changed; a lone CR stays in the text.
    return replaceAll(*bytes, "\r\n", "\n");
}

}  // namespace kestrova
