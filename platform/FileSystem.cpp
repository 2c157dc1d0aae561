/*
 * Wraps std::filesystem calls that take an error code, so that listing, testing and creating
 * folders report failure through their results rather than by throwing.
 */
#include "platform/FileSystem.h"

namespace FileSystem {

std::vector<std::string> FindFiles(const std::filesystem::path& folder, std::string_view extension)
{
    std::vector<std::string> names;
    const std::string suffix = "." + std::string(extension);
    std::error_code ec;
    // A missing or unreadable folder sets ec here and gives an empty list.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return names;
    // increment(ec) rather than ++ keeps a read error during the listing from throwing; the loop
    // stops and returns the names found so far.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        // With extension "csv", "a.csv" matches, while "csv" alone (shorter than ".csv") and
        // "a.CSV" do not.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(std::move(name));
    }
    return names;
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::create_directory(path, ec);
    // The folder test after the call makes an existing folder count as success, and anything at
    // the path that is not a folder give false.
    return !ec && IsFolder(path);
}

} // namespace FileSystem
