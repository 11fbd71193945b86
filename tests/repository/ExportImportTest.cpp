/*
 * Tests moving a PasswordMap repository out to other forms and back: the plain-text model, which
 * can be edited and imported again, and the CSV and XML lists written by exportCsv and exportXml.
 * The ExportImport fixture saves a repository with two applications, two favourites and a small
 * tree, and emptyTarget supplies a repository with the same passphrase to import into. Import is
 * shown to replace applications, favourites and tree while keeping the target's passphrase and
 * identifier, and to accept Unix line ends. Models that do not convert are refused without
 * changing the target. Further cases pin down XML escaping, owner-only export permissions and the
 * reports for unwritable destinations.
 */
#include "repository/Export.h"
#include "repository/GroupTree.h"
#include "repository/PasswordMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Tree text: name, <_IMAGE/>, a number, <_TREE_TYPE/>, a number, then CRLF; the leading tab makes
// Bank a child of Banking.
const std::string TreeText = "Banking<_IMAGE/>51<_TREE_TYPE/>1\r\n\tBank<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                             "Mail<_IMAGE/>2<_TREE_TYPE/>2\r\n";

// Translation function passed to the exporters; the brackets show which report texts went through
// it.
std::string bracket(const std::string& english)
{
    return "[" + english + "]";
}

// Returns -1 when stat fails, otherwise the permission bits including setuid, setgid and sticky,
// so a stray special bit also fails a 0600 check.
int permissionsOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Overlapping matches count too, since the search resumes one past each match: "aaa" holds "aa"
// twice.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A saved repository with two applications, two favourites and a small tree.
class ExportImport : public ::testing::Test {
protected:
    // Bank's values carry XML-special characters, a CRLF and a comma to exercise escaping and the
    // unquoted CSV. The favourites are set in an order different from the names.
    void SetUp() override
    {
        repository.setPassphrase("open sesame");
        repository.addApplication("Bank", {"anna", "p<&>\"'", "first line\r\nsecond, line", "https://bank.example",
                                           "31/12/2030 10:00:00", "pin 1234"});
        repository.addApplication("Mail", {"bob", "pw", "", "mail.example", "", ""});
        repository.setFavourites({"Mail", "Bank"});
        repository.setTreeText(TreeText);
        ASSERT_TRUE(repository.save());
    }

    // An empty repository with the same passphrase, into which models are imported.
    PasswordMap emptyTarget() const
    {
        // Same passphrase as the fixture repository but another file, so imports never touch
        // vault.kvf.
        PasswordMap target(dir.file("target.kvf"), Cipher::Aes);
        target.setPassphrase("open sesame");
        return target;
    }

    TempDir dir;
    PasswordMap repository{dir.file("vault.kvf"), Cipher::Aes};
    CollectingReporter reporter;
};

TEST_F(ExportImport, TextModelIsTheLabelledApplicationListBehindTheHeaderWithWindowsLineEnds)
{
    PasswordMap small(dir.file("small.kvf"), Cipher::Aes);
    small.setPassphrase("do not export me");
    small.addApplication("A", {"u", "p", "n", "url", "e", "x"});
    small.setFavourites({"A"});
    small.setTreeText("G<_IMAGE/>1<_TREE_TYPE/>1\r\n");
    ASSERT_TRUE(small.exportTextModel(dir.file("model.txt")));

    // A header names the repository file, and each section ends with an empty entry
    // ("Application:", "Item:"). Tree tags become -Image: and -Type:, and every \n is written as
    // \r\n, so the tree's own CRLF comes out as \r\r\n. The passphrase does not appear.
    const std::string expected =
        "\r\n# Kestrova Repository Model.\r\n# This is the model of the " + dir.file("small.kvf") +
        " repository file.\r\n# You can use this model to repair it."
        "\r\n# To achieve this, you should use an appropriate text editor,"
        "\r\n# apply your changes and then import this file with program again."
        "\r\n# Read Kestrova manual to have more details.\r\n"
        "\r\n--- APPLICATION LIST ---\r\nApplication:A\r\nUsername:u\r\nPassword:p\r\nNotes:n\r\nUrl:url"
        "\r\nExpiration:e\r\nExtra Password/Sensitive Data:x\r\n\r\nApplication:"
        "\r\n\r\n--- FAVORITES ---\r\nItem:A\r\nItem:"
        "\r\n\r\n--- REPOSITORY TREE ---\r\nG-Image:1-Type:1\r\r\n";
    EXPECT_EQ(readFile(dir.file("model.txt")), expected);
}

