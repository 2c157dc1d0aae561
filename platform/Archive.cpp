/*
 * Implements Archive over a stdio stream with a 1 MiB buffer, or over a byte vector when no stream
 * is open. It tracks the position and length itself, so Skip can check the end without asking the
 * stream. Any short read, failed seek or failed write sets m_failed, and later reads then return
 * zeros. A store writes to a hidden temporary file that mkstemp creates beside the target. Commit
 * flushes, syncs, closes and renames that file, and the destructor removes it if Commit never
 * succeeded.
 */
#include "platform/Archive.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

constexpr size_t STREAM_BUFFER_BYTES = 1 << 20;

std::string Reason(const std::string& what, const std::filesystem::path& path)
{
    // errno is read here, so this must be called straight after the call that failed.
    return what + " " + path.string() + ": " + std::strerror(errno);
}

std::string AbsoluteString(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If the absolute path cannot be made, the path as given is used.
    return (ec ? path : absolute).lexically_normal().string();
}

} // namespace

Archive::~Archive()
{
    if (m_file)
        std::fclose(m_file);
    // Only a store that was never committed still owns its temporary file.
    if (!m_loading && !m_committed && !m_tempPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_tempPath, ec);
    }
}

std::unique_ptr<Archive> Archive::OpenForLoad(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // errno is set by hand so that Reason reports the directory.
        errno = EISDIR;
        if (error)
            *error = Reason("cannot open", path);
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error)
            *error = Reason("cannot open", path);
        return nullptr;
    }
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_file = file;
    // The buffer is a member, so it outlives the stream: the destructor closes the stream before
    // the members are destroyed.
    archive->m_buffer = std::make_unique_for_overwrite<char[]>(STREAM_BUFFER_BYTES); // stdio fills it
    std::setvbuf(file, archive->m_buffer.get(), _IOFBF, STREAM_BUFFER_BYTES);
    archive->m_fileName = path.filename().string();
    archive->m_filePath = AbsoluteString(path);
    // If the seek or tell fails, the length stays 0; a tell of -1 also gives 0.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        archive->m_length = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    std::fseek(file, 0, SEEK_SET);
    return archive;
}

std::unique_ptr<Archive> Archive::FromMemory(const std::filesystem::path& path, std::vector<uint8_t> bytes)
{
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_fileName = path.filename().string();
    archive->m_filePath = AbsoluteString(path);
    archive->m_length = bytes.size();
    archive->m_memory = std::move(bytes);
    return archive;
}

std::unique_ptr<Archive> Archive::OpenForStore(const std::filesystem::path& path, std::string* error)
{
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    // The temporary name is "." + filename + ".saving-XXXXXX". mkstemp replaces the six X's and
    // creates the file exclusively. It sits in the target's folder, so the later rename stays
    // within one filesystem.
    std::string hiddenName(1, '.');
    hiddenName += path.filename().string();
    hiddenName += ".saving-XXXXXX";
    std::string pattern = (folder / hiddenName).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = Reason("cannot write in the folder of", path);
        return nullptr;
    }
    // fdopen takes the descriptor only when it succeeds; on failure the descriptor is closed by
    // hand.
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        std::filesystem::remove(pattern);
        if (error)
            *error = Reason("cannot write", path);
        return nullptr;
    }
    std::unique_ptr<Archive> archive(new Archive());
    archive->m_loading = false;
    archive->m_file = file;
    archive->m_buffer = std::make_unique_for_overwrite<char[]>(STREAM_BUFFER_BYTES); // stdio fills it
    std::setvbuf(file, archive->m_buffer.get(), _IOFBF, STREAM_BUFFER_BYTES);
    archive->m_tempPath = pattern;
    archive->m_fileName = path.filename().string();
    archive->m_filePath = AbsoluteString(path);
    return archive;
}

bool Archive::Read(void* destination, size_t bytes)
{
    size_t got = 0;
    if (!m_failed) {
        if (m_file) {
            got = std::fread(destination, 1, bytes, m_file);
        } else {
            // Memory reads are clamped to what is left. For example, with 10 bytes at position 8,
            // a read of 4 copies 2, zero-fills 2 and fails.
            const uint64_t left = m_position < m_memory.size() ? m_memory.size() - m_position : 0;
            got = static_cast<size_t>(std::min<uint64_t>(left, bytes));
            if (got)
                std::memcpy(destination, m_memory.data() + m_position, got);
        }
    }
    // The position advances only by the bytes actually read.
    m_position += got;
    if (got < bytes) {
        std::memset(static_cast<char*>(destination) + got, 0, bytes - got);
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t Archive::ReadU8()
{
    uint8_t byte = 0;
    Read(&byte, 1);
    return byte;
}

uint16_t Archive::ReadU16()
{
    uint8_t b[2];
    Read(b, sizeof b);
    // The first byte is the low byte: bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Archive::ReadU32()
{
    uint8_t b[4];
    Read(b, sizeof b);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

bool Archive::Skip(uint64_t bytes)
{
    if (m_failed)
        return false;
    // Skipping exactly to the end is allowed, and going past it fails at the end. For example,
    // with length 100 and position 90, a skip of 10 succeeds and a skip of 11 fails.
    if (m_position + bytes > m_length) {
        m_position = m_length;
        if (m_file)
            std::fseek(m_file, 0, SEEK_END);
        m_failed = true;
        return false;
    }
    m_position += bytes;
    if (m_file && std::fseek(m_file, static_cast<long>(m_position), SEEK_SET) != 0) {
        m_failed = true;
        return false;
    }
    return true;
}

void Archive::Write(const void* source, size_t bytes)
{
    // Writes on a load archive, or after a failure, are ignored.
    if (m_failed || m_loading || !m_file)
        return;
    if (std::fwrite(source, 1, bytes, m_file) != bytes)
        m_failed = true;
    // The position counts the bytes requested, even when fwrite wrote fewer.
    m_position += bytes;
}

void Archive::WriteU16(uint16_t value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(b, sizeof b);
}

void Archive::WriteU32(uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 24)};
    Write(b, sizeof b);
}

bool Archive::Commit(std::string* error)
{
    if (m_loading || !m_file) {
        if (error)
            *error = "nothing to commit";
        return false;
    }
    bool ok = !m_failed;
    // fsync puts the data on disk before the rename can replace the target.
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
        ok = false;
    if (std::fclose(m_file) != 0)
        ok = false;
    // The stream is closed in every case. If this commit fails, m_committed stays false and the
    // destructor removes the temporary file.
    m_file = nullptr;
    if (!ok) {
        if (error)
            *error = Reason("cannot write", m_filePath);
        return false;
    }
    // Keep the permissions of the file being replaced.
    std::error_code ec;
    // mkstemp creates the file readable only by its owner. The permissions therefore come from the
    // file being replaced, or are owner read-write plus group and others read for a new file.
    const auto status = std::filesystem::status(m_filePath, ec);
    if (!ec && std::filesystem::exists(status))
        std::filesystem::permissions(m_tempPath, status.permissions(), ec);
    else
        std::filesystem::permissions(m_tempPath,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     ec);
    // rename replaces the target in one step; on failure the target keeps its old contents.
    if (std::rename(m_tempPath.c_str(), m_filePath.c_str()) != 0) {
        if (error)
            *error = Reason("cannot replace", m_filePath);
        return false;
    }
    m_committed = true;
    return true;
}
