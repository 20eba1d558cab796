#include "designer/PreviewFolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSetJournal.h"
#include "platform/rtl/Log.h"

namespace designer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDiscardedSuffix = ".discarded";

// The folders named `prefix`*".discarded" in `parent`.
std::vector<fs::path> DiscardedFolders(const std::string& parent, const std::string& prefix)
{
    std::error_code ec;
    std::vector<fs::path> discarded;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.starts_with(prefix) && name.ends_with(kDiscardedSuffix) && it->is_directory(kind) && !it->is_symlink(kind))
            discarded.push_back(it->path());
    }
    return discarded;
}

// Removes the folders named `prefix`*".discarded" in `parent` until `stop` is set; a file
// that cannot be removed is logged and left, its folder with it.
void RemoveDiscardedFolders(const std::string& parent, const std::string& prefix, const std::atomic<bool>& stop)
{
    std::error_code ec;
    for (const fs::path& folder : DiscardedFolders(parent, prefix)) {
        std::error_code failed;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (stop) return;
            // A file of its own, or a folder the pages had (a style's images): small.
            fs::remove_all(it->path(), failed);
            if (failed) {
                rtl::LogLine("The earlier preview's file is left", it->path().string() + ": " + failed.message());
                break;
            }
        }
        if (failed || ec) {
            // Tried again at the next preview or start; nothing depends on it meanwhile.
            if (ec) rtl::LogLine("The earlier preview's folder is left", folder.string() + ": " + ec.message());
            continue;
        }
        fs::remove(folder, ec);
        if (ec) rtl::LogLine("The earlier preview's folder is left", folder.string() + ": " + ec.message());
    }
}

}  // namespace

// One thread, started at the first removal asked for; each request removes every discarded
// folder there is then, so requests made while one runs are served by one more pass.
struct TPreviewFolder::TRemover {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};
    long long asked = 0;
    long long done = 0;
    std::thread thread;

    ~TRemover()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Ask(const std::string& parent, const std::string& prefix)
    {
        {
            const std::lock_guard lock(mutex);
            ++asked;
        }
        changed.notify_all();
        if (!thread.joinable()) thread = std::thread([this, parent, prefix] { Run(parent, prefix); });
    }

    void Run(const std::string& parent, const std::string& prefix)
    {
        // Behind the window: the processor goes to it first.
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBehindWindow) != 0)
            rtl::LogLine("The earlier previews are removed at normal priority", std::strerror(errno));
        std::unique_lock lock(mutex);
        while (!stop) {
            changed.wait(lock, [this] { return stop || asked > done; });
            if (stop) break;
            const long long serving = asked;
            lock.unlock();
            try {
                RemoveDiscardedFolders(parent, prefix, stop);
            } catch (...) {
                rtl::LogCurrentException("Removing the earlier previews");
            }
            lock.lock();
            if (!stop) done = serving;
            changed.notify_all();
        }
    }
};

TPreviewFolder::TPreviewFolder(std::string folder) : folder_(std::move(folder))
{
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    if (folder_.empty()) return;
    const fs::path path(folder_);
    parent_ = path.parent_path().string() + "/";
    prefix_ = "." + path.filename().string() + "-";
}

TPreviewFolder::~TPreviewFolder() = default;
TPreviewFolder::TPreviewFolder(TPreviewFolder&&) noexcept = default;
TPreviewFolder& TPreviewFolder::operator=(TPreviewFolder&&) noexcept = default;

void TPreviewFolder::Empty()
{
    if (folder_.empty()) return;
    std::error_code ec;
    bool movedAside = false;
    // An empty folder (a stopped preview's, emptied already) stays: nothing to remove behind.
    if (fs::is_directory(fs::symlink_status(folder_, ec)) && fs::is_empty(folder_, ec) && !ec) return;
    if (fs::exists(fs::symlink_status(folder_, ec))) {
        fs::rename(folder_, parent_ + prefix_ + rtl::fileset::RandomHex() + kDiscardedSuffix, ec);
        if (ec) throw rtl::EFCreateError("Cannot create folder \"" + folder_ + "\". " + ec.message());
        movedAside = true;
    }
    fs::create_directory(folder_, ec);
    if (ec) throw rtl::EFCreateError("Cannot create folder \"" + folder_ + "\". " + ec.message());
    if (movedAside) RemoveDiscarded();
}

void TPreviewFolder::RemoveDiscarded()
{
    if (folder_.empty()) return;
    if (!remover_) remover_ = std::make_unique<TRemover>();
    remover_->Ask(parent_, prefix_);
}

bool TPreviewFolder::WaitRemoved(std::chrono::milliseconds timeout)
{
    if (!remover_) return true;
    std::unique_lock lock(remover_->mutex);
    return remover_->changed.wait_for(lock, timeout, [this] { return remover_->done >= remover_->asked; });
}

}  // namespace designer
