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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
// The same into `r` (what it holds is of no use when false), for a reader of many records.
bool ParseFileRecord(std::string_view record, TFileRecord& r);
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

}  // namespace rtl::fileset
