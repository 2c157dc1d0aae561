// A binary archive over one open file (or, for fuzzing and tests, over bytes in memory):
// what the document's Serialize reads from and writes to. Integers are little-endian.
//
// A read past the end is the archive's failure, not the caller's problem: the read
// returns zeros, Failed() becomes true and stays true, and the caller decides what a
// failed load means. A store writes into a temporary file beside the target and only
// Commit() replaces the target, so an interrupted or refused save never harms an
// existing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Archive {
public:
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens a file for loading; null with a reason in *error when it cannot be opened.
    static std::unique_ptr<Archive> OpenForLoad(const std::filesystem::path& path, std::string* error);
    // Loads from bytes held in memory, as if they were the file at `path`.
    static std::unique_ptr<Archive> FromMemory(const std::filesystem::path& path, std::vector<uint8_t> bytes);
    // Opens a store whose bytes replace `path` on Commit(); null with a reason when the
    // temporary file cannot be created (for example an unwritable folder).
    static std::unique_ptr<Archive> OpenForStore(const std::filesystem::path& path, std::string* error);

    bool IsLoading() const { return m_loading; }
    // The file's name without its folder, and its full path.
    const std::string& FileName() const { return m_fileName; }
    const std::string& FilePath() const { return m_filePath; }
    // Length of the file being loaded, in bytes.
    uint64_t Length() const { return m_length; }
    uint64_t Position() const { return m_position; }
    bool Failed() const { return m_failed; }

    // Reads exactly `bytes` bytes; on a short read fills the rest with zeros, marks the
    // archive failed and returns false.
    bool Read(void* destination, size_t bytes);
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    bool Skip(uint64_t bytes);

    void Write(const void* source, size_t bytes);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    // Flushes the store and moves it over the target. False, with a reason, when any
    // write failed or the move did not happen; the target is then untouched.
    bool Commit(std::string* error);

private:
    Archive() = default;

    bool m_loading = true;
    bool m_failed = false;
    bool m_committed = false;
    std::string m_fileName;
    std::string m_filePath;
    std::filesystem::path m_tempPath;
    uint64_t m_length = 0;
    uint64_t m_position = 0;
    std::FILE* m_file = nullptr;
    std::vector<uint8_t> m_memory;
    std::unique_ptr<char[]> m_buffer;
};
