// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Writes a whole file (text or bytes) below the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path m_path;
};

std::string ReadWholeFile(const std::filesystem::path& path);

// Folder of the real .wav files from other projects; empty when it is absent.
std::filesystem::path SharedWavFolder();
