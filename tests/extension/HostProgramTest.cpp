// The kestrova-dozi program itself, run as a process the way the browser and the Options page
// run it.
#include "extension/host/CallerCheck.h"
#include "HostTestSupport.h"
#include "support/TempDir.h"

#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/sha.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

using namespace kestrova;
using namespace kestrova::dozi;
using namespace kestrova::dozi::test;
using kestrova::test::readFile;
using kestrova::test::runCommand;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
using nlohmann::json;

namespace {

// The built host, in the folder given at compile time by KESTROVA_BIN_DIR.
const std::string Host = std::string(KESTROVA_BIN_DIR) + "/kestrova-dozi";
const std::string Origin(ChromiumOrigin);

// Runs the host with `environment` (VAR=value words) and arguments; `errors` gets its standard error.
std::string runHost(const std::string& environment, const std::string& arguments, const std::string& input,
                    int& exitCode, std::string& errors)
{
    // Counts runs so each one writes its standard error to a differently named file.
    static int run = 0;
    TempDir folder;
    const std::string errorFile = folder.file("stderr" + std::to_string(++run));
    // The host path and error file are single-quoted here; environment and arguments go in as raw
    // shell words, so callers quote their own values. input is fed to standard input, and the
    // standard output comes back.
    const std::string output =
        runCommand("env " + environment + " '" + Host + "' " + arguments + " 2>'" + errorFile + "'", input, exitCode);
    // Read before folder goes out of scope at return.
    errors = readFile(errorFile);
    return output;
}

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(HostProgram, AnswersTheExtensionFromTheRunningProgram)
{
    TempDir runtime;
    // A RecordingProgram on a pipe in the runtime folder; the host reaches it through
    // XDG_RUNTIME_DIR, and it keeps each request it gets.
    RecordingProgram program(runtime.file("TolvanePipe"));
    int exitCode = -1;
    std::string errors;
    // Two frames: a get request with an id, and an empty JSON array, which is not a command
    // object.
    const std::string input = frame(R"({"command":"get","url":"https://mail.example/login","id":1})") + frame("[]");
    const std::string output = runHost("XDG_RUNTIME_DIR='" + runtime.path() + "'", "'" + Origin + "'", input, exitCode, errors);
    EXPECT_EQ(exitCode, 0) << errors;
    const auto replies = framesIn(output);
    ASSERT_EQ(replies.size(), 2u);
    const json first = json::parse(replies[0]);
    const json second = json::parse(replies[1]);
    // The two replies may come in either order, so the one carrying id is taken as the login
    // answer.
    const json& login = first.contains("id") ? first : second;
    const json& refused = first.contains("id") ? second : first;
    EXPECT_EQ(login, (json{{"ok", true}, {"user", "ann"}, {"password", "pw1"}, {"id", 1}}));
    EXPECT_EQ(refused["error"], "bad-request");
    // Only the get reaches the program, as one line with a percent sign prefix; the array never
    // does.
    EXPECT_EQ(program.requests(), std::vector<std::string>{"%get https://mail.example/login"});
}

TEST(HostProgram, RefusesEveryOtherCallerWithoutWritingToItsOutput)
{
    // Unquoted, the second entry is two arguments; the last is a single empty argument.
    const std::string callers[] = {"'chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/'",
                                   "/tmp/tolvanesoft.kestrova_dozi.json other@addon", "--unknown", "''"};
    for (const std::string& arguments : callers) {
        int exitCode = -1;
        std::string errors;
        const std::string output = runHost("", arguments, frame(R"({"command":"foreground"})"), exitCode, errors);
        EXPECT_EQ(exitCode, 1) << arguments;
        EXPECT_EQ(output, "") << arguments;
        // A refused caller gets exit code 1, empty standard output and exactly one line of
        // standard error.
        EXPECT_EQ(lineCount(errors), 1u) << errors;
    }
}

TEST(HostProgram, HelpVersionAndNoArguments)
{
    int exitCode = -1;
    std::string errors;
    EXPECT_NE(runHost("", "--help", "", exitCode, errors).find("--register"), std::string::npos);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(runHost("", "--version", "", exitCode, errors).starts_with("kestrova-dozi 0."));
    EXPECT_EQ(exitCode, 0);
    // No arguments at all is a usage error: nothing on standard output, exit code 1, usage text on
    // standard error.
    EXPECT_EQ(runHost("", "", "", exitCode, errors), "");
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(errors.find("Usage"), std::string::npos);
}

TEST(HostProgram, RegistersItsOwnPathAndUnregisters)
{
    TempDir home;
    // Both HOME and XDG_CONFIG_HOME point into the temporary folder: Chromium-style manifests go
    // under the config folder, the Firefox one under HOME.
    const std::string environment = "HOME='" + home.path() + "' XDG_CONFIG_HOME='" + home.file("config") + "'";
    const std::string chromium = home.file("config/chromium/NativeMessagingHosts/tolvanesoft.kestrova_dozi.json");
    const std::string chrome = home.file("config/google-chrome/NativeMessagingHosts/tolvanesoft.kestrova_dozi.json");
    const std::string brave =
        home.file("config/BraveSoftware/Brave-Browser/NativeMessagingHosts/tolvanesoft.kestrova_dozi.json");
    const std::string firefox = home.file(".mozilla/native-messaging-hosts/tolvanesoft.kestrova_dozi.json");
    int exitCode = -1;
    std::string errors;
    runHost(environment, "--register", "", exitCode, errors);
    EXPECT_EQ(exitCode, 0) << errors;
    // The path recorded is the host's canonical path, with symbolic links resolved.
    const std::string realHost = std::filesystem::canonical(Host).string();
    for (const std::string& manifest : {chromium, chrome, brave}) {
        const json text = json::parse(readFile(manifest));
        EXPECT_EQ(text["path"], realHost);
        EXPECT_EQ(text["allowed_origins"], json::array({Origin}));
    }
    EXPECT_EQ(json::parse(readFile(firefox))["allowed_extensions"], json::array({"kestrova-dozi@tolvanesoft"}));

    runHost(environment, "--unregister", "", exitCode, errors);
    EXPECT_EQ(exitCode, 0) << errors;
    for (const std::string& manifest : {chromium, chrome, brave, firefox})
        EXPECT_FALSE(std::filesystem::exists(manifest)) << manifest;
}

TEST(HostProgram, AFailedRegistrationEndsNonZeroNamingTheFile)
{
    TempDir home;
    // A file named config blocks every Chromium-style folder beneath it.
    writeFile(home.file("config"), "a file, not a folder");
    int exitCode = -1;
    std::string errors;
    runHost("HOME='" + home.path() + "' XDG_CONFIG_HOME='" + home.file("config") + "'", "--register", "", exitCode, errors);
    // The exit code only has to be nonzero; the error must name the first Chromium manifest path.
    EXPECT_NE(exitCode, 0);
    EXPECT_NE(errors.find(home.file("config/chromium/NativeMessagingHosts/tolvanesoft.kestrova_dozi.json")),
              std::string::npos)
        << errors;
}

// The Chromium id in the host's manifests is the one the browser derives from the extension's
// public key: the first 32 hex digits of its SHA-256, written with the letters a to p.
TEST(ExtensionIdentity, TheChromiumIdComesFromTheManifestKey)
{
    const std::string manifestPath = std::string(KESTROVA_WEBEXTENSION_DIR) + "/manifest.json";
    // Skipped rather than failed when the web extension's manifest is absent.
    if (!std::filesystem::exists(manifestPath))
        GTEST_SKIP() << "no " << manifestPath << " yet";
    const json manifest = json::parse(readFile(manifestPath));
    ASSERT_TRUE(manifest.contains("key") && manifest["key"].is_string());
    std::string digest;
    CryptoPP::SHA256 hash;
    // Base64-decodes the key and hashes it, leaving the 32-byte SHA-256 in digest; the source owns
    // and deletes the chained filters.
    CryptoPP::StringSource(manifest["key"].get<std::string>(), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::HashFilter(hash, new CryptoPP::StringSink(digest))));
    std::string id;
    // Only the first 16 bytes are used, two characters each; a byte 0x3C gives 'd' for its high
    // nibble 3 and 'm' for its low nibble 12.
    for (std::size_t i = 0; i < 16; ++i) {
        const auto byte = static_cast<unsigned char>(digest[i]);
        id += static_cast<char>('a' + (byte >> 4));
        id += static_cast<char>('a' + (byte & 0x0F));
    }
    EXPECT_EQ("chrome-extension://" + id + "/", Origin);
}
