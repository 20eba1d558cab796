#pragma once
// The preview's folder (the program's Temp folder), which each preview starts empty.
//
// The preview shows its first page while the rest of its pages are still written, so no page
// of an earlier preview may still be there to be reached from the new one, and a preview
// stopped half way must not leave a set that looks whole. Emptying is one rename: the folder
// is moved aside, under a hidden name beside it (".<name>-<16 hex digits>.discarded"), and
// made again; what was moved aside is removed a few files at a time later (RemoveSome), as
// are folders moved aside by a program that ended before removing them.

#include <chrono>
#include <string>

namespace designer {

class TPreviewFolder {
public:
    // `folder`: the preview's folder, without a trailing "/"; "" leaves every call a no-op.
    explicit TPreviewFolder(std::string folder = "");

    const std::string& Folder() const noexcept { return folder_; }
    // Moves the folder (when it exists) aside and makes it again, empty. EFCreateError when
    // either cannot be done.
    void Empty();
    // Removes what was moved aside until `until` has passed; true when nothing is left. A file
    // that cannot be removed is logged and left.
    bool RemoveSome(std::chrono::steady_clock::time_point until);

private:
    std::string folder_;
    std::string parent_;  // ending in "/"
    std::string prefix_;  // ".<name>-"
};

}  // namespace designer
