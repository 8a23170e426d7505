// Test support shared by the dialog tests: files laid out for a dialog to
// find, and paths as the scripted answers of file dialogs give them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/VString.h"

namespace apptest {

// Writes the text as the whole file, making its folders first.
inline void Write(const std::filesystem::path& inPath, const std::string& inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

inline ovak::VString Text(const std::filesystem::path& inPath) { return ovak::VString(inPath.c_str()); }

}   // namespace apptest
