// The members of a tar archive (POSIX ustar and the GNU forms SigMF tools write): names,
// where their bytes start and how many there are. Only what a .sigmf archive needs: no
// extraction, links or long-name records beyond skipping them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Archive;

struct TarMember {
    std::string name;    // with its folder, as stored
    uint64_t offset = 0; // of the first byte in the archive
    uint64_t size = 0;   // bytes
};

// The regular files of the archive, read from its current position to the end marker or to
// the first header that is not one; a member that runs past the end of the file is left
// out. Reads only headers.
std::vector<TarMember> ListTar(Archive& archive);