TEST_F(ExportImport, TextModelRoundTripGivesBackApplicationsFavouritesAndTree)
{
    ASSERT_TRUE(repository.exportTextModel(dir.file("model.txt")));
    const std::string model = readFile(dir.file("model.txt"));
    // The model holds neither the passphrase nor the repository's identifier.
    EXPECT_EQ(model.find("open sesame"), std::string::npos);
    EXPECT_EQ(model.find(repository.identifier()), std::string::npos);

    PasswordMap target = emptyTarget();
    // Stale must disappear: import replaces the applications instead of adding to them.
    target.addApplication("Stale", {"x", "x", "x", "x", "x", "x"});
    const std::string identifier = target.identifier();
    ASSERT_TRUE(target.importTextModel(dir.file("model.txt")));

    EXPECT_EQ(target.names(), repository.names());
    for (const std::string& name : repository.names())
        EXPECT_EQ(target.getApplication(name), repository.getApplication(name)) << name;
    EXPECT_EQ(target.favourites(), repository.favourites());
    EXPECT_EQ(target.treeText(), TreeText);
    EXPECT_EQ(target.passphrase(), "open sesame");
    // The target keeps its own passphrase and identifier through the import.
    EXPECT_EQ(target.identifier(), identifier);
}

TEST_F(ExportImport, RemovingAnApplicationBlockFromTheModelRemovesTheApplication)
{
    ASSERT_TRUE(repository.exportTextModel(dir.file("model.txt")));
    std::string model = readFile(dir.file("model.txt"));
    const size_t start = model.find("Application:Bank");
    const size_t end = model.find("Application:Mail");
    ASSERT_LT(start, end);
    // Erasing from Bank's label up to Mail's removes Bank's whole block.
    model.erase(start, end - start);
    writeFile(dir.file("edited.txt"), model);

    PasswordMap target = emptyTarget();
    ASSERT_TRUE(target.importTextModel(dir.file("edited.txt")));
    EXPECT_EQ(target.names(), std::vector<std::string>{"Mail"});
    EXPECT_EQ(target.getApplication("Mail"), repository.getApplication("Mail"));
}

TEST_F(ExportImport, ModelWrittenWithUnixLineEndsImports)
{
    writeFile(dir.file("hand.txt"), "# my own notes\n\n--- APPLICATION LIST ---\nApplication:Shop\nUsername:me\n"
                                    "Password:secret\nNotes:\nUrl:shop.example\nExpiration:\n"
                                    "Extra Password/Sensitive Data:\n\nApplication:\n\n--- FAVORITES ---\n"
                                    "Item:Shop\nItem:\n\n--- REPOSITORY TREE ---\nShop-Image:2-Type:2\n");
    PasswordMap target = emptyTarget();
    ASSERT_TRUE(target.importTextModel(dir.file("hand.txt")));
    EXPECT_EQ(target.names(), std::vector<std::string>{"Shop"});
    EXPECT_EQ(target.getApplication("Shop"), (ApplicationValues{"me", "secret", "", "shop.example", "", ""}));
    EXPECT_EQ(target.favourites(), std::vector<std::string>{"Shop"});
    // -Image: and -Type: turn back into the tags, and the line keeps the model's \n ending.
    EXPECT_EQ(target.treeText(), "Shop<_IMAGE/>2<_TREE_TYPE/>2\n");
}

