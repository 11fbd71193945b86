// The stored text of the group tree, as a repository file carries it.
#include "ScratchFolder.h"

#include "repository/GroupTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GroupTree tree;
    CollectingReporter reporter;
    tree.readTreeText(text, &reporter);

    // Whatever was read is written in a form that reads back into the same tree.
    const std::string written = tree.writeTreeText();
    GroupTree reread;
    fuzz::expect(reread.readTreeText(written) == GroupTree::ReadResult::Ok, "a written tree reads back whole");
    fuzz::expect(reread.writeTreeText() == written, "a written tree reads back unchanged");

    const GroupTree copy(tree);
    fuzz::expect(copy.writeTreeText() == written, "a copied tree is the same tree");
    return 0;
}
