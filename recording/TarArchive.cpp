#include "recording/TarArchive.h"

#include "platform/Archive.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint64_t BLOCK = 512;
// Enough for any .sigmf archive; a header of random bytes rarely passes the checksum, but
// the walk must end whatever the bytes say.
constexpr size_t MAX_MEMBERS = 4096;

// An octal field, or the base-256 form GNU tar writes for sizes past 8 GiB.
bool ParseNumber(const uint8_t* field, size_t length, uint64_t& value)
{
    value = 0;
    if (field[0] & 0x80) {
        for (size_t i = 1; i < length; ++i) {
            if (value >> 56)
                return false;
            value = (value << 8) | field[i];
        }
        return field[0] == 0x80;
    }
    size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i, digits = true) {
        if (value >> 60)
            return false;
        value = value * 8 + (field[i] - '0');
    }
    return digits;
}

// The header's checksum: its bytes summed with the checksum field as spaces.
bool ChecksumMatches(const std::array<uint8_t, BLOCK>& header)
{
    uint64_t stored = 0;
    if (!ParseNumber(header.data() + 148, 8, stored))
        return false;
    uint64_t sum = 0;
    for (size_t i = 0; i < BLOCK; ++i)
        sum += i >= 148 && i < 156 ? ' ' : header[i];
    return sum == stored;
}

std::string Text(const uint8_t* field, size_t length)
{
    const uint8_t* end = std::find(field, field + length, uint8_t{0});
    return std::string(field, end);
}

} // namespace

std::vector<TarMember> ListTar(Archive& archive)
{
    std::vector<TarMember> members;
    std::array<uint8_t, BLOCK> header;
    while (members.size() < MAX_MEMBERS && archive.Position() + BLOCK <= archive.Length()) {
        if (!archive.Read(header.data(), BLOCK) || !ChecksumMatches(header))
            break;
        uint64_t size = 0;
        if (!ParseNumber(header.data() + 124, 12, size))
            break;
        const uint64_t offset = archive.Position();
        if (size > archive.Length() - offset)
            break;
        const char type = static_cast<char>(header[156]);
        if (type == '0' || type == 0) {
            std::string name = Text(header.data(), 100);
            const std::string prefix = Text(header.data() + 345, 155);
            if (Text(header.data() + 257, 5) == "ustar" && !prefix.empty())
                name = prefix + "/" + name;
            members.push_back({name, offset, size});
        }
        const uint64_t padded = (size + BLOCK - 1) / BLOCK * BLOCK;
        if (padded > archive.Length() - offset || !archive.Skip(padded))
            break;
    }
    return members;
}
