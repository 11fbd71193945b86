#include "repository/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using kestrova::readWholeFile;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

TEST(ReadWholeFile, ReadsEveryByteWhateverTheSize)
{
    TempDir dir;
    // Sizes around the block the file is read in, and one large enough for huge pages, with zero
    // bytes and every other byte value.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536),
                                   std::size_t(65537), std::size_t(3 * 65536 + 5), std::size_t(1 << 20),
                                   std::size_t((9 << 20) + 3)}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
        const std::string path = dir.file("file-" + std::to_string(size));
        writeFile(path, bytes);
        const auto read = readWholeFile(path);
        ASSERT_TRUE(read.has_value()) << size;
        EXPECT_EQ(read->size(), size);
        EXPECT_TRUE(*read == bytes) << size;
    }
}

TEST(ReadWholeFile, FileThatReportsNoSizeComesWhole)
{
    // The kernel's status files report a size of 0 and still have lines to read.
    const auto status = readWholeFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->starts_with("Name:")) << *status;
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

TEST(ReadWholeFile, MissingFileOrFolderIsNothing)
{
    TempDir dir;
    EXPECT_FALSE(readWholeFile(dir.file("missing")).has_value());
    EXPECT_FALSE(readWholeFile(dir.path()).has_value());
    EXPECT_FALSE(readWholeFile("").has_value());
}
