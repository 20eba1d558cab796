#include "platform/rtl/FileSetJournal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace rtl::fileset {

namespace {

// True for ".gw-<16 hex digits><suffix>".
bool IsOwnName(std::string_view name, std::string_view suffix)
{
    std::uint64_t id = 0;
    return name.size() == kPrefix.size() + kHexDigits + suffix.size() && name.starts_with(kPrefix) && name.ends_with(suffix) &&
           detail::HexId(name.substr(kPrefix.size(), kHexDigits), id);
}

}  // namespace

std::optional<TFileRecord> ParseFileRecord(std::string_view record)
{
    TFileRecord r;
    if (!ParseFileRecord(record, r)) return std::nullopt;
    return r;
}

std::string FileRecordText(std::string_view hex, bool inImages, std::string_view name)
{
    std::string text(hex);
    text += ' ';
    if (inImages) text += detail::kImagesPrefix;
    text += name;
    return text;
}

std::string TemporaryName(std::string_view hex) { return std::string(kPrefix) + std::string(hex) + std::string(kTemporarySuffix); }

bool IsTemporaryName(std::string_view name) { return IsOwnName(name, kTemporarySuffix); }

bool IsJournalName(std::string_view name) { return IsOwnName(name, kJournalSuffix); }

std::uint64_t NameId(std::string_view name)
{
    if (!IsTemporaryName(name) && !IsJournalName(name)) return 0;
    std::uint64_t id = 0;
    detail::HexId(name.substr(kPrefix.size(), kHexDigits), id);
    return id;
}

std::string RandomHex()
{
    // Random, so that the files a kill left behind never stand in the way of the next set;
    // seeded again in a forked process, whose sets would otherwise take its parent's names.
    // A fork is learnt from a count its child handler raises, not from getpid on every name:
    // a set of ten thousand pages would otherwise make ten thousand system calls for it.
    // Where the handler cannot be registered, the process id is asked each time instead.
    static std::atomic<unsigned> forks{0};
    static const bool watched = ::pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
    thread_local std::mt19937_64 random{std::random_device{}()};
    thread_local unsigned seededAt = forks.load();
    thread_local pid_t seededIn = watched ? 0 : ::getpid();
    const unsigned now = forks.load();
    const pid_t pid = watched ? 0 : ::getpid();
    if (now != seededAt || pid != seededIn) {
        random.seed(std::random_device{}());
        seededAt = now;
        seededIn = pid;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t n = random();
    std::string digits;
    for (std::size_t i = 0; i < kHexDigits; ++i, n >>= 4) digits += hex[n & 0x0F];
    return digits;
}

bool IsCommitted(int fd, off_t size)
{
    if (size < static_cast<off_t>(kCommittedTail.size())) return false;
    char tail[kCommittedTail.size()];
    return ::pread(fd, tail, sizeof tail, size - static_cast<off_t>(sizeof tail)) == static_cast<ssize_t>(sizeof tail) &&
           std::string_view(tail, sizeof tail) == kCommittedTail;
}

TJournalReader::TJournalReader(int fd, std::size_t chunk) : fd_(fd), buffer_(std::max<std::size_t>(chunk, 1), '\0') {}

bool TJournalReader::Fill()
{
    for (;;) {
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), at_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed_ = true;
        if (got <= 0) return false;
        at_ += got;
        data_ = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
        return true;
    }
}

}  // namespace rtl::fileset
