#include "platform/rtl/FileSet.h"

#include "platform/rtl/BusyWait.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSetJournal.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

namespace rtl {

using namespace fileset;

namespace {

// Held by the set that moves its files into a folder (see Commit), removed once it is done.
constexpr std::string_view kCommitLockName = ".gw-commit.lock";
// How long Commit waits for another set's moves into the folder before it gives up.
constexpr std::chrono::seconds kCommitWait{20};

std::function<void(const std::string&)>& JournalHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

bool IsRegularFileAt(int folder, const std::string& name)
{
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The names in the folder `fd` that `keep` accepts; nullopt when it cannot be listed whole.
std::optional<std::vector<std::string>> NamesIn(int fd, const std::function<bool(std::string_view)>& keep)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (dir == nullptr) {
        if (own >= 0) ::close(own);
        return std::nullopt;
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
        if (keep(entry->d_name)) names.emplace_back(entry->d_name);
    const bool whole = errno == 0;
    ::closedir(dir);
    if (!whole) return std::nullopt;
    return names;
}

// The names in the folder `fd` that are none of a set's own hidden files (which no target is);
// nullopt when it cannot be listed.
std::optional<std::unordered_set<std::string>> NamesThere(int fd)
{
    std::optional<std::vector<std::string>> names = NamesIn(fd, [](std::string_view name) { return !name.starts_with(kPrefix); });
    if (!names) return std::nullopt;
    return std::unordered_set<std::string>(std::make_move_iterator(names->begin()), std::make_move_iterator(names->end()));
}

// A file of a set by its path below the set's folder, as messages name it.
std::string PathInSet(bool inImages, std::string_view name)
{
    return (inImages ? std::string(kImagesFolder) + "/" : std::string()) + std::string(name);
}

std::string HexOf(std::uint64_t id)
{
    char hex[kHexDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
    return std::string(hex, kHexDigits);
}

// One of the two folders recovery works in (the set's folder and its images), opened once and
// listed once: however many records name it, a record costs a look-up, not a system call.
struct TRecoveryFolder {
    int fd = -1;
    std::string entered;  // why it cannot be entered, when it is there and cannot
    std::unordered_set<std::uint64_t> temporaries;  // the digits of the set temporaries in it
    std::unordered_set<std::uint64_t> kept;         // those a journal kept still names
    std::unordered_set<std::uint64_t> stuck;        // those a record could not move
    bool moved = false;                             // since it was last synced

    void Open(int root, const std::string& shown)
    {
        fd = ::openat(root, std::string(kImagesFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT)
            entered = shown + std::string(kImagesFolder) + "/ cannot be entered: " +
                      (errno == ELOOP || errno == ENOTDIR ? std::string("it is no folder") : SysErrorMessage(errno));
    }
    void List()
    {
        if (fd < 0) return;
        for (const std::string& name : NamesIn(fd, IsTemporaryName).value_or(std::vector<std::string>{}))
            if (IsRegularFileAt(fd, name)) temporaries.insert(NameId(name));
    }
    void Sync()
    {
        if (moved) ::fsync(fd);
        moved = false;
    }
};

// The recovery of the folder `root`, which it holds locked alone.
class TRecovery {
public:
    TRecovery(int root, std::string shown) : shown_(std::move(shown))
    {
        folders_[0].fd = root;
        folders_[1].Open(root, shown_);
    }
    ~TRecovery()
    {
        if (folders_[1].fd >= 0) ::close(folders_[1].fd);
    }
    TRecovery(const TRecovery&) = delete;
    TRecovery& operator=(const TRecovery&) = delete;

    void Run()
    {
        // A set killed while it moved its files left its lock; nobody moves files now.
        if (IsRegularFileAt(Root(), std::string(kCommitLockName))) ::unlinkat(Root(), std::string(kCommitLockName).c_str(), 0);
        for (TRecoveryFolder& f : folders_) f.List();
        const std::vector<std::string> journals = NamesIn(Root(), IsJournalName).value_or(std::vector<std::string>{});
        for (std::size_t i = 0; i < journals.size() && i < kMaxJournals; ++i) Finish(journals[i]);
        if (journalRemoved_) ::fsync(Root());
        if (journals.size() > kMaxJournals) {
            // The journals not read may be sets' own: their temporaries stay for a later recovery.
            LogLine("file set", "recovering " + shown_ + ": " + std::to_string(journals.size() - kMaxJournals) +
                                    " journals are left for a later recovery");
            return;
        }
        Sweep(folders_[0]);
        // images may be a folder of its own of a set writing there now.
        if (folders_[1].fd >= 0 && ::flock(folders_[1].fd, LOCK_EX | LOCK_NB) == 0) Sweep(folders_[1]);
    }

private:
    int Root() const { return folders_[0].fd; }

    void LeaveAlone(const std::string& name, const std::string& why)
    {
        LogLine("file set", "the journal " + shown_ + name + " is left alone: " + why);
    }

    // Finishes the journal `name`: one not committed is removed (its temporaries go with the
    // sweep), a committed one is rolled forward and removed, or kept with a line saying why.
    void Finish(const std::string& name)
    {
        off_t size = 0;
        const int fd = OpenJournal(name, size);
        if (fd < 0) return;
        const TScopeExit closeJournal([fd] { ::close(fd); });
        TJournalReader reader(fd);
        if (!IsSetsJournal(fd, size, reader, name)) return;
        if (!IsCommitted(fd, size)) return Remove(name);

        std::vector<std::pair<bool, std::uint64_t>> named;
        std::string problem = RollForward(reader, named);
        if (reader.Failed() && problem.empty()) problem = "it cannot be read to its end: " + SysErrorMessage(errno);
        for (TRecoveryFolder& f : folders_) f.Sync();
        if (!problem.empty()) {
            // What it names stays, for a recovery once the folder is put right.
            for (const auto& [inImages, id] : named) folders_[inImages ? 1 : 0].kept.insert(id);
            LogLine("file set", "the journal " + shown_ + name + " is kept: " + problem);
            return;
        }
        Remove(name);
    }

    // The journal `name` opened when it is a plain file no larger than a set's journal; else -1,
    // with a line saying why it is left alone.
    int OpenJournal(const std::string& name, off_t& size)
    {
        struct stat st {};
        if (::fstatat(Root(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        if (!S_ISREG(st.st_mode)) return LeaveAlone(name, "it is not a plain file"), -1;
        if (st.st_size > kMaxJournalBytes) return LeaveAlone(name, "it is larger than any set's journal"), -1;
        const int fd = ::openat(Root(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return LeaveAlone(name, "it cannot be read: " + SysErrorMessage(errno)), -1;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournalBytes) {
            ::close(fd);
            return LeaveAlone(name, "it changed while it was read"), -1;
        }
        size = st.st_size;
        return fd;
    }

    // Reads the journal's header: false when it is none (the journal is then left alone, or
    // removed when it holds no more than the start of a header, as a set killed as it began
    // leaves it).
    bool IsSetsJournal(int fd, off_t size, TJournalReader& reader, const std::string& name)
    {
        std::string_view record;
        if (reader.Next(record) && record == kHeader) return true;
        if (reader.Failed()) return LeaveAlone(name, "it cannot be read: " + SysErrorMessage(errno)), false;
        char start[kHeader.size()];
        const ssize_t got = ::pread(fd, start, sizeof start, 0);
        if (got < 0 || size > static_cast<off_t>(kHeader.size()) ||
            !kHeader.starts_with(std::string_view(start, static_cast<std::size_t>(got))))
            return LeaveAlone(name, "it is no set's journal"), false;
        Remove(name);
        return false;
    }

    // Moves the files of a committed journal's records (after its header) into place; what
    // stopped it ("" when nothing did). The records read go into `named`.
    std::string RollForward(TJournalReader& reader, std::vector<std::pair<bool, std::uint64_t>>& named)
    {
        std::string problem;
        std::string_view record;
        while (reader.Next(record)) {
            const std::optional<TFileRecord> r = ParseFileRecord(record);
            if (!r) continue;
            named.emplace_back(r->inImages, r->id);
            TRecoveryFolder& folder = folders_[r->inImages ? 1 : 0];
            if (folder.fd < 0) {
                if (problem.empty()) problem = folder.entered;
                continue;
            }
            if (!folder.temporaries.contains(r->id)) continue;  // moved before the kill
            // A journal naming one temporary twice is none a set wrote; what could not be moved
            // stays where the journal kept says, so that the next recovery finds the same.
            if (folder.stuck.contains(r->id)) continue;
            if (::renameat(folder.fd, TemporaryName(r->hex).c_str(), folder.fd, std::string(r->name).c_str()) == 0) {
                folder.temporaries.erase(r->id);
                folder.moved = true;
            } else {
                folder.stuck.insert(r->id);
                if (problem.empty())
                    problem = "cannot move " + shown_ + PathInSet(r->inImages, r->name) + " into place: " + SysErrorMessage(errno);
            }
        }
        return problem;
    }

    void Remove(const std::string& name)
    {
        ::unlinkat(Root(), name.c_str(), 0);
        journalRemoved_ = true;
    }

    // Removes the temporaries no journal kept names.
    static void Sweep(const TRecoveryFolder& folder)
    {
        for (const std::uint64_t id : folder.temporaries) {
            if (folder.kept.contains(id)) continue;
            const std::string name = TemporaryName(HexOf(id));
            if (IsRegularFileAt(folder.fd, name)) ::unlinkat(folder.fd, name.c_str(), 0);
        }
    }

    std::string shown_;
    TRecoveryFolder folders_[2];  // the set's folder (not owned) and images
    bool journalRemoved_ = false;
};

// RecoverFileSets on the folder `root`, which the caller holds locked alone.
void RecoverLocked(int root, const std::string& shown) noexcept
{
    try {
        TRecovery(root, shown).Run();
    } catch (const std::exception& e) {
        LogLine("file set", "recovering " + shown + ": " + e.what());
    }
}

// The folder's commit lock (kCommitLockName), taken: -1 when `wait` is false and another set
// holds it. Raises when the lock cannot be made.
int TakeCommitLock(int root, const std::string& rootPath, const std::string& shown, bool wait)
{
    const std::string name(kCommitLockName);
    const auto fail = [&](int error) {
        throw EInOutError("Cannot save file \"" + shown + name + "\". " + SysErrorMessage(error), error);
    };
    const auto deadline = std::chrono::steady_clock::now() + kCommitWait;
    // The windows are painted while another save moves its files.
    std::optional<TBusyWait> busy;
    std::mutex mutex;
    std::condition_variable never;
    const int at = root >= 0 ? root : AT_FDCWD;
    const std::string path = root >= 0 ? name : rootPath + "/" + name;
    for (;;) {
        const int fd = ::openat(at, path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) fail(errno);
        struct stat held {}, there {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            fail(EINVAL);
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK || !wait || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                if (error == EWOULDBLOCK && !wait) return -1;
                if (error == EWOULDBLOCK)
                    throw EInOutError("Cannot save file \"" + shown + "\". Another save is putting its files into this folder.",
                                      EWOULDBLOCK);
                fail(error);
            }
            if (!busy) busy.emplace();
            std::unique_lock lock(mutex);
            busy->Wait(lock, never, [] { return false; });
        }
        // The set before removed the file it held: the lock is on the name only when it still
        // names the file locked.
        if (::fstatat(at, path.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == held.st_dev &&
            there.st_ino == held.st_ino)
            return fd;
        ::close(fd);
    }
}

}  // namespace

TFileSetTransaction::~TFileSetTransaction()
{
    if (!done_) RollBack();
    ReleaseFolders();
}

const TFileSetTransaction::TFolder& TFileSetTransaction::FolderOf(const std::string& given, const std::string& target)
{
    for (const TFolder& f : folders_)
        if (f.given == given) return f;
    std::error_code ec;
    const fs::path resolved = fs::canonical(given.empty() ? "." : given, ec);
    if (ec) throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(ec.value()));
    TFolder folder;
    folder.given = given;
    if (folders_.empty()) {
        root_ = resolved.string();
    } else {
        // A file beside which no journal lies could not be recovered after a kill.
        const fs::path relative = resolved.lexically_relative(root_);
        if (relative.empty() || *relative.begin() == "..")
            throw EFCreateError("Cannot create file \"" + target + "\". It lies outside the folder \"" + folders_.front().given +
                                "\" of the other files.");
        // Recovery enters these two folders only, whatever a journal found in a folder names.
        folder.inImages = relative != ".";
        if (folder.inImages && relative != kImagesFolder)
            throw EFCreateError("Cannot create file \"" + target + "\". A set writes only into the folder \"" +
                                folders_.front().given + "\" and its folder " + std::string(kImagesFolder) + ".");
    }
    folder.fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) {
        // Whatever a set killed here left is finished before this one writes beside it; the
        // set's folder's recovery takes in its images.
        if (folders_.empty() && ::flock(folder.fd, LOCK_EX | LOCK_NB) == 0)
            RecoverLocked(folder.fd, IncludeTrailingPathDelimiter(resolved.string()));
        while (::flock(folder.fd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    folders_.push_back(std::move(folder));
    return folders_.back();
}

void TFileSetTransaction::BeginJournal(const TFolder& folder, const std::string& target)
{
    journalName_ = std::string(kPrefix) + RandomHex() + std::string(kJournalSuffix);
    journal_ = ::openat(folder.fd >= 0 ? folder.fd : AT_FDCWD, (folder.fd >= 0 ? journalName_ : root_ + "/" + journalName_).c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (journal_ < 0) throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(errno));
    journalBytes_ = 0;
    Append(kHeader, target);
    if (JournalHook()) {
        try {
            JournalHook()(root_);
        } catch (const std::exception& e) {
            LogLine("file set", "remembering " + root_ + ": " + e.what());
        }
    }
}

void TFileSetTransaction::Append(std::string_view record, const std::string& target)
{
    // Room is kept for the commit mark: recovery reads no journal larger than this.
    if (journalBytes_ + static_cast<off_t>(record.size() + 1 + kCommitMark.size() + 1) > kMaxJournalBytes)
        throw EFCreateError("Cannot create file \"" + target + "\". The set holds more files than one save can put in place.");
    std::string bytes(record);
    bytes += '\0';
    if (const int error = WriteAll(journal_, bytes); error != 0)
        throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(error));
    journalBytes_ += static_cast<off_t>(bytes.size());
}

TTextFileWriter& TFileSetTransaction::Create(const std::string& target)
{
    // The writers of finished files go: a set of many files holds only those still open.
    std::erase_if(writers_, [](const std::unique_ptr<TTextFileWriter>& w) { return !w->IsOpen(); });
    const std::string given = ExtractFilePath(target);
    const TFolder& folder = FolderOf(given, target);
    const std::string hex = RandomHex();
    const std::string record = FileRecordText(hex, folder.inImages, ExtractFileName(target));
    // Only what recovery would move may be written: a name the set keeps for itself is not.
    if (!ParseFileRecord(record)) throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(EINVAL));
    if (journal_ < 0) BeginJournal(folder, target);
    // The record first: a kill never leaves a temporary file its journal does not name.
    Append(record, target);
    auto writer = std::make_unique<TTextFileWriter>();
    const std::string temp = TemporaryName(hex);
    if (folder.fd >= 0)
        writer->OpenNewAt(folder.fd, temp, given + temp, target);
    else
        writer->OpenNew(given + temp, target);
    writers_.push_back(std::move(writer));
    return *writers_.back();
}

void TFileSetTransaction::ForceFolder(const std::string& path)
{
    if (DirectoryExists(path)) return;
    if (!CreateDir(path)) throw EFCreateError("Cannot create folder \"" + path + "\". " + SysErrorMessage(errno));
    madeFolders_.push_back(path);
}

void TFileSetTransaction::ForEachFile(const std::function<void(const TFileRecord& file)>& f) const
{
    TJournalReader reader(journal_);
    std::string_view record;
    for (bool first = true; reader.Next(record); first = false) {
        const std::optional<TFileRecord> r = first ? std::nullopt : ParseFileRecord(record);
        if (r) f(*r);
    }
    if (reader.Failed())
        throw EInOutError("Cannot read file \"" + root_ + "/" + journalName_ + "\". " + SysErrorMessage(errno), errno);
}

TFileSetTransaction::TPlace TFileSetTransaction::PlaceOf(bool inImages, std::string_view name) const
{
    for (const TFolder& f : folders_)
        if (f.inImages == inImages && f.fd >= 0) return {f.fd, std::string(name)};
    return {AT_FDCWD, root_ + "/" + PathInSet(inImages, name)};
}

void TFileSetTransaction::Commit()
{
    CommitWith(true);
}

bool TFileSetTransaction::TryCommit()
{
    return CommitWith(false);
}

bool TFileSetTransaction::CommitWith(bool wait)
{
    for (const std::unique_ptr<TTextFileWriter>& w : writers_) w->Close();
    writers_.clear();
    if (journal_ >= 0) {
        const std::string& shown = folders_.front().given;
        // Two sets moving their files into one folder at once would leave a mix of both: the
        // second moves its files once the first is done.
        const int lock = TakeCommitLock(folders_.front().fd, root_, shown, wait);
        if (lock < 0) return false;
        const TScopeExit unlock([&] {
            ::unlinkat(folders_.front().fd >= 0 ? folders_.front().fd : AT_FDCWD,
                       (folders_.front().fd >= 0 ? std::string(kCommitLockName) : root_ + "/" + std::string(kCommitLockName)).c_str(), 0);
            ::close(lock);
        });
        // One listing of each folder tells which targets are there at all: a new set's
        // targets (the usual case) then need no look of their own. A folder that cannot be
        // listed has each target looked at.
        std::optional<std::unordered_set<std::string>> present[2];
        for (const bool inImages : {false, true}) {
            const TPlace folder = PlaceOf(inImages, ".");
            if (folder.at != AT_FDCWD) present[inImages ? 1 : 0] = NamesThere(folder.at);
        }
        ForEachFile([&](const TFileRecord& file) {
            const std::optional<std::unordered_set<std::string>>& there = present[file.inImages ? 1 : 0];
            if (there && !there->contains(std::string(file.name))) return;
            const TPlace target = PlaceOf(file.inImages, file.name);
            struct stat st {};
            // Nothing there (or gone since the listing): nothing to keep.
            if (::fstatat(target.at, target.path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (S_ISDIR(st.st_mode))
                throw EInOutError("Cannot save file \"" + shown + PathInSet(file.inImages, file.name) + "\". " + SysErrorMessage(EISDIR),
                                  EISDIR);
            // A file replaced keeps its permissions, as one written over in place does, but never
            // set-user-ID, set-group-ID or sticky. A link is not followed: what it names is none
            // of the page's business, and the page gets the permissions a new file gets.
            if (S_ISREG(st.st_mode)) {
                const TPlace temp = PlaceOf(file.inImages, TemporaryName(file.hex));
                ::fchmodat(temp.at, temp.path.c_str(), st.st_mode & 0777, 0);
            }
        });
        // The journal, mark and all, is on the disk before the first move: a set found half moved
        // is always one that recovery finishes.
        std::string mark(kCommitMark);
        mark += '\0';
        if (const int error = WriteAll(journal_, mark); error != 0 || ::fdatasync(journal_) != 0) {
            const int e = error != 0 ? error : errno;
            throw EInOutError("Cannot save file \"" + shown + journalName_ + "\". " + SysErrorMessage(e), e);
        }
        ForEachFile([&](const TFileRecord& file) {
            const TPlace temp = PlaceOf(file.inImages, TemporaryName(file.hex));
            const TPlace target = PlaceOf(file.inImages, file.name);
            if (::renameat(temp.at, temp.path.c_str(), target.at, target.path.c_str()) != 0) {
                const int error = errno;
                throw EInOutError("Cannot save file \"" + shown + PathInSet(file.inImages, file.name) + "\". " + SysErrorMessage(error),
                                  error);
            }
        });
        ::unlink((root_ + "/" + journalName_).c_str());
        ::close(journal_);
        journal_ = -1;
    }
    done_ = true;
    ReleaseFolders();
    return true;
}

void TFileSetTransaction::RollBack() noexcept
{
    for (const std::unique_ptr<TTextFileWriter>& w : writers_) w->Discard();  // its content is dropped
    writers_.clear();
    if (journal_ >= 0) {
        try {
            ForEachFile([this](const TFileRecord& file) {
                const TPlace temp = PlaceOf(file.inImages, TemporaryName(file.hex));
                ::unlinkat(temp.at, temp.path.c_str(), 0);
            });
        } catch (const std::exception& e) {
            // The temporary files stay until the folder's next recovery.
            LogLine("file set", e.what());
        }
        ::unlink((root_ + "/" + journalName_).c_str());
        ::close(journal_);
        journal_ = -1;
    }
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
}

void TFileSetTransaction::ReleaseFolders() noexcept
{
    for (TFolder& f : folders_)
        if (f.fd >= 0) ::close(f.fd);
    folders_.clear();
}

void RecoverFileSets(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) LogLine("file set", "cannot recover " + folder + ": " + SysErrorMessage(errno));
        return;
    }
    // A set writing into the folder holds it shared: its files are its own to finish.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) RecoverLocked(fd, IncludeTrailingPathDelimiter(folder));
    ::close(fd);
}

void SetFileSetJournalHook(std::function<void(const std::string& folder)> hook)
{
    JournalHook() = std::move(hook);
}

}  // namespace rtl
