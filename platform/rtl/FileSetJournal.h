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

// The value of kHexDigits lowercase hex digits into `id`; false when `hex` is anything else.
// Recovery reads the digits of every record of every journal in a folder: the sixteen bytes
// are checked and turned into their values side by side, in one vector register where there
// is one, without a branch or a look-up each.
[[gnu::always_inline]] inline bool HexId(std::string_view hex, std::uint64_t& id)
{
    static_assert(kHexDigits == 16);
    if (hex.size() != kHexDigits) return false;
    if constexpr (std::endian::native != std::endian::little) {
        std::uint64_t value = 0;
        for (const char c : hex) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value << 4 | static_cast<std::uint64_t>(digit);
        }
        id = value;
        return true;
    } else {
        using TBytes = std::uint8_t __attribute__((vector_size(16)));
        using TPairs = std::uint16_t __attribute__((vector_size(16)));
        TBytes chars;
        std::memcpy(&chars, hex.data(), sizeof chars);
        const TBytes digits = chars - '0';
        const TBytes letters = chars - 'a';
        // All ones where the byte is '0'-'9', and where it is 'a'-'f'.
        const TBytes isDigit = reinterpret_cast<TBytes>(digits < 10);
        const TBytes isLetter = reinterpret_cast<TBytes>(letters < 6);
        const TBytes isHex = isDigit | isLetter;
        std::uint64_t valid[2];
        std::memcpy(valid, &isHex, sizeof valid);
        if ((valid[0] & valid[1]) != ~std::uint64_t{0}) return false;
        const TBytes nibbles = (digits & isDigit) | ((letters + 10) & ~isDigit);
        // Each pair of digits into the low byte of its 16 bits, the first as the high nibble.
        const TPairs pairs = reinterpret_cast<TPairs>(nibbles);
        const TPairs bytes = ((pairs & 0x0F) << 4) | (pairs >> 8);
        std::uint64_t words[2];
        std::memcpy(words, &bytes, sizeof words);
        // Four such bytes a word, packed; the first digits are the most significant.
        for (std::uint64_t& w : words) {
            w = (w | (w >> 8)) & 0x0000FFFF0000FFFFu;
            w = __builtin_bswap32(static_cast<std::uint32_t>(w | (w >> 16)));
        }
        id = (words[0] << 32) | words[1];
        return true;
    }
}

// A mark in the top bit of each byte of `word` that is 0 or '/', and in no other: no carry
// runs from one byte into the next.
[[gnu::always_inline]] inline std::uint64_t NulsAndSlashes(std::uint64_t word)
{
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    const auto zeros = [](std::uint64_t w) { return ~(((w & low7) + low7) | w) & ~low7; };
    return zeros(word) | zeros(word ^ 0x2F2F2F2F2F2F2F2Fu);
}

// Whether the name [begin, end) is a plain one: neither "", "." nor "..", no "/" and no NUL in
// it. The eight bytes before `end` must be readable (the record's digits stand in front of
// every name): the name goes eight bytes at a time, its last ones within the eight that end it.
[[gnu::always_inline]] inline bool IsPlainName(const char* begin, const char* end)
{
    const std::size_t size = static_cast<std::size_t>(end - begin);
    if (size == 0 || (begin[0] == '.' && (size == 1 || (size == 2 && begin[1] == '.')))) return false;
    std::uint64_t found = 0, word = 0;
    for (; end - begin > 8; begin += 8) {
        std::memcpy(&word, begin, sizeof word);
        found |= NulsAndSlashes(word);
    }
    // The bytes of the last word that come before `begin` were looked at already, or are none
    // of the name's.
    std::memcpy(&word, end - 8, sizeof word);
    const unsigned before = 8 * static_cast<unsigned>(8 - (end - begin));
    const std::uint64_t kept = std::endian::native == std::endian::little ? ~std::uint64_t{0} << before : ~std::uint64_t{0} >> before;
    found |= NulsAndSlashes(word) & kept;
    return found == 0;
}

}  // namespace detail

// The same into `r` (what it holds is of no use when false), for a reader of many records.
[[gnu::always_inline]] inline bool ParseFileRecord(std::string_view record, TFileRecord& r)
{
    static_assert(kHexDigits + 1 >= 8, "IsPlainName reads the eight bytes before a name's end");
    if (record.size() < kHexDigits + 2 || record[kHexDigits] != ' ') return false;
    r.hex = std::string_view(record.data(), kHexDigits);
    if (!detail::HexId(r.hex, r.id)) return false;
    r.name = std::string_view(record.data() + kHexDigits + 1, record.size() - kHexDigits - 1);
    r.inImages = r.name.starts_with(detail::kImagesPrefix);
    if (r.inImages) r.name.remove_prefix(detail::kImagesPrefix.size());
    // Anything else with a "/" leads out of the two folders a set writes into ("/pwn.html" too).
    return detail::IsPlainName(r.name.data(), r.name.data() + r.name.size()) && !r.name.starts_with(kPrefix);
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
    // Each record left, as Next hands them out, to `f(std::string_view record)` (valid during
    // the call), up to the end or a read error. The records whole within a chunk, nearly all of
    // them, go without a call of Next each: recovery reads every record of a folder's journals.
    template <class F>
    void ForEach(F&& f);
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

// Inline: a journal written in a set's own commit is read through it record by record.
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

template <class F>
void TJournalReader::ForEach(F&& f)
{
    std::string_view record;
    if (!Next(record)) return;
    // Once Next has handed out a record no record is begun (nothing carried, nothing skipped):
    // what is left of the chunk starts the next one. Kept in a local, which f cannot touch.
    std::string_view rest = data_;
    for (;;) {
        f(record);
        const void* nul = rest.empty() ? nullptr : std::memchr(rest.data(), '\0', rest.size());
        const std::size_t size = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest.data()) : 0;
        if (nul != nullptr && size <= kMaxRecord) {
            record = rest.substr(0, size);
            rest.remove_prefix(size + 1);
            continue;
        }
        // A record that runs on into the next chunk, or one too long: Next knows what to do.
        data_ = rest;
        if (!Next(record)) return;
        rest = data_;
    }
}

}  // namespace rtl::fileset
