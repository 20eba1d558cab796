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
#include <bit>
#include <iterator>
#include <optional>
#include <random>
#include <stop_token>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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

// The temporaries of one folder by their digits, looked up once for every record of every
// journal recovery reads: a flat table, a record costing a multiplication and a probe or two.
// The multiplier is chosen at random once per process, so that digits a hostile folder picks
// cannot line its temporaries up into long runs of probes.
class TTemporaries {
public:
    struct TEntry {
        std::uint64_t id = 0;
        bool used = false;
        bool gone = false;   // moved into place
        bool kept = false;   // a journal kept names it
        bool stuck = false;  // a record could not move it
    };

    void Build(const std::vector<std::uint64_t>& ids)
    {
        std::size_t size = 8;
        while (size < 2 * ids.size()) size *= 2;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
        multiplier_ = Multiplier();
        entries_.assign(size, TEntry{});
        for (const std::uint64_t id : ids) {
            TEntry* e = Slot(id);
            e->id = id;
            e->used = true;
        }
    }
    TEntry* Find(std::uint64_t id)
    {
        if (entries_.empty()) return nullptr;
        TEntry* e = Slot(id);
        return e->used ? e : nullptr;
    }
    std::vector<TEntry>& Entries() { return entries_; }

private:
    static std::uint64_t Multiplier()
    {
        static const std::uint64_t multiplier = [] {
            std::random_device device;
            return ((static_cast<std::uint64_t>(device()) << 32) ^ device()) | 1u;
        }();
        return multiplier;
    }
    // The entry of `id`, or the empty one where it would go.
    TEntry* Slot(std::uint64_t id)
    {
        const std::size_t mask = entries_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>((id * multiplier_) >> shift_);; i = (i + 1) & mask)
            if (!entries_[i].used || entries_[i].id == id) return &entries_[i];
    }

    std::vector<TEntry> entries_;
    unsigned shift_ = 61;
    std::uint64_t multiplier_ = 1;  // Multiplier(), kept where the look-up has it at hand
};

// One of the two folders recovery works in (the set's folder and its images), opened once and
// listed once: however many records name it, a record costs a look-up, not a system call.
struct TRecoveryFolder {
    int fd = -1;
    std::string entered;  // why it cannot be entered, when it is there and cannot
    TTemporaries temporaries;  // the set temporaries in it
    bool moved = false;        // since it was last synced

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
        std::vector<std::uint64_t> ids;
        for (const std::string& name : NamesIn(fd, IsTemporaryName).value_or(std::vector<std::string>{}))
            if (IsRegularFileAt(fd, name)) ids.push_back(NameId(name));
        temporaries.Build(ids);
    }
    void Sync()
    {
        if (moved) ::fsync(fd);
        moved = false;
    }
};

// A record's text as a log line may show it: at most 60 bytes, control characters as "?".
std::string Shown(std::string_view text)
{
    std::string shown(text.substr(0, 60));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text.size() > 60 ? shown + "..." : shown;
}

// The recovery of the folder `root`, which it holds locked alone.
class TRecovery {
public:
    TRecovery(int root, std::string shown, const std::stop_token& stop) : shown_(std::move(shown)), stop_(stop)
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
        RemoveCommitLock();
        for (TRecoveryFolder& f : folders_) f.List();
        // Only a committed journal is read through: the budget counts those. Anything else
        // (no plain file, no set's, one not committed) costs a look at its start and does not
        // stand in the way of the clean-up.
        std::size_t read = 0, waiting = 0;
        for (const std::string& name : NamesIn(Root(), IsJournalName).value_or(std::vector<std::string>{})) {
            if (stop_.stop_requested()) {
                // What is left, the temporaries included, waits for a later recovery.
                Synced();
                return;
            }
            switch (Finish(name, read < kMaxJournals)) {
            case TOutcome::Read: ++read; break;
            case TOutcome::Waiting: ++waiting; break;
            case TOutcome::Done: break;
            }
        }
        Synced();
        if (leftAlone_ > kLeftAloneLines)
            LogLine("file set", "recovering " + shown_ + ": " + std::to_string(leftAlone_ - kLeftAloneLines) +
                                    " more journals are left alone");
        if (waiting > 0) {
            // The journals not read may be sets' own: their temporaries stay for a later recovery,
            // which reads them once those read now are finished.
            LogLine("file set", "recovering " + shown_ + ": " + std::to_string(waiting) +
                                    " committed journals are left for a later recovery");
            return;
        }
        Sweep(folders_[0]);
        // images may be a folder of its own of a set writing there now.
        if (folders_[1].fd >= 0 && ::flock(folders_[1].fd, LOCK_EX | LOCK_NB) == 0) Sweep(folders_[1]);
    }