TEST_F(ExportImport, LabelsInsideValuesAreTakenAsSeparatorsOnImport)
{
    PasswordMap tricky(dir.file("tricky.kvf"), Cipher::Aes);
    tricky.setPassphrase("open sesame");
    tricky.addApplication("Web-Image:x", {"u", "p", "before\nUsername:after", "", "", ""});
    ASSERT_TRUE(tricky.exportTextModel(dir.file("model.txt")));

    PasswordMap target = emptyTarget();
    ASSERT_TRUE(target.importTextModel(dir.file("model.txt")));
    // The name is written out unchanged, but on import "-Image:" is read as the tree separator.
    // The name therefore returns as Web<_IMAGE/>x, and "\nUsername:" inside the note likewise
    // becomes the <_USERNAME> tag.
    ASSERT_EQ(target.names(), std::vector<std::string>{"Web<_IMAGE/>x"});
    const ApplicationValues values = target.getApplication("Web<_IMAGE/>x");
    EXPECT_EQ(values.username, "u");
    EXPECT_EQ(values.password, "p");
    EXPECT_EQ(values.note, "before<_USERNAME>after");
}

TEST_F(ExportImport, ModelsThatDoNotConvertAreRefusedLeavingTheRepositoryAlone)
{
    PasswordMap target = emptyTarget();
    target.addApplication("Keep", {"k", "k", "k", "k", "k", "k"});
    target.setTreeText("Keep<_IMAGE/>2<_TREE_TYPE/>2\r\n");

    EXPECT_FALSE(target.importTextModel(dir.file("missing.txt")));

    writeFile(dir.file("no-list.txt"), "Application:Shop\nUsername:me\n");
    // Without the application list marker, nothing converts.
    EXPECT_FALSE(target.importTextModel(dir.file("no-list.txt")));

    // The list is there but the favourites and tree sections are gone: the converted text is not
    // a repository. It stays the last serialisation until the next save.
    writeFile(dir.file("cut.txt"), "\n--- APPLICATION LIST ---\nApplication:Shop\nUsername:me\n");
    EXPECT_FALSE(target.importTextModel(dir.file("cut.txt")));
    EXPECT_EQ(target.lastSerialisation(), "</_PASSPHRASE><_APPLICATION>Shop<_USERNAME>me\n");

    // Names, tree and passphrase are as they were before the three refused imports.
    EXPECT_EQ(target.names(), std::vector<std::string>{"Keep"});
    EXPECT_EQ(target.treeText(), "Keep<_IMAGE/>2<_TREE_TYPE/>2\r\n");
    EXPECT_EQ(target.passphrase(), "open sesame");
}

// A tree line without its image field stops the loader; afterwards no application could be
// added. Such a model is refused whole, wherever in the tree the line is.
TEST_F(ExportImport, ModelWithATreeLineLackingItsImageFieldIsRefusedLeavingTheRepositoryAlone)
{
    const std::string list = "\n--- APPLICATION LIST ---\nApplication:Shop\nUsername:me\nPassword:secret\nNotes:\n"
                             "Url:\nExpiration:\nExtra Password/Sensitive Data:\n\nApplication:\n\n"
                             "--- FAVORITES ---\nItem:Shop\nItem:\n\n--- REPOSITORY TREE ---\n";
    // Three trees lacking -Image:: a lone top-level name, a child line, and a bad line after a
    // good one.
    for (const char* tree : {"Shop\n", "Shops-Image:51-Type:1\n\tShop-Type:2\n",
                              "Shop-Image:2-Type:2\nOther\n"}) {
        SCOPED_TRACE(tree);
        PasswordMap target = emptyTarget();
        target.addApplication("Keep", {"k", "k", "k", "k", "k", "k"});
        target.setFavourites({"Keep"});
        target.setTreeText("Keep<_IMAGE/>2<_TREE_TYPE/>2\r\n");
        ASSERT_TRUE(target.save());
        // The serialisation and file bytes are captured so the checks can show that a refused
        // import neither rewrote the file nor replaced the last serialisation.
        const std::string serialisation(target.lastSerialisation());
        const std::string saved = readFile(dir.file("target.kvf"));

        writeFile(dir.file("model.txt"), list + tree);
        EXPECT_FALSE(target.importTextModel(dir.file("model.txt")));

        EXPECT_EQ(target.names(), std::vector<std::string>{"Keep"});
        EXPECT_EQ(target.favourites(), std::vector<std::string>{"Keep"});
        EXPECT_EQ(target.treeText(), "Keep<_IMAGE/>2<_TREE_TYPE/>2\r\n");
        EXPECT_EQ(target.lastSerialisation(), serialisation);
        EXPECT_EQ(readFile(dir.file("target.kvf")), saved);
    }
}

