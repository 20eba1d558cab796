#pragma once
// Every file under a folder (its subfolders' too) with its bytes, by path: what tests compare
// before and after a run that must leave a folder as it was, or write the same set twice.

#include <filesystem>
#include <map>
#include <string>

#include "platform/rtl/Files.h"

namespace gwtest {

inline std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder))
        if (f.is_regular_file()) files[f.path().string()] = rtl::ReadFileToString(f.path().string());
    return files;
}

}  // namespace gwtest
