#include "platform/rtl/FileSetJournal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace rtl::fileset {

namespace {

constexpr std::string_view kImagesPrefix = "images/";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsHex(std::string_view s)
{
    return s.size() == kHexDigits && std::all_of(s.begin(), s.end(), [](char c) { return HexValue(c) >= 0; });
}

std::uint64_t HexId(std::string_view hex)
{
    std::uint64_t id = 0;
    for (const char c : hex) id = (id << 4) | static_cast<std::uint64_t>(HexValue(c));
    return id;
}

// True for ".gw-<16 hex digits><suffix>".
bool IsOwnName(std::string_view name, std::string_view suffix)
{
    return name.size() == kPrefix.size() + kHexDigits + suffix.size() && name.starts_with(kPrefix) && name.ends_with(suffix) &&
           IsHex(name.substr(kPrefix.size(), kHexDigits));
}

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<TFileRecord> ParseFileRecord(std::string_view record)
{
    if (record.size() < kHexDigits + 2 || record[kHexDigits] != ' ' || !IsHex(record.substr(0, kHexDigits))) return std::nullopt;
    TFileRecord r;
    r.hex = record.substr(0, kHexDigits);
    r.id = HexId(r.hex);
    r.name = record.substr(kHexDigits + 1);
    if (r.name.starts_with(kImagesPrefix)) {
        r.inImages = true;
        r.name.remove_prefix(kImagesPrefix.size());
    }
    // Anything else with a "/" leads out of the two folders a set writes into ("/pwn.html" too).
    if (!IsPlainName(r.name) || r.name.starts_with(kPrefix)) return std::nullopt;
    return r;
}

std::string FileRecordText(std::string_view hex, bool inImages, std::string_view name)
{
    std::string text(hex);
    text += ' ';
    if (inImages) text += kImagesPrefix;
    text += name;
    return text;
}

std::string TemporaryName(std::string_view hex) { return std::string(kPrefix) + std::string(hex) + std::string(kTemporarySuffix); }

bool IsTemporaryName(std::string_view name) { return IsOwnName(name, kTemporarySuffix); }

bool IsJournalName(std::string_view name) { return IsOwnName(name, kJournalSuffix); }

std::uint64_t NameId(std::string_view name)
{
    if (!IsTemporaryName(name) && !IsJournalName(name)) return 0;
    return HexId(name.substr(kPrefix.size(), kHexDigits));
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

bool TJournalReader::Next(std::string_view& record)
{
    for (;;) {
        if (data_.empty() && !Fill()) return false;
        const std::size_t end = data_.find('\0');
        if (end == std::string_view::npos) {
            if (!skipping_) carry_.append(data_);
            if (carry_.size() > kMaxRecord) {
                carry_.clear();
                skipping_ = true;
            }
            data_ = {};
            continue;
        }
        const std::string_view piece = data_.substr(0, end);
        data_.remove_prefix(end + 1);
        if (std::exchange(skipping_, false)) continue;
        if (carry_.empty()) {
            if (piece.size() > kMaxRecord) continue;
            record = piece;
            return true;
        }
        // The carry is handed out: it is emptied on the next call.
        carry_.append(piece);
        if (carry_.size() > kMaxRecord) {
            carry_.clear();
            continue;
        }
        held_ = std::move(carry_);
        carry_.clear();
        record = held_;
        return true;
    }
}

}  // namespace rtl::fileset
