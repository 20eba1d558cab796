#include "platform/rtl/FileSet.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rtl {

namespace {

// The journal: records ended by a NUL byte. The header, then one record for each file ("<16 hex
// digits> <path of the target below the set's folder>", its temporary file being
// ".gw-<digits>.tmp" beside the target), then the commit mark once every file is on the disk.
constexpr std::string_view kHeader = "gridweaver file set 1";
constexpr std::string_view kCommitMark = "COMMIT";
// How the journal of a committed set ends: the mark and the ends of it and the record before.
constexpr std::string_view kCommittedTail{"\0COMMIT\0", 8};
constexpr std::string_view kPrefix = ".gw-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::size_t kHexDigits = 16;

// Bounds on what a journal found in a folder may ask for: a record holds one path, a journal
// the records of a set far larger than any the program writes.
constexpr std::size_t kMaxRecord = 8192;
constexpr std::size_t kMaxDepth = 64;
constexpr off_t kMaxJournalBytes = off_t{64} << 20;
constexpr std::size_t kMaxJournals = 64;
constexpr std::size_t kMaxFolders = 64;
constexpr std::size_t kChunk = 64 * 1024;

std::function<void(const std::string&)>& JournalHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Random, so that the files a kill left behind never stand in the way of the next set.
std::string RandomHex()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t n = random();
    std::string digits;
    for (std::size_t i = 0; i < kHexDigits; ++i, n >>= 4) digits += hex[n & 0x0F];
    return digits;
}

