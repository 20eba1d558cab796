#pragma once
// The preview's folder (the program's Temp folder), which each preview starts empty.
//
// The preview shows its first page while the rest of its pages are still written, so no page
// of an earlier preview may still be there to be reached from the new one, and a preview
// stopped half way must not leave a set that looks whole. Emptying is one rename: the folder
// is moved aside, under a hidden name beside it (".<name>-<16 hex digits>.discarded"), and
// made again. What was moved aside (tens of thousands of pages after a large preview) is
// removed on a thread of this object's own, below the window's priority (kBehindWindow), so
// that removing it, which nothing paces, never holds up the window or the preview the user
// looks at; the preview's writing waits for it, so earlier sets do not pile up on a busy
// machine. Folders moved aside by a program that ended before removing them go the same
// way (RemoveDiscarded, at the program's start).
// The object's end stops the removal between two files: what is left goes at the next start.

#include <chrono>
#include <memory>
#include <string>

namespace designer {

// The nice value of the threads that work behind the window, unpaced: the removal of earlier
// previews and the links of a cancelled preview's missing pages.
inline constexpr int kBehindWindow = 10;

class TPreviewFolder {
public:
    // `folder`: the preview's folder, without a trailing "/"; "" leaves every call a no-op.
    explicit TPreviewFolder(std::string folder = "");
    ~TPreviewFolder();
    TPreviewFolder(TPreviewFolder&&) noexcept;
    TPreviewFolder& operator=(TPreviewFolder&&) noexcept;

    const std::string& Folder() const noexcept { return folder_; }
    // Moves the folder (when it exists) aside and makes it again, empty; what was moved aside
    // is removed behind. EFCreateError when either cannot be done.
    void Empty();
    // Has every folder moved aside beside the folder removed behind, those of earlier runs
    // included. A file that cannot be removed is logged and left.
    void RemoveDiscarded();
    // Waits up to `timeout` for the removals asked for so far; true when they are done.
    bool WaitRemoved(std::chrono::milliseconds timeout);

private:
    struct TRemover;
    std::string folder_;
    std::string parent_;  // ending in "/"
    std::string prefix_;  // ".<name>-"
    std::unique_ptr<TRemover> remover_;
};

}  // namespace designer
