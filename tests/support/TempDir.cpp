/*
 * Gives tests a private scratch folder, made by mkdtemp and deleted with its contents when the
 * object goes, plus whole-file binary writes and reads and a shell runner that feeds standard
 * input from a temporary file and collects standard output through popen.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace kestrova::test {

TempDir::TempDir()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer
    // ending in those six letters.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The owner's rights on the folder come back first so that remove_all can still empty it after
    // a test took them away; the error code keeps both calls from throwing inside a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out) << "cannot write " << path;
    out << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string runCommand(const std::string& command, const std::string& input, int& exitCode)
{
    const std::string inputFile = (std::filesystem::temp_directory_path() /
                                   ("kestrova-input-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand())))
                                      .string();
    {
        std::ofstream out(inputFile, std::ios::binary);
        out << input;
    }
    FILE* pipe = ::popen((command + " < '" + inputFile + "'").c_str(), "r");
    std::string output;
    if (pipe) {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        const int status = ::pclose(pipe);
        // A command ended by a signal reports -1, the same as a popen that could not start.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        exitCode = -1;
    }
    std::filesystem::remove(inputFile);
    return output;
}

}  // namespace kestrova::test