bool IsHex(std::string_view s)
{
    return s.size() == kHexDigits &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// True for ".gw-<16 hex digits><suffix>".
bool IsOwnName(std::string_view name, std::string_view suffix)
{
    return name.size() == kPrefix.size() + kHexDigits + suffix.size() && name.starts_with(kPrefix) && name.ends_with(suffix) &&
           IsHex(name.substr(kPrefix.size(), kHexDigits));
}

std::string TemporaryName(std::string_view hex) { return std::string(kPrefix) + std::string(hex) + std::string(kTemporarySuffix); }

bool IsPlainName(std::string_view name) { return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos; }

// A file's record, read: its temporary file's digits, and its target's folder below the set's
// folder ("" for that folder) and name. Only a path of plain names, never one of the set's own
// hidden files, is a record.
struct TFileRecord {
    std::string_view hex, folder, name;
};

std::optional<TFileRecord> ParseFileRecord(std::string_view record)
{
    if (record.size() < kHexDigits + 2 || record[kHexDigits] != ' ' || !IsHex(record.substr(0, kHexDigits))) return std::nullopt;
    const std::string_view path = record.substr(kHexDigits + 1);
    const std::size_t slash = path.rfind('/');
    TFileRecord r{record.substr(0, kHexDigits), slash == std::string_view::npos ? std::string_view() : path.substr(0, slash),
                  slash == std::string_view::npos ? path : path.substr(slash + 1)};
    if (!IsPlainName(r.name) || r.name.starts_with(kPrefix)) return std::nullopt;
    std::size_t depth = 0;
    for (std::string_view rest = r.folder; !rest.empty(); ++depth) {
        const std::size_t end = rest.find('/');
        if (!IsPlainName(rest.substr(0, end)) || depth == kMaxDepth) return std::nullopt;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (end != std::string_view::npos && rest.empty()) return std::nullopt;
    }
    return r;
}

// Calls `f` with every record of the file `fd` holds, in order, streamed: a record longer than
// kMaxRecord is passed over, a last one without its NUL (cut short by a kill) too. False when
// the file cannot be read.
bool ForEachRecord(int fd, const std::function<void(std::string_view)>& f)
{
    std::string chunk(kChunk, '\0');
    std::string carry;
    bool skipping = false;
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        at += got;
        for (std::string_view data(chunk.data(), static_cast<std::size_t>(got)); !data.empty();) {
            const std::size_t end = data.find('\0');
            if (end == std::string_view::npos) {
                if (!skipping) carry.append(data);
                if (carry.size() > kMaxRecord) {
                    carry.clear();
                    skipping = true;
                }
                break;
            }
            if (!skipping) {
                if (carry.empty()) {
                    f(data.substr(0, end));
                } else {
                    carry.append(data.substr(0, end));
                    if (carry.size() <= kMaxRecord) f(carry);
                    carry.clear();
                }
            }
            skipping = false;
            data.remove_prefix(end + 1);
        }
    }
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

bool IsCommitted(int fd, off_t size)
{
    if (size < static_cast<off_t>(kCommittedTail.size())) return false;
    char tail[8];
    return ::pread(fd, tail, sizeof tail, size - static_cast<off_t>(sizeof tail)) == static_cast<ssize_t>(sizeof tail) &&
           std::string_view(tail, sizeof tail) == kCommittedTail;
}

// The folder `path` (plain names joined by "/") below the folder `root`, opened without
// following a symbolic link at any step; -1 when it cannot be.
int OpenBelow(int root, std::string_view path)
{
    int fd = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    while (fd >= 0 && !path.empty()) {
        const std::size_t end = path.find('/');
        const std::string name(path.substr(0, end));
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return fd;
}

bool IsRegularFileAt(int folder, const std::string& name, off_t* size = nullptr)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = st.st_size;
    return true;
}

// The names in the folder `fd` that `keep` accepts.
std::vector<std::string> NamesIn(int fd, const std::function<bool(std::string_view)>& keep)
{
    std::vector<std::string> names;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (dir == nullptr) {
        if (own >= 0) ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir))
        if (keep(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

void RemoveTemporariesIn(int folder)
{
    for (const std::string& name : NamesIn(folder, [](std::string_view n) { return IsOwnName(n, kTemporarySuffix); }))
        if (IsRegularFileAt(folder, name)) ::unlinkat(folder, name.c_str(), 0);
}

// Finishes one journal of the folder `root` (see RecoverFileSets); the folders its records name
// are added to `folders`. False when the journal was left as it was.
bool FinishJournal(int root, const std::string& shown, const std::string& name, std::vector<std::string>& folders)
{
    off_t size = 0;
    const int fd = IsRegularFileAt(root, name, &size) ? ::openat(root, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (fd < 0 || size > kMaxJournalBytes) {
        LogLine("file set", "the journal " + shown + name + " is left alone: it is no file or is too large");
        if (fd >= 0) ::close(fd);
        return false;
    }
    const bool committed = IsCommitted(fd, size);
    bool first = true, ours = true;
    std::string openFolder;
    int folder = -1;
    bool moved = false;  // into `folder`, which is synced before the journal goes
    const auto leaveFolder = [&] {
        if (folder >= 0 && moved) ::fsync(folder);
        if (folder >= 0) ::close(folder);
        folder = -1;
        moved = false;
    };
    const bool read = ForEachRecord(fd, [&](std::string_view record) {
        if (first) {
            first = false;
            ours = record == kHeader;
            return;
        }
        const std::optional<TFileRecord> r = ours ? ParseFileRecord(record) : std::nullopt;
        if (!r) return;
        if (folder < 0 || r->folder != openFolder) {
            leaveFolder();
            openFolder = r->folder;
            folder = OpenBelow(root, openFolder);
            if (folders.size() < kMaxFolders && std::find(folders.begin(), folders.end(), openFolder) == folders.end())
                folders.push_back(openFolder);
        }
        const std::string temp = TemporaryName(r->hex);
        if (folder < 0 || !IsRegularFileAt(folder, temp)) return;
        if (!committed) {
            ::unlinkat(folder, temp.c_str(), 0);
        } else if (::renameat(folder, temp.c_str(), folder, std::string(r->name).c_str()) == 0) {
            moved = true;
        } else {
            LogLine("file set", "cannot finish moving " + shown + std::string(record.substr(kHexDigits + 1)) + ": " +
                                    SysErrorMessage(errno));
        }
    });
    leaveFolder();
    ::close(fd);
    if (!read || first || !ours) {
        LogLine("file set", "the journal " + shown + name + " is left alone: it cannot be read as one");
        return false;
    }
    ::unlinkat(root, name.c_str(), 0);
    ::fsync(root);
    return true;
}

// RecoverFileSets on the folder `root`, which the caller holds locked alone.
void RecoverLocked(int root, const std::string& shown) noexcept
{
    try {
        const std::vector<std::string> journals = NamesIn(root, [](std::string_view n) { return IsOwnName(n, kJournalSuffix); });
        bool finished = journals.size() <= kMaxJournals;
        std::vector<std::string> folders{""};
        for (std::size_t i = 0; i < journals.size() && i < kMaxJournals; ++i)
            finished = FinishJournal(root, shown, journals[i], folders) && finished;
        // A temporary file a journal left alone may still be moved by a later recovery.
        if (!finished) return;
        for (const std::string& path : folders) {
            const int folder = OpenBelow(root, path);
            if (folder < 0) continue;
            // A folder below may be a set's own, being written now.
            if (path.empty() || ::flock(folder, LOCK_EX | LOCK_NB) == 0) RemoveTemporariesIn(folder);
            ::close(folder);
        }
    } catch (const std::exception& e) {
        LogLine("file set", "recovering " + shown + ": " + e.what());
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
        if (relative != ".") folder.relative = relative.string();
    }
    folder.fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0) {
        // Whatever a set killed here left is finished before this one writes beside it.
        if (::flock(folder.fd, LOCK_EX | LOCK_NB) == 0) RecoverLocked(folder.fd, IncludeTrailingPathDelimiter(resolved.string()));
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
    std::string bytes(record);
    bytes += '\0';
    if (const int error = WriteAll(journal_, bytes); error != 0)
        throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(error));
}

TTextFileWriter& TFileSetTransaction::Create(const std::string& target)
{
    // The writers of finished files go: a set of many files holds only those still open.
    std::erase_if(writers_, [](const std::unique_ptr<TTextFileWriter>& w) { return !w->IsOpen(); });
    const std::string given = ExtractFilePath(target);
    const TFolder& folder = FolderOf(given, target);
    const std::string hex = RandomHex();
    const std::string name = ExtractFileName(target);
    const std::string record = hex + " " + (folder.relative.empty() ? name : folder.relative + "/" + name);
    // Only what recovery would move may be written: a name the set keeps for itself is not.
    if (!ParseFileRecord(record)) throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(EINVAL));
    if (journal_ < 0) BeginJournal(folder, target);
    // The record first: a kill never leaves a temporary file its journal does not name.
    Append(record, target);
    auto writer = std::make_unique<TTextFileWriter>();
    writer->OpenNew(given + TemporaryName(hex), target);
    writers_.push_back(std::move(writer));
    return *writers_.back();
}

void TFileSetTransaction::ForceFolder(const std::string& path)
{
    if (DirectoryExists(path)) return;
    if (!CreateDir(path)) throw EFCreateError("Cannot create folder \"" + path + "\". " + SysErrorMessage(errno));
    madeFolders_.push_back(path);
}

void TFileSetTransaction::ForEachFile(const std::function<void(const std::string&, const std::string&)>& f) const
{
    bool first = true;
    const bool read = ForEachRecord(journal_, [&](std::string_view record) {
        const std::optional<TFileRecord> r = first ? std::nullopt : ParseFileRecord(record);
        first = false;
        if (!r) return;
        const std::string folder = r->folder.empty() ? std::string() : std::string(r->folder) + "/";
        f(folder + std::string(r->name), root_ + "/" + folder + TemporaryName(r->hex));
    });
    if (!read) throw EInOutError("Cannot read file \"" + root_ + "/" + journalName_ + "\". " + SysErrorMessage(errno), errno);
}

void TFileSetTransaction::Commit()
{
    for (const std::unique_ptr<TTextFileWriter>& w : writers_) w->Close();
    writers_.clear();
    if (journal_ >= 0) {
        const std::string& shown = folders_.front().given;
        ForEachFile([&](const std::string& path, const std::string& temp) {
            const std::string target = root_ + "/" + path;
            struct stat st {};
            // Nothing there (a new set's usual case) needs no second look.
            if (::lstat(target.c_str(), &st) != 0) return;
            if (S_ISDIR(st.st_mode))
                throw EInOutError("Cannot save file \"" + shown + path + "\". " + SysErrorMessage(EISDIR), EISDIR);
            // A file replaced keeps its permissions, as one written over in place does; a link is
            // followed to the file it names.
            if ((S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && ::stat(target.c_str(), &st) == 0)) && S_ISREG(st.st_mode))
                ::chmod(temp.c_str(), st.st_mode & 07777);
        });
        // The journal, mark and all, is on the disk before the first move: a set found half moved
        // is always one that recovery finishes.
        std::string mark(kCommitMark);
        mark += '\0';
        if (const int error = WriteAll(journal_, mark); error != 0 || ::fdatasync(journal_) != 0) {
            const int e = error != 0 ? error : errno;
            throw EInOutError("Cannot save file \"" + shown + journalName_ + "\". " + SysErrorMessage(e), e);
        }
        ForEachFile([&](const std::string& path, const std::string& temp) {
            if (::rename(temp.c_str(), (root_ + "/" + path).c_str()) != 0) {
                const int error = errno;
                throw EInOutError("Cannot save file \"" + shown + path + "\". " + SysErrorMessage(error), error);
            }
        });
        ::unlink((root_ + "/" + journalName_).c_str());
        ::close(journal_);
        journal_ = -1;
    }
    done_ = true;
    ReleaseFolders();
}

void TFileSetTransaction::RollBack() noexcept
{
    for (const std::unique_ptr<TTextFileWriter>& w : writers_) w->Discard();  // its content is dropped
    writers_.clear();
    if (journal_ >= 0) {
        try {
            ForEachFile([](const std::string&, const std::string& temp) { ::unlink(temp.c_str()); });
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
