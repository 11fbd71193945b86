/*
 * Makes one temporary folder per process with mkdtemp, builds paths inside it, writes whole files
 * there, and removes the folder and its contents when the single static instance is destroyed at
 * exit. failed prints the broken property to stderr and aborts, which the fuzzer reports as a
 * crash.
 */
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrova::fuzz {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the writable buffer in place, so pattern holds the real
    // folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        failed("cannot make a scratch folder");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps a failed removal at exit from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

const ScratchFolder& ScratchFolder::instance()
{
    static const ScratchFolder folder;
    return folder;
}

std::string ScratchFolder::path(std::string_view name) const
{
    return folder_ + "/" + std::string(name);
}

std::string ScratchFolder::write(std::string_view name, std::string_view bytes) const
{
    const std::string file = path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // flush reports whether the bytes reached the file, so no path is returned for a half-written
    // file.
    if (!out.flush())
        failed("cannot write a scratch file");
    return file;
}

void failed(const char* what)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace kestrova::fuzz
