// Registration with the browsers: the manifests' contents and their files in temporary folders.
#include "extension/host/HostManifests.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

using namespace kestrova::dozi;
using kestrova::test::readFile;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
using nlohmann::json;

namespace {

// The file name each browser folder gets, and the one unregistering removes.
const std::string ManifestName = "tolvanesoft.kestrova_dozi.json";
// It is written into the manifests as given.
const std::string HostPath = "/opt/kestrova/bin/kestrova-dozi";

// Names of the entries directly inside folder, sorted so comparisons don't depend on iteration
// order; throws if the folder is missing.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh temporary home; the first folder list holds the Chromium-style folders,
// the second the Firefox one.
class HostManifestsTest : public ::testing::Test {
protected:
    TempDir home;
    // Folders that do not exist yet, as on a system where the browser never ran.
    ManifestFolders folders{{home.file("config/chromium/NativeMessagingHosts"),
                             home.file("config/BraveSoftware/Brave-Browser/NativeMessagingHosts")},
                            {home.file(".mozilla/native-messaging-hosts")}};
};

}  // namespace

TEST(HostManifests, NameOnlyOurExtensionInTheFormEachBrowserWants)
{
    // Compared as parsed JSON, so key order and spacing don't matter; the two forms differ only in
    // allowed_origins against allowed_extensions.
    const json chromium = json::parse(chromiumManifest(HostPath));
    EXPECT_EQ(chromium, (json{{"name", "tolvanesoft.kestrova_dozi"},
                              {"description", "Kestrova Dozi"},
                              {"path", HostPath},
                              {"type", "stdio"},
                              {"allowed_origins", {"chrome-extension://dnijlmlkpaknldhgkmakfkihknofjhje/"}}}));
    const json firefox = json::parse(firefoxManifest(HostPath));
    EXPECT_EQ(firefox, (json{{"name", "tolvanesoft.kestrova_dozi"},
                             {"description", "Kestrova Dozi"},
                             {"path", HostPath},
                             {"type", "stdio"},
                             {"allowed_extensions", {"kestrova-dozi@tolvanesoft"}}}));
}

TEST_F(HostManifestsTest, RegisteringWritesOneManifestPerFolderAndLeavesOtherFilesAlone)
{
    // Only the first folder exists beforehand, holding another host's manifest; registering must
    // create the rest.
    std::filesystem::create_directories(folders.chromium[0]);
    writeFile(folders.chromium[0] + "/other.host.json", "{\"name\":\"other.host\"}");
    // Registering twice also succeeds: an empty failure list means every folder got its file.
    for (int time = 0; time < 2; ++time)
        EXPECT_TRUE(registerHost(folders, HostPath).empty());

    // other.host.json sorts first and is left untouched beside ours.
    EXPECT_EQ(filesIn(folders.chromium[0]), (std::vector<std::string>{"other.host.json", ManifestName}));
    EXPECT_EQ(filesIn(folders.chromium[1]), std::vector<std::string>{ManifestName});
    EXPECT_EQ(filesIn(folders.firefox[0]), std::vector<std::string>{ManifestName});
    EXPECT_EQ(readFile(folders.chromium[1] + "/" + ManifestName), chromiumManifest(HostPath));
    EXPECT_EQ(readFile(folders.firefox[0] + "/" + ManifestName), firefoxManifest(HostPath));
    // The test expects mode 0644 exactly on the written manifest.
    const auto permissions = std::filesystem::status(folders.firefox[0] + "/" + ManifestName).permissions();
    EXPECT_EQ(permissions, std::filesystem::perms(0644));

    // A moved host rewrites the path.
    EXPECT_TRUE(registerHost(folders, "/elsewhere/kestrova-dozi").empty());
    EXPECT_EQ(json::parse(readFile(folders.chromium[0] + "/" + ManifestName))["path"], "/elsewhere/kestrova-dozi");

    // Unregistering twice succeeds too; only our file goes and the folders stay, else filesIn
    // below would throw.
    for (int time = 0; time < 2; ++time)
        EXPECT_TRUE(unregisterHost(folders).empty());
    EXPECT_EQ(filesIn(folders.chromium[0]), std::vector<std::string>{"other.host.json"});
    EXPECT_EQ(readFile(folders.chromium[0] + "/other.host.json"), "{\"name\":\"other.host\"}");
    EXPECT_TRUE(filesIn(folders.chromium[1]).empty());
    EXPECT_TRUE(filesIn(folders.firefox[0]).empty());
}

TEST_F(HostManifestsTest, UnregisteringWhereNothingWasRegisteredSucceeds)
{
    // No folder exists at all here, and that still counts as success.
    EXPECT_TRUE(unregisterHost(folders).empty());
}

TEST_F(HostManifestsTest, AFolderThatCannotBeWrittenIsReportedByItsFileAndTheOthersAreStillWritten)
{
    // A file where a folder should be: no permission bits to lean on, so it holds even for root.
    std::filesystem::create_directories(home.file("config"));
    writeFile(home.file("config/BraveSoftware"), "not a folder");
    // Only the second Chromium-style path runs through the blocking file, so exactly one failure
    // comes back, naming its full manifest path, while the other two folders still get theirs.
    const ManifestFailures failures = registerHost(folders, HostPath);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(folders.chromium[1] + "/" + ManifestName), std::string::npos) << failures[0];
    EXPECT_EQ(filesIn(folders.chromium[0]), std::vector<std::string>{ManifestName});
    EXPECT_EQ(filesIn(folders.firefox[0]), std::vector<std::string>{ManifestName});
}

TEST_F(HostManifestsTest, AManifestThatCannotBeRemovedIsReported)
{
    // A folder in the manifest's place cannot be unlinked.
    std::filesystem::create_directories(folders.firefox[0] + "/" + ManifestName);
    // The directory blocks removal, so its path is the single failure reported.
    const ManifestFailures failures = unregisterHost(folders);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(folders.firefox[0] + "/" + ManifestName), std::string::npos) << failures[0];
}
