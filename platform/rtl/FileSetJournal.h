#pragma once
// The journal of a page set (FileSet.h) as it lies on the disk, and the names of the set's
// hidden files: what a set writes and what recovery reads back, kept in one place so that
// recovery never reads more than a set can write.
//
// The journal is records ended by a NUL byte: the header, then one record for each file
// ("<16 hex digits> <name>" for a file in the set's folder, "<16 hex digits> images/<name>"
// for one in its folder images; the file's temporary is ".gw-<the digits>.tmp" beside it),
// then the commit mark once every file is on the disk. A journal found in a folder may come
// from anyone: the reader streams it in chunks, passes over a record longer than any a set
// writes, and a record is only ever one of the two forms above with a plain name that is none
// of the set's own hidden files.

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>

namespace rtl::fileset {

inline constexpr std::string_view kHeader = "gridweaver file set 1";
inline constexpr std::string_view kCommitMark = "COMMIT";
// How the journal of a committed set ends: the mark and the ends of it and the record before.
inline constexpr std::string_view kCommittedTail{"\0COMMIT\0", 8};
inline constexpr std::string_view kPrefix = ".gw-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
inline constexpr std::string_view kJournalSuffix = ".journal";
// The one folder below the set's folder that a set writes into (its pictures).
inline constexpr std::string_view kImagesFolder = "images";
inline constexpr std::size_t kHexDigits = 16;

// A record holds 16 digits, "images/" and one name of at most 255 bytes.
inline constexpr std::size_t kMaxRecord = 512;
// The largest journal a set may write, and so the largest recovery reads: some 39,000 files of
// the longest names, far more of the usual ones ("Sales123456.html": over 230,000 pages).
inline constexpr off_t kMaxJournalBytes = off_t{8} << 20;
// The journals recovery reads in one folder; more are left for a later recovery.
inline constexpr std::size_t kMaxJournals = 64;

// A file's record, read: its temporary's digits (and their value), whether it lies in the
// folder images, and its name.
struct TFileRecord {
    std::string_view hex;
    std::uint64_t id = 0;
    bool inImages = false;
    std::string_view name;
};

// The record's parts; nullopt for anything a set does not write.
std::optional<TFileRecord> ParseFileRecord(std::string_view record);

// What reading a record takes, in this header so that recovery's loop over every record of a
// folder's journals has it inline.
namespace detail {

inline constexpr std::string_view kImagesPrefix = "images/";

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
inline bool HexId(std::string_view hex, std::uint64_t& id)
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

inline bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The usual short name in one pass of its own; a long one through the library's search.
    if (name.size() > 32) return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
    bool other = false;
    for (const char c : name) other |= (c == '/') | (c == '\0');
    return !other;
}

}  // namespace detail

// The same into `r` (what it holds is of no use when false), for a reader of many records.
inline bool ParseFileRecord(std::string_view record, TFileRecord& r)
{
    if (record.size() < kHexDigits + 2 || record[kHexDigits] != ' ' || !detail::HexId(record.substr(0, kHexDigits), r.id)) return false;
    r.hex = record.substr(0, kHexDigits);
    r.name = record.substr(kHexDigits + 1);
    r.inImages = r.name.starts_with(detail::kImagesPrefix);
    if (r.inImages) r.name.remove_prefix(detail::kImagesPrefix.size());
    // Anything else with a "/" leads out of the two folders a set writes into ("/pwn.html" too).
    return detail::IsPlainName(r.name) && !r.name.starts_with(kPrefix);
}


// The record a set writes for a file (ParseFileRecord reads it back).
std::string FileRecordText(std::string_view hex, bool inImages, std::string_view name);

// ".gw-<hex>.tmp".
std::string TemporaryName(std::string_view hex);
bool IsTemporaryName(std::string_view name);
bool IsJournalName(std::string_view name);
// The value of the digits of a temporary's or journal's name (IsTemporaryName or
// IsJournalName); 0 for any other name.
std::uint64_t NameId(std::string_view name);
// Sixteen random hex digits.
std::string RandomHex();

// Whether the journal `fd`, of `size` bytes, ends with the commit mark.
bool IsCommitted(int fd, off_t size);

// The records of the journal `fd`, from its start, read `chunk` bytes at a time: each record
// ended by a NUL and at most kMaxRecord long, in order; a last piece without its NUL (cut
// short by a kill) is not one.
class TJournalReader {
public:
    explicit TJournalReader(int fd, std::size_t chunk = 64 * 1024);
    // The next record (valid until the next call); false at the end or on a read error.
    bool Next(std::string_view& record);
    bool Failed() const noexcept { return failed_; }

private:
    bool Fill();

    int fd_;
    std::string buffer_;
    std::string_view data_;  // what is left of the chunk read last
    std::string carry_;      // the start of a record that runs on into the next chunk
    std::string held_;       // a record put together from two chunks, as handed out
    off_t at_ = 0;
    bool skipping_ = false;  // within a record too long to be one
    bool failed_ = false;
};

// Inline: recovery calls it for every record of a folder's journals.
inline bool TJournalReader::Next(std::string_view& record)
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
