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
// The journal. The set's first file names the set's folder; every target lies in it or in its
// folder images (a file elsewhere raises EFCreateError), the only folders recovery enters. The
// list of moves is kept on disk, not in memory, in a hidden journal ".gw-<16 hex digits>.journal"
// in that folder (FileSetJournal.h): each file's record is appended before its temporary file
// is made, and a set that would grow its journal past the size recovery reads is refused.
// Commit closes every file (a write error raises before anything is moved), checks that no
// target is a folder, marks the journal committed and syncs it, moves the files, and removes
// the journal. A kill leaves the earlier set and an uncommitted journal, or a committed journal
// and part of the moves done: RecoverFileSets then removes the first set's temporaries, or
// finishes the moves of the second (rolls forward), so that the folder holds one set whole. A
// move that still fails in Commit (which renaming a file beside its temporary does not do on a
// local file system) raises with the files moved before it in place and removes the rest.
//
// A page replacing a plain file takes that file's permissions, less set-user-ID, set-group-ID
// and sticky; one replacing a symbolic link, or taking an empty place, gets those the umask
// gives: a link's target is never looked at.
//
// While a set writes into a folder it holds a shared lock (flock) on it; RecoverFileSets
// leaves a folder alone while anyone holds that lock, so it never takes the temporaries of a
// set being written, in this process or another. A set recovers its folder before it writes
// into it, so a later save into a folder finishes what an earlier one left there. Sets commit
// into one folder one at a time (a hidden ".gw-commit.lock" there, held while the files move
// and removed after): two saves into one folder at once leave the folder wholly the one that
// commits last, never a mix. A lock's name that holds anything else (a link, a pipe, a folder,
// another user's file) is removed by the folder's next recovery; a commit that meets it first
// refuses, its message saying what to remove and where.
//
//   rtl::TFileSetTransaction set;
//   rtl::TTextFileWriter& page = set.Create(folder + "Sales01.html");
//   page.WriteLine("<HTML>");
//   page.Close();
//   ...
//   set.Commit();

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "platform/rtl/FileSetJournal.h"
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
    // While another set moves its files into the folder it waits (the calling thread's windows
    // painted: TBusyWait), for 20 s at most: then
    // EInOutError "Cannot save file "<folder>". Another save is putting its files into this
    // folder.", with nothing moved.
    void Commit();
    // Commit when no other set moves its files into the folder now; else false, with nothing
    // moved (every file closed), to be tried again.
    bool TryCommit();

private:
    struct TFolder {
        std::string given;      // as the targets name it, ending in "/" (or "")
        bool inImages = false;  // the set's folder images, not the set's folder
        int fd = -1;            // open while the set lasts, holding the shared lock
    };
    const TFolder& FolderOf(const std::string& given, const std::string& target);
    void BeginJournal(const TFolder& folder, const std::string& target);
    void Append(std::string_view record, const std::string& target);
    // Each file of the set as the journal lists it.
    void ForEachFile(const std::function<void(const fileset::TFileRecord& file)>& f) const;
    // Where `name` in the set's folder (or its images) is reached: by the folder's descriptor
    // while the set holds it open, else by the path through the set's folder.
    struct TPlace {
        int at;
        std::string path;
    };
    TPlace PlaceOf(bool inImages, std::string_view name) const;
    bool CommitWith(bool wait);
    void RollBack() noexcept;
    void ReleaseFolders() noexcept;

    std::vector<std::unique_ptr<TTextFileWriter>> writers_;  // those not known to be closed
    std::vector<TFolder> folders_;  // the folders the set writes into; the set's folder first
    std::string root_;              // the set's folder, resolved, ending in "/"
    std::string journalName_;       // in root_
    int journal_ = -1;
    off_t journalBytes_ = 0;
    std::vector<std::string> madeFolders_;
    bool done_ = false;
};

// Finishes what sets killed while writing into `folder` left there: a committed journal is
// rolled forward, an uncommitted one rolled back, and hidden temporary files that no journal
// names are removed (in `folder` and its folder images), and so is a commit lock left there,
// whatever its name holds (a link goes itself, never what it names; a folder only when empty).
// Skipped while a set writes into the folder. A journal may come from someone else: only a
// regular file no larger than a set's journal can be is read; a committed one is streamed
// once, with each folder opened and listed once, holding nothing per record, so that the time
// taken grows with the journals' size alone (64 committed journals at most are read through;
// the others wait for a later recovery, and so do the temporaries). It only ever moves a hidden
// ".gw-<hex>.tmp" file over a file of the same folder, never through a symbolic link; a record
// that names anything else is passed over, with a line saying so. A journal left alone (no
// plain file, too large, no set's, unreadable) is named in the log and does not keep the other
// temporaries; a committed journal that cannot be finished (its images folder has become a
// link, a move fails) is kept, with a line saying why, and so are the temporaries it names.
// Never raises; what fails is logged.
void RecoverFileSets(const std::string& folder);

// Whether `folder` holds a set's journal (or cannot be listed): its recovery reads the journals,
// which may take a while, so that a window's thread has it done on another first
// (TFolderRecovery). A folder without one is recovered quickly by the set itself.
bool FolderHoldsFileSetJournals(const std::string& folder);

// RecoverFileSets of `folder` on a thread of its own, for a caller whose thread must go on
// meanwhile (a window's, painted and answering). Once Done, and until it goes, it holds the
// folder as a set writing into it does: a set begun there meanwhile writes without recovering
// the folder again, and no other recovery comes between. Going before Done, it stops the
// recovery before its next journal (what is left waits for a later recovery) and waits for that.
class TFolderRecovery {
public:
    explicit TFolderRecovery(const std::string& folder);
    ~TFolderRecovery();
    TFolderRecovery(const TFolderRecovery&) = delete;
    TFolderRecovery& operator=(const TFolderRecovery&) = delete;
    bool Done() const noexcept { return done_; }

private:
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::jthread thread_;
};

// Called with the folder of every set's journal (resolved) before the set's first temporary
// file is made, so that the program can recover the folder at its next start. Set it once,
// before any set begins; none by default. An exception it raises is logged.
void SetFileSetJournalHook(std::function<void(const std::string& folder)> hook);

}  // namespace rtl
