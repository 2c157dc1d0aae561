/*
 * Backs the test helpers: a uniquely named scratch folder removed recursively on destruction,
 * writing files into it, reading a file back whole, and finding the shared wav test data.
 */
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

TempFolder::TempFolder()
{
    std::random_device device;
    std::mt19937_64 random(device());
    // Random hex names are tried until create_directory makes a new folder; a name already taken
    // returns false and the loop tries again.
    for (;;) {
        std::ostringstream name;
        name << "quorvane-test-" << std::hex << random();
        m_path = std::filesystem::temp_directory_path() / name.str();
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempFolder::Write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = m_path / name;
    // Parents are created first, so a name may include subfolders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::filesystem::path TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    return Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path SharedWavFolder()
{
    const std::filesystem::path folder = std::filesystem::path(QUORVANE_TESTDATA_DIR) / "wav";
    std::error_code ec;
    // The error_code overload turns an unreadable path into an empty result instead of an
    // exception.
    return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path();
}
