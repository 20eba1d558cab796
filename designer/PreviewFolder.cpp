#include "designer/PreviewFolder.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Log.h"

namespace designer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDiscardedSuffix = ".discarded";

std::string RandomHex()
{
    static std::mt19937_64 random{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

}  // namespace

TPreviewFolder::TPreviewFolder(std::string folder) : folder_(std::move(folder))
{
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    if (folder_.empty()) return;
    const fs::path path(folder_);
    parent_ = path.parent_path().string() + "/";
    prefix_ = "." + path.filename().string() + "-";
}

void TPreviewFolder::Empty()
{
    if (folder_.empty()) return;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder_, ec))) {
        fs::rename(folder_, parent_ + prefix_ + RandomHex() + kDiscardedSuffix, ec);
        if (ec) throw rtl::EFCreateError("Cannot create folder \"" + folder_ + "\". " + ec.message());
    }
    fs::create_directory(folder_, ec);
    if (ec) throw rtl::EFCreateError("Cannot create folder \"" + folder_ + "\". " + ec.message());
}

bool TPreviewFolder::RemoveSome(std::chrono::steady_clock::time_point until)
{
    if (folder_.empty()) return true;
    std::error_code ec;
    std::vector<fs::path> discarded;
    for (fs::directory_iterator it(parent_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix_) && name.ends_with(kDiscardedSuffix) && it->is_directory(ec) && !it->is_symlink(ec))
            discarded.push_back(it->path());
    }
    for (const fs::path& folder : discarded) {
        int removed = 0;
        std::error_code failed;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // A file of its own, or a folder the pages had (a style's images): small.
            fs::remove_all(it->path(), failed);
            if (failed) {
                rtl::LogLine("The earlier preview's file is left", it->path().string() + ": " + failed.message());
                break;
            }
            if (++removed % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
        }
        if (failed || ec) {
            // Tried again at the next preview; nothing depends on it meanwhile.
            if (ec) rtl::LogLine("The earlier preview's folder is left", folder.string() + ": " + ec.message());
            continue;
        }
        fs::remove(folder, ec);
        if (ec) rtl::LogLine("The earlier preview's folder is left", folder.string() + ": " + ec.message());
        if (std::chrono::steady_clock::now() >= until) return false;
    }
    return true;
}

}  // namespace designer
