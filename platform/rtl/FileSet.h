#pragma once
// A set of generated files that replaces the files of an earlier set as a whole (a page set:
// its pages, style sheet and pictures), even when the process is killed half way.
//
// Every file of the set is written into a new temporary file beside its target (a hidden
// ".gw-<16 hex digits>.tmp"), and only Commit, once every one is written, moves each over its
// target. Until then the earlier files stay as they were: a failure while the set is written
// (a full disk, a file-size limit, a folder that cannot be written) leaves all of them whole.
// Leaving the scope without Commit removes the temporary files and the folders the set made,
// when they are still empty.
//
// The journal. The set's first file names the set's folder; every target lies in it or below
// it (a file outside raises EFCreateError). The list of moves is kept on disk, not in memory,
// in a hidden journal ".gw-<16 hex digits>.journal" in that folder: each file's record is
// appended before its temporary file is made. Commit closes every file (a write error raises
// before anything is moved), checks that no target is a folder, marks the journal committed
// and syncs it, moves the files, and removes the journal. A kill leaves the earlier set and
// an uncommitted journal, or a committed journal and part of the moves done: RecoverFileSets
// then removes the first set's temporaries, or finishes the moves of the second (rolls
// forward), so that the folder holds one set whole. A move that still
// fails in Commit (which renaming a file beside its temporary does not do on a local file
// system) raises with the files moved before it in place and removes the rest.
//
// While a set writes into a folder it holds a shared lock (flock) on it; RecoverFileSets
// leaves a folder alone while anyone holds that lock, so it never takes the temporaries of a
// set being written, in this process or another. A set recovers each of its folders before it
// writes into it, so a later save into a folder finishes what an earlier one left there.
//
//   rtl::TFileSetTransaction set;
//   rtl::TTextFileWriter& page = set.Create(folder + "Sales01.html");
//   page.WriteLine("<HTML>");
//   page.Close();
//   ...
//   set.Commit();

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/TextWriter.h"

namespace rtl {

class TFileSetTransaction {
public:
    TFileSetTransaction() = default;
    // Without Commit: removes the temporary files, the journal and the empty folders the set
    // made.
    ~TFileSetTransaction();

    TFileSetTransaction(const TFileSetTransaction&) = delete;
    TFileSetTransaction& operator=(const TFileSetTransaction&) = delete;

    // A writer on a new temporary file that takes `target`'s place at Commit; its errors name
    // `target`. The writer belongs to the set: it lives until the set ends, or, once closed,
    // until the next Create (a set of many files holds only the writers still open). A second
    // file for the same target replaces the first. EFCreateError "Cannot create file
    // "<target>". <reason>" when the temporary file or the journal cannot be created, or when
    // `target` lies outside the folder of the set's first file.
    TTextFileWriter& Create(const std::string& target);
    // Makes the folder `path` when it does not exist (its parent must), so that files can be
    // created in it. EFCreateError "Cannot create folder "<path>". <reason>" when it cannot.
    void ForceFolder(const std::string& path);

    // Moves every file into place (see above). EInOutError "Cannot write file "<target>".
    // <reason>" or "Cannot save file "<target>". <reason>" with the system's error number.
    void Commit();

private:
    struct TFolder {
        std::string given;     // as the targets name it, ending in "/" (or "")
        std::string relative;  // below the set's folder, without "/" at either end ("" for it)
        int fd = -1;           // open while the set lasts, holding the shared lock
    };
    const TFolder& FolderOf(const std::string& given, const std::string& target);
    void BeginJournal(const TFolder& folder, const std::string& target);
    void Append(std::string_view record, const std::string& target);
    // Each file of the set as the journal lists it: its target's path below the set's folder
    // (as written in the journal) and its temporary file's name.
    void ForEachFile(const std::function<void(const std::string& target, const std::string& temp)>& f) const;
    void RollBack() noexcept;
    void ReleaseFolders() noexcept;

    std::vector<std::unique_ptr<TTextFileWriter>> writers_;  // those not known to be closed
    std::vector<TFolder> folders_;  // the folders the set writes into; the set's folder first
    std::string root_;              // the set's folder, resolved, ending in "/"
    std::string journalName_;       // in root_
    int journal_ = -1;
    std::vector<std::string> madeFolders_;
    bool done_ = false;
};

// Finishes what sets killed while writing into `folder` left there: a committed journal is
// rolled forward, an uncommitted one rolled back, and hidden temporary files that no journal
// names are removed (below `folder`: in it and in the folders its journals name). Skipped while
// a set writes into the folder. A journal may come from someone else: only a regular file of
// bounded size is read; it only ever moves a hidden ".gw-<hex>.tmp" file over a file of the
// same folder, in `folder` or below it, never through a symbolic link, and a record it cannot
// read is passed over. Never raises; what fails is logged.
void RecoverFileSets(const std::string& folder);

// Called with the folder of every set's journal (resolved) before the set's first temporary
// file is made, so that the program can recover the folder at its next start. Set it once,
// before any set begins; none by default. An exception it raises is logged.
void SetFileSetJournalHook(std::function<void(const std::string& folder)> hook);

}  // namespace rtl
