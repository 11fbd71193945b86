// The plaintext of a decrypted repository file: split into its parts, loaded into a repository
// whose parts are then all used, and written again.
#include "ScratchFolder.h"

#include "repository/PasswordMap.h"
#include "repository/PlaintextParser.h"
#include "repository/RepositoryFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kestrova;

namespace {

// The quick separator search finds every occurrence the plain search finds, and only those.
void checkSeparatorSearch(std::string_view text)
{
    using namespace format;
    for (const std::string_view separator : {ApplicationsBegin, UsernameOpen, ApplicationEnd, FavouritesBegin,
                                             FavouriteEnd, TreeBegin, UsernameEnd, TreeImageTag}) {
        const SeparatorSearch search(separator);
        for (size_t from = 0;; ++from) {
            const size_t expected = text.find(separator, from);
            fuzz::expect(search.find(text, from) == expected, "the separator search agrees with a plain search");
            if (expected == std::string_view::npos)
                break;
            from = expected;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkSeparatorSearch(text);
    parseRepositoryPlaintext(text);

    PasswordMap repository;
    if (!repository.parsePlaintext(text).isRepository())
        return 0;
    for (const std::string& name : repository.names())
        repository.getApplication(name);
    repository.groupTree().writeTreeText();
    repository.findByUrl("example");

    // What is written from the loaded repository reads back as the same repository.
    PasswordMap written;
    fuzz::expect(written.parsePlaintext(repository.buildPlaintext()).isRepository(),
                 "a written repository reads back");
    fuzz::expect(written.passphrase() == repository.passphrase() && written.identifier() == repository.identifier() &&
                     written.lockFlag() == repository.lockFlag(),
                 "a written header reads back");
    fuzz::expect(written.names() == repository.names(), "written applications read back");
    for (const std::string& name : repository.names())
        fuzz::expect(written.getApplication(name) == repository.getApplication(name), "written values read back");
    fuzz::expect(written.favourites() == repository.favourites(), "written favourites read back");
    fuzz::expect(written.treeText() == repository.treeText(), "a written tree reads back");
    return 0;
}