// The old import read models through a 32768-byte buffer and silently dropped the rest.
TEST_F(ExportImport, ModelFarLargerThanTheOldBufferImportsWhole)
{
    PasswordMap big(dir.file("big.kvf"), Cipher::Aes);
    big.setPassphrase("open sesame");
    GroupTree tree;
    GroupTree::Node& group = tree.insert(nullptr, "Everything", 1, GroupTree::Kind::Group);
    std::vector<std::string> favourites;
    // 600 applications with 150-byte notes put the model well over four times 32768 bytes. Every
    // fiftieth application becomes a favourite, 12 in all.
    for (int i = 0; i < 600; ++i) {
        const std::string name = "Application " + std::to_string(1000 + i);
        big.addApplication(name, {"user" + std::to_string(i), "password" + std::to_string(i), std::string(150, 'n'),
                                  "https://site" + std::to_string(i) + ".example", "", "extra" + std::to_string(i)});
        tree.insert(&group, name, 2, GroupTree::Kind::Application);
        if (i % 50 == 0)
            favourites.push_back(name);
    }
    big.setFavourites(favourites);
    big.setTreeText(tree.writeTreeText());
    ASSERT_TRUE(big.exportTextModel(dir.file("big.txt")));
    ASSERT_GT(readFile(dir.file("big.txt")).size(), 4u * 32768u);

    PasswordMap target = emptyTarget();
    ASSERT_TRUE(target.importTextModel(dir.file("big.txt")));
    EXPECT_EQ(target.entryCount(), 600);
    // Application 1599 is added last, so it only arrives if the end of the file was read.
    EXPECT_EQ(target.getApplication("Application 1599"), big.getApplication("Application 1599"));
    EXPECT_EQ(target.favourites(), favourites);
    EXPECT_EQ(target.treeText(), big.treeText());
}

