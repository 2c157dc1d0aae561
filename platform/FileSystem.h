// The few file-system services the calibration curves need: listing the files of a
// folder by extension and creating a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace FileSystem {

// Names (without folder) of the regular files in `folder` whose name ends with "." +
// `extension` (case-sensitive), in the order the file system lists them. Empty when the
// folder does not exist or cannot be read.
std::vector<std::string> FindFiles(const std::filesystem::path& folder, std::string_view extension);

bool IsFolder(const std::filesystem::path& path);

// Creates one folder; false when it could not be created (an existing folder counts as
// success).
bool CreateFolder(const std::filesystem::path& path);

} // namespace FileSystem
