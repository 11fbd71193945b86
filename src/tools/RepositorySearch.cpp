/*
 * Searches every application for a text, field by field, and returns at most one result per
 * application: the column that matched and what that column shows. compared lower-cases the text
 * and each field when case is ignored. findIn locates the first occurrence and, under whole words,
 * rejects it unless spaces or the field's ends surround it.
 */
#include "tools/RepositorySearch.h"

#include "tools/Utf8Text.h"

#include <optional>

namespace kestrova {

namespace {

// Where `text` matches in `field` under the whole-words rule, if it does.
std::optional<std::size_t> findIn(const std::string& field, const std::string& text, bool wholeWords)
{
    if (field.empty())
        return std::nullopt;
    // Only the first occurrence is checked. In "scat cat", "cat" is found after an 's' and
    // rejected under whole words, although a later "cat" stands alone.
    const std::size_t at = field.find(text);
    if (at == std::string::npos)
        return std::nullopt;
    if (wholeWords) {
        const std::size_t end = at + text.size();
        // Only a space counts as a boundary, so "cat," does not end a word at the comma.
        const bool startsWord = at == 0 || field[at - 1] == ' ';
        const bool endsWord = end == field.size() || field[end] == ' ';
        if (!startsWord || !endsWord)
            return std::nullopt;
    }
    return at;
}

}  // namespace

std::vector<SearchResult> searchRepository(const PasswordMap& repository, const std::string& text, SearchOptions options)
{
    std::vector<SearchResult> results;
    if (text.empty())
        return results;
    const std::string wanted = options.caseSensitive ? text : utf8::toLower(text);
    // Both branches return a copy, which the callers store.
    auto compared = [&](const std::string& field) { return options.caseSensitive ? field : utf8::toLower(field); };

    for (const std::string& name : repository.names()) {
        const ApplicationValues values = repository.getApplication(name);
        const std::string username = compared(values.username);
        const std::string url = compared(values.url);
        const std::string note = compared(values.note);

        if (findIn(username, wanted, options.wholeWords)) {
            results.push_back({name, UsernameColumn, username});
        } else if (findIn(compared(name), wanted, options.wholeWords)) {
            // The stored name is shown, not the lower-cased one that was compared.
            results.push_back({name, NameColumn, name});
        } else if (findIn(url, wanted, options.wholeWords)) {
            results.push_back({name, UrlColumn, url});
        } else if (findIn(compared(values.password), wanted, options.wholeWords)) {
            results.push_back({name, PasswordColumn, PasswordFoundText});
        } else if (const auto at = findIn(note, wanted, options.wholeWords)) {
            // The text found and up to 25 characters after it.
            const std::string_view rest = std::string_view(note).substr(*at + wanted.size());
            // The excerpt is the found bytes plus up to 25 whole characters, so it never ends
            // inside a UTF-8 sequence. toLower keeps byte lengths, so the offsets found in the
            // lowered note stay valid in it.
            const std::size_t excerptSize = wanted.size() + utf8::firstCharacters(rest, NoteExcerptExtra).size();
            results.push_back({name, NoteColumn, note.substr(*at, excerptSize)});
        }
    }
    return results;
}

}  // namespace kestrova