TEST_F(ExportImport, CsvHasOneUnquotedLinePerApplication)
{
    // Fields are joined with bare commas and no quoting, so the CRLF and the comma in Bank's note
    // go out as they are.
    ASSERT_TRUE(exportCsv(repository, dir.file("list.csv"), reporter));
    EXPECT_EQ(readFile(dir.file("list.csv")),
              "Bank,anna,p<&>\"',first line\r\nsecond, line,https://bank.example,31/12/2030 10:00:00,pin 1234\n"
              "Mail,bob,pw,,mail.example,,\n");
    // Six commas per line, and the unescaped one inside the note adds an eighth field to Bank's.
    EXPECT_EQ(countOf(readFile(dir.file("list.csv")), ","), 2u * 6u + 1u);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(ExportImport, CsvListsTheNamesOfTheLastSaveWithTheirCurrentValues)
{
    // After the save, Mail is changed, Unsaved is added and Bank is deleted, with no second save.
    repository.setApplication("Mail", {"carol", "new", "", "", "", ""});
    repository.addApplication("Unsaved", {"u", "p", "", "", "", ""});
    repository.deleteApplication("Bank");
    ASSERT_TRUE(exportCsv(repository, dir.file("list.csv"), reporter));
    // Rows follow the names of the last save: Bank still gets a row with empty fields, Unsaved
    // gets none, and Mail shows its current values.
    EXPECT_EQ(readFile(dir.file("list.csv")), "Bank,,,,,,\nMail,carol,new,,,,\n");

    PasswordMap empty(dir.file("empty.kvf"), Cipher::Aes);
    ASSERT_TRUE(exportCsv(empty, dir.file("empty.csv"), reporter));
    // A repository that has never been saved gives an empty file.
    EXPECT_EQ(readFile(dir.file("empty.csv")), "");
}

TEST_F(ExportImport, XmlWrapsTheEscapedApplicationListEndingWithAnEmptyElement)
{
    ASSERT_TRUE(exportXml(repository, dir.file("list.xml"), reporter));
    // Values are escaped except for known tags, the note's CRLF stays raw, and the list closes
    // with an empty <_APPLICATION> element.
    EXPECT_EQ(readFile(dir.file("list.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><_REPOSITORY>"
              "<_APPLICATION>Bank<_USERNAME>anna</_USERNAME><_PASSWORD>p&lt;&amp;&gt;&quot;&apos;</_PASSWORD>"
              "<_NOTE>first line\r\nsecond, line</_NOTE><_URL>https://bank.example</_URL>"
              "<_EXPIRATION>31/12/2030 10:00:00</_EXPIRATION><_EXTRAPWD>pin 1234</_EXTRAPWD></_APPLICATION>"
              "<_APPLICATION>Mail<_USERNAME>bob</_USERNAME><_PASSWORD>pw</_PASSWORD><_NOTE></_NOTE>"
              "<_URL>mail.example</_URL><_EXPIRATION></_EXPIRATION><_EXTRAPWD></_EXTRAPWD></_APPLICATION>"
              "<_APPLICATION></_APPLICATION></_REPOSITORY>");
}

TEST_F(ExportImport, XmlOfARepositoryWithoutApplicationsHoldsOneEmptyElement)
{
    PasswordMap empty(dir.file("empty.kvf"), Cipher::Aes);
    empty.setPassphrase("x");
    empty.setFavourites({"ghost"});
    empty.setTreeText(TreeText);
    ASSERT_TRUE(empty.save());
    ASSERT_TRUE(exportXml(empty, dir.file("empty.xml"), reporter));
    // Favourites and tree do not appear in the XML.
    EXPECT_EQ(readFile(dir.file("empty.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><_REPOSITORY>"
                                               "<_APPLICATION></_APPLICATION></_REPOSITORY>");
}

TEST(XmlEscaping, KnownTagsStayAndEverythingElseIsEscapedOnce)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a<_NOTE>b</_NOTE>", "a<_NOTE>b</_NOTE>"},
        {"<_IMAGE/><_TREE_TYPE/>", "<_IMAGE/><_TREE_TYPE/>"},
        {"x < y & z > w", "x &lt; y &amp; z &gt; w"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &apos;single&apos;"},
        {"&amp;", "&amp;amp;"},
        {"<<_NOTE>", "&lt;<_NOTE>"},
        {"<_NOTE", "&lt;_NOTE"},
        {"<_PASSPHRASE>", "&lt;_PASSPHRASE&gt;"},
        {"<_note>", "&lt;_note&gt;"},
        {"<_URL>>", "<_URL>&gt;"},
        {"", ""},
    };
    // As the cases show, only exact known tags pass through. Partial, lower-case or unknown tags
    // such as <_PASSPHRASE> are escaped, and & is escaped even where it already starts an entity.
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(escapeXmlKeepingTags(text), escaped) << text;
}

TEST_F(ExportImport, ExportFilesAreReadableByTheOwnerOnly)
{
    const std::string target = dir.file("export.out");
    using Writer = std::function<bool()>;
    const std::vector<std::pair<const char*, Writer>> writers{
        {"model", [&] { return repository.exportTextModel(target); }},
        {"csv", [&] { return exportCsv(repository, target, reporter); }},
        {"xml", [&] { return exportXml(repository, target, reporter); }},
    };
    for (const auto& [what, write] : writers) {
        // A world-readable file is overwritten each time; the result must be 0600 with new
        // content, so the export does not keep the old mode.
        writeFile(target, "older and readable by all");
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        ASSERT_TRUE(write()) << what;
        EXPECT_EQ(permissionsOf(target), 0600) << what;
        EXPECT_NE(readFile(target), "older and readable by all") << what;
    }
}

TEST_F(ExportImport, UnwritableDestinationIsReportedByCsvAndXml)
{
    const std::string target = dir.file("no/such/folder/list.out");
    // Both exporters accept a translator as a fourth argument, and bracket shows that both text
    // and caption pass through it.
    for (auto* exporter : {&exportCsv, &exportXml}) {
        CollectingReporter messages;
        EXPECT_FALSE(exporter(repository, target, messages, bracket));
        ASSERT_EQ(messages.reports.size(), 1u);
        EXPECT_EQ(messages.reports[0].text, "[Error opening destination file]");
        EXPECT_EQ(messages.reports[0].caption, "[Error]");
        EXPECT_EQ(messages.reports[0].icon, MessageIcon::Error);
    }
    // exportTextModel takes no reporter and simply returns false for the same path.
    EXPECT_FALSE(repository.exportTextModel(target));
}

}  // namespace
}  // namespace kestrova
