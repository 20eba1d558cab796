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

constexpr std::string_view kImagesPrefix = "images/";

// Eight lowercase hex digits, the first in the lowest byte of `chars`, into `value`; false when
// any byte is no such digit. Recovery reads the digits of every record of every journal in a
// folder: the eight go at once, without a branch or a look-up each.
[[gnu::always_inline]] inline bool EightDigits(std::uint64_t chars, std::uint64_t& value)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // '0'-'9' are 0x30-0x39 and 'a'-'f' 0x61-0x66: the low four bits, 9 more for a letter (bit 6).
    const std::uint64_t digits = (chars & (ones * 0x0F)) + ((chars >> 6) & ones) * 9;
    // A digit is below 16, and written again it gives its byte back; no other byte does.
    const std::uint64_t letters = ((digits + ones * 6) >> 4) & ones;
    if (((digits + ones * 0x70) & (ones * 0x80)) != 0 || digits + ones * 0x30 + letters * 0x27 != chars) return false;
    // The first digit is the most significant: the nibbles packed pairwise.
    std::uint64_t x = ((digits & 0x000F000F000F000Fu) << 4) | ((digits >> 8) & 0x000F000F000F000Fu);
    x = ((x & 0x000000FF000000FFu) << 8) | ((x >> 16) & 0x000000FF000000FFu);
    value = ((x & 0xFFFFu) << 16) | ((x >> 32) & 0xFFFFu);
    return true;
}

// The value of kHexDigits lowercase hex digits into `id`; false when `hex` is anything else.
bool HexId(std::string_view hex, std::uint64_t& id)
{
    static_assert(kHexDigits == 16);
    if (hex.size() != kHexDigits) return false;
    std::uint64_t chars[2];
    std::memcpy(chars, hex.data(), sizeof chars);
    if constexpr (std::endian::native == std::endian::big) {
        chars[0] = __builtin_bswap64(chars[0]);
        chars[1] = __builtin_bswap64(chars[1]);
    }
    std::uint64_t high = 0, low = 0;
    if (!EightDigits(chars[0], high) || !EightDigits(chars[1], low)) return false;
    id = (high << 32) | low;
    return true;
}

// True for ".gw-<16 hex digits><suffix>".
bool IsOwnName(std::string_view name, std::string_view suffix)
{
    std::uint64_t id = 0;
    return name.size() == kPrefix.size() + kHexDigits + suffix.size() && name.starts_with(kPrefix) && name.ends_with(suffix) &&
           HexId(name.substr(kPrefix.size(), kHexDigits), id);
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The usual short name in one pass of its own; a long one through the library's search.
    if (name.size() > 32) return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
    bool other = false;
    for (const char c : name) other |= (c == '/') | (c == '\0');
    return !other;
}

}  // namespace

bool ParseFileRecord(std::string_view record, TFileRecord& r)
{
    if (record.size() < kHexDigits + 2 || record[kHexDigits] != ' ' || !HexId(record.substr(0, kHexDigits), r.id)) return false;
    r.hex = record.substr(0, kHexDigits);
    r.name = record.substr(kHexDigits + 1);
    r.inImages = r.name.starts_with(kImagesPrefix);
    if (r.inImages) r.name.remove_prefix(kImagesPrefix.size());
    // Anything else with a "/" leads out of the two folders a set writes into ("/pwn.html" too).
    return IsPlainName(r.name) && !r.name.starts_with(kPrefix);
}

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
    std::uint64_t id = 0;
    HexId(name.substr(kPrefix.size(), kHexDigits), id);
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
