/*
 * Tests the byte archive: little-endian reads from memory with a sticky failure flag past the end,
 * file loads that report name, path and length, and stores that reach the target only on Commit. A
 * temporary folder holds the files each test writes.
 */
#include "platform/Archive.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Archive, ReadsLittleEndianAndReportsReadsPastTheEnd)
{
    // Bytes 34 12 read as 0x1234 and the next four as 0x12345678, which leaves one byte for the
    // second U16.
    auto archive = Archive::FromMemory("x/rec.wav", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB});
    EXPECT_EQ(archive->FileName(), "rec.wav");
    EXPECT_EQ(archive->Length(), 7u);
    EXPECT_EQ(archive->ReadU16(), 0x1234);
    EXPECT_EQ(archive->ReadU32(), 0x12345678u);
    EXPECT_FALSE(archive->Failed());
    // Only 0xAB is left after six bytes, so the high byte is missing.
    EXPECT_EQ(archive->ReadU16(), 0x00AB) << "the missing byte reads as zero";
    EXPECT_TRUE(archive->Failed());
    EXPECT_EQ(archive->ReadU8(), 0) << "the failure is sticky";
}

TEST(Archive, FileLoadKnowsNamePathAndLength)
{
    TempFolder folder;
    const auto path = folder.Write("a.wav", std::string("abcdef"));
    std::string error;
    auto archive = Archive::OpenForLoad(path, &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->FileName(), "a.wav");
    EXPECT_EQ(archive->FilePath(), path.string());
    EXPECT_EQ(archive->Length(), 6u);
    // Skip(4) lands on the fifth byte, 'e'. After reading it one byte remains, so Skip(2) fails
    // and sets the failure flag.
    EXPECT_TRUE(archive->Skip(4));
    EXPECT_EQ(archive->ReadU8(), 'e');
    EXPECT_FALSE(archive->Skip(2));
    EXPECT_TRUE(archive->Failed());
    EXPECT_FALSE(Archive::OpenForLoad(folder / "missing.wav", &error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos);
}

TEST(Archive, StoreReplacesTheTargetOnlyOnCommit)
{
    TempFolder folder;
    const auto path = folder.Write("out.wav", std::string("old"));
    {
        std::string error;
        auto archive = Archive::OpenForStore(path, &error);
        ASSERT_TRUE(archive) << error;
        archive->WriteU32(0x64636261);
        // Dropped without Commit: the old file stays and no temporary file is left.
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    std::string error;
    auto archive = Archive::OpenForStore(path, &error);
    ASSERT_TRUE(archive);
    // Written little-endian, 0x64636261 gives the bytes of "abcd" and 0x6665 those of "ef".
    archive->WriteU32(0x64636261);
    archive->WriteU16(0x6665);
    ASSERT_TRUE(archive->Commit(&error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "abcdef");
}

TEST(Archive, StoreIntoAnUnwritableFolderIsRefused)
{
    TempFolder folder;
    std::string error;
    // The parent folder does not exist, so opening fails at once and the error text is filled in.
    EXPECT_FALSE(Archive::OpenForStore(folder / "no-such-folder" / "out.wav", &error));
    EXPECT_FALSE(error.empty());
}
