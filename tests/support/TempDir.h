#pragma once

#include <string>

namespace kestrova::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes bytes to a file (test fixtures); fails the test when it cannot.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Runs a shell command, feeding `input` on its standard input; returns its standard output and
// sets `exitCode` to its exit status.
std::string runCommand(const std::string& command, const std::string& input, int& exitCode);

}  // namespace kestrova::test
