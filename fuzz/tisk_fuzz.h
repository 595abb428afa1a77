#pragma once
// What the presentation layer's reader targets share: the engine's file
// system started once with one worker, and each input written into a scratch
// folder as the file the readers open by path, so that they run exactly as
// the game runs them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "file/file_mgr.h"

namespace tiskfuzz {

// The scratch folder: a folder of the current one, since the readers open
// their paths below the current folder; removed when the program ends. Where
// there is a memory file system (/dev/shm), the folder is a link to a folder
// there: a file rewritten on a disk's file system for every input is written
// back to the disk when it is closed, which costs more than the input's run.
class ScratchFolder {
public:
    ScratchFolder() : mName(".zant-tisk-fuzz-" + std::to_string(std::random_device{}())) {
        std::error_code error;
        const std::filesystem::path memory = std::filesystem::path("/dev/shm") / mName;
        if (std::filesystem::is_directory("/dev/shm", error) && std::filesystem::create_directory(memory, error)) {
            std::filesystem::create_directory_symlink(memory, mName, error);
            if (!error) {
                mTarget = memory;
                return;
            }
            std::filesystem::remove(memory, error);
        }
        std::filesystem::create_directories(mName, error);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(mName, error);
        if (!mTarget.empty()) std::filesystem::remove_all(mTarget, error);
    }
    // The path of a file in it, as the readers take it.
    std::string file(const char* name) const { return mName + "/" + name; }

private:
    std::string mName;
    std::filesystem::path mTarget;  // the folder in memory the link leads to
};

inline const ScratchFolder& Scratch() {
    static const ScratchFolder folder;
    return folder;
}

inline void StartFileSystem() {
    static const bool started = [] {
        const FileInitParams params = {64, 1, 1, 1, nullptr};
        InitFile(&params);
        return true;
    }();
    (void)started;
}

// Writes the bytes as the file `name` in the scratch folder and returns the
// path the readers open it by.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = Scratch().file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// Candidate entry names: the runs of printable bytes between NULs, which
// include every name the input stores, and a few fixed ones.
inline std::vector<std::string> CandidateNames(const uint8_t* data, size_t size, size_t limit) {
    std::vector<std::string> names = {"", "a", "font.ffm", "DATA.BIN"};
    std::string current;
    for (size_t i = 0; i < size && names.size() < limit; ++i) {
        if (data[i] == 0 || current.size() == 64) {
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty() && names.size() < limit) names.push_back(current);
    return names;
}

}  // namespace tiskfuzz