private:
    enum class TOutcome { Done, Read, Waiting };
    // The journals left alone that are named each in a line of their own.
    static constexpr std::size_t kLeftAloneLines = kMaxJournals;

    int Root() const { return folders_[0].fd; }

    void LeaveAlone(const std::string& name, const std::string& why)
    {
        if (++leftAlone_ <= kLeftAloneLines) LogLine("file set", "the journal " + shown_ + name + " is left alone: " + why);
    }

    // A lock left by a set killed while it moved its files, or put there by someone else: no
    // set moves files into the folder now (one doing so holds the folder, and recovery holds it
    // alone), so the name goes, whatever it is; a link goes itself, what it names is not looked
    // at. A folder goes only when it is empty; a name that stays is said here, and the save
    // that meets it names it in its message.
    void RemoveCommitLock()
    {
        const std::string name(kCommitLockName);
        struct stat st {};
        if (::fstatat(Root(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
        if (::unlinkat(Root(), name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
            LogLine("file set", "recovering " + shown_ + ": " + shown_ + name + " cannot be removed: " + SysErrorMessage(errno));
    }

    // Finishes the journal `name`: one not committed is removed (its temporaries go with the
    // sweep), a committed one is rolled forward and removed, or kept with a line saying why;
    // when `mayRead` is false a committed one waits (Waiting).
    TOutcome Finish(const std::string& name, bool mayRead)
    {
        off_t size = 0;
        const int fd = OpenJournal(name, size);
        if (fd < 0) return TOutcome::Done;
        const TScopeExit closeJournal([fd] { ::close(fd); });
        TJournalReader reader(fd);
        if (!IsSetsJournal(fd, size, reader, name)) return TOutcome::Done;
        if (!IsCommitted(fd, size)) {
            Remove(name);
            return TOutcome::Done;
        }
        if (!mayRead) return TOutcome::Waiting;

        std::vector<TTemporaries::TEntry*> named;
        std::string problem = RollForward(reader, name, named);
        if (reader.Failed() && problem.empty()) problem = "it cannot be read to its end: " + SysErrorMessage(errno);
        for (TRecoveryFolder& f : folders_) f.Sync();
        if (!problem.empty()) {
            // What it names stays, for a recovery once the folder is put right.
            for (TTemporaries::TEntry* e : named) e->kept = true;
            LogLine("file set", "the journal " + shown_ + name + " is kept: " + problem);
            return TOutcome::Read;
        }
        Remove(name);
        return TOutcome::Read;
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
    // stopped it ("" when nothing did). The temporaries its records name go into `named`; a
    // record that is none a set writes (one leading out of the folder, say) moves nothing and
    // is said in a line.
    std::string RollForward(TJournalReader& reader, const std::string& name, std::vector<TTemporaries::TEntry*>& named)
    {
        std::string problem;
        std::size_t refused = 0;
        std::string firstRefused;
        reader.ForEach([&](std::string_view record) {
            TFileRecord r;
            if (!ParseFileRecord(record, r)) {
                if (record == kCommitMark) return;
                if (refused++ == 0) firstRefused = Shown(record);
                return;
            }
            TRecoveryFolder& folder = folders_[r.inImages ? 1 : 0];
            if (folder.fd < 0) {
                if (problem.empty()) problem = folder.entered;
                return;
            }
            TTemporaries::TEntry* temporary = folder.temporaries.Find(r.id);
            if (temporary == nullptr || temporary->gone) return;  // moved before the kill
            named.push_back(temporary);
            // A journal naming one temporary twice is none a set wrote; what could not be moved
            // stays where the journal kept says, so that the next recovery finds the same.
            if (temporary->stuck) return;
            if (::renameat(folder.fd, TemporaryName(r.hex).c_str(), folder.fd, std::string(r.name).c_str()) == 0) {
                temporary->gone = true;
                folder.moved = true;
            } else {
                temporary->stuck = true;
                if (problem.empty())
                    problem = "cannot move " + shown_ + PathInSet(r.inImages, r.name) + " into place: " + SysErrorMessage(errno);
            }
        });
        if (refused > 0)
            LogLine("file set", "the journal " + shown_ + name + " holds " + std::to_string(refused) +
                                    (refused == 1 ? " record" : " records") + " naming no file of " + shown_ +
                                    " or its images folder, which nothing is moved for (the first: \"" + firstRefused + "\")");
        return problem;
    }

    void Remove(const std::string& name)
    {
        ::unlinkat(Root(), name.c_str(), 0);
        journalRemoved_ = true;
    }

    void Synced()
    {
        if (journalRemoved_) ::fsync(Root());
        journalRemoved_ = false;
    }

    // Removes the temporaries no journal kept names.
    static void Sweep(TRecoveryFolder& folder)
    {
        for (const TTemporaries::TEntry& e : folder.temporaries.Entries()) {
            if (!e.used || e.gone || e.kept) continue;
            const std::string name = TemporaryName(HexOf(e.id));
            if (IsRegularFileAt(folder.fd, name)) ::unlinkat(folder.fd, name.c_str(), 0);
        }
    }

    std::string shown_;
    std::stop_token stop_;
    TRecoveryFolder folders_[2];  // the set's folder (not owned) and images
    bool journalRemoved_ = false;
    std::size_t leftAlone_ = 0;
};

// RecoverFileSets on the folder `root`, which the caller holds locked alone; `stop` ends it
// between two journals.
void RecoverLocked(int root, const std::string& shown, const std::stop_token& stop = {}) noexcept
{
    try {
        TRecovery(root, shown, stop).Run();
    } catch (const std::exception& e) {
        LogLine("file set", "recovering " + shown + ": " + e.what());
    }
}

// The message of a commit lock that cannot be taken (`error`): one whose name holds what no set
// makes there (recovery removes it when nothing else writes into the folder) says what to remove.
[[noreturn]] void RefuseCommitLock(int at, const std::string& path, const std::string& rootPath, const std::string& shown, int error)
{
    const std::string name(kCommitLockName);
    const std::string full = rootPath + "/" + name;
    const std::string start = "Cannot save file \"" + shown + name + "\". ";
    struct stat st {};
    if (::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        std::string what;
        if (S_ISLNK(st.st_mode))
            what = "It is a symbolic link, not the lock file a save makes there: remove the link \"" + full +
                   "\" itself (not what it names)";
        else if (S_ISDIR(st.st_mode))
            what = "It is a folder, not the lock file a save makes there: remove the folder \"" + full + "\"";
        else if (!S_ISREG(st.st_mode))
            what = "It is no plain file (a pipe or a device), not the lock file a save makes there: remove \"" + full + "\"";
        else if (st.st_uid != ::geteuid())
            what = "It is another user's file, which this program cannot lock (" + SysErrorMessage(error) +
                   "): once no other save into this folder is running, remove \"" + full + "\"";
        if (!what.empty()) throw EInOutError(start + what + ", then save again.", error);
    }
    throw EInOutError(start + SysErrorMessage(error), error);
}

// The folder's commit lock (kCommitLockName), taken: -1 when `wait` is false and another set
// holds it. Raises when the lock cannot be made.
int TakeCommitLock(int root, const std::string& rootPath, const std::string& shown, bool wait)
{
    const std::string name(kCommitLockName);
    const auto deadline = std::chrono::steady_clock::now() + kCommitWait;
    // The windows are painted while another save moves its files.
    std::optional<TBusyWait> busy;
    std::mutex mutex;
    std::condition_variable never;
    const int at = root >= 0 ? root : AT_FDCWD;
    const std::string path = root >= 0 ? name : rootPath + "/" + name;
    const auto fail = [&](int error) { RefuseCommitLock(at, path, rootPath, shown, error); };
    for (;;) {
        const int fd = ::openat(at, path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) fail(errno);
        struct stat held {}, there {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            fail(S_ISDIR(held.st_mode) ? EISDIR : EINVAL);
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

bool FolderHoldsFileSetJournals(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const TScopeExit close([fd] { ::close(fd); });
    const std::optional<std::vector<std::string>> journals = NamesIn(fd, IsJournalName);
    // A folder that cannot be listed whole is recovered on the thread of its own too.
    return !journals || !journals->empty();
}

TFolderRecovery::TFolderRecovery(const std::string& folder)
{
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno != ENOENT) LogLine("file set", "cannot recover " + folder + ": " + SysErrorMessage(errno));
        done_ = true;
        return;
    }
    thread_ = std::jthread([this, shown = IncludeTrailingPathDelimiter(folder)](std::stop_token stop) {
        // A set writing into the folder holds it shared: its files are its own to finish.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) RecoverLocked(fd_, shown, stop);
        // Held shared from now on, as a set holds it, so that no recovery comes between this one
        // and the set. Another recovery holding the folder (another program's) is waited for,
        // here, off the caller's thread.
        while (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;
            if (stop.stop_requested()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done_ = true;
    });
}

TFolderRecovery::~TFolderRecovery()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (fd_ >= 0) ::close(fd_);
}

void SetFileSetJournalHook(std::function<void(const std::string& folder)> hook)
{
    JournalHook() = std::move(hook);
}

}  // namespace rtl
