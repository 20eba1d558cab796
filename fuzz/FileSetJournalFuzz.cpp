// Fuzz target of the page-set journal reader (rtl/FileSetJournal.h): the bytes are a journal,
// read in chunks of a fuzzed size (the first byte), a fuzzed number of records one by one and
// the rest all at once (as recovery reads the records after the header). The reader hands out
// exactly the records a plain split at each NUL gives, less the last piece (no NUL ends it) and
// the pieces longer than a record may be; a record parses exactly when it is one a set could
// have written (said plainly below), reads back as the same text, and names a file in the set's
// folder or its images folder only; the journal counts as committed exactly when it ends with
// the commit mark.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/FileSetJournal.h"

namespace {

using namespace rtl::fileset;

std::vector<std::string> SplitRecords(std::string_view bytes)
{
    std::vector<std::string> records;
    for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos; bytes.remove_prefix(end + 1))
        if (end <= kMaxRecord) records.emplace_back(bytes.substr(0, end));
    return records;
}

// "<16 lowercase hex digits> [images/]<name>", the name neither "", "." nor "..", without "/"
// or NUL, and none of the set's own hidden files: byte by byte.
bool IsSetsRecord(std::string_view record)
{
    if (record.size() < 18 || record[16] != ' ') return false;
    for (const char c : record.substr(0, 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    std::string_view name = record.substr(17);
    if (name.starts_with("images/")) name.remove_prefix(7);
    if (name.empty() || name == "." || name == ".." || name.starts_with(".gw-")) return false;
    for (const char c : name)
        if (c == '/' || c == '\0') return false;
    return true;
}

void CheckRecord(std::string_view record)
{
    const std::optional<TFileRecord> r = ParseFileRecord(record);
    fuzz::Check(r.has_value() == IsSetsRecord(record), "a record parses exactly when a set could have written it");
    if (!r) return;
    fuzz::Check(FileRecordText(r->hex, r->inImages, r->name) == record, "a record reads back as its text");
    fuzz::Check(r->hex.size() == kHexDigits && r->hex.find_first_not_of("0123456789abcdef") == std::string_view::npos,
                "16 lowercase hex digits");
    fuzz::Check(!r->name.empty() && r->name != "." && r->name != ".." && r->name.find('/') == std::string_view::npos &&
                    !r->name.starts_with(".gw-"),
                "a plain name that is none of the set's own");
    fuzz::Check(TemporaryName(r->hex).size() == 4 + kHexDigits + 4 && IsTemporaryName(TemporaryName(r->hex)) &&
                    NameId(TemporaryName(r->hex)) == r->id,
                "the temporary's name carries the record's number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 700);
    const std::size_t oneByOne = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    static fuzz::InputFile file;
    const int fd = ::open(file.Hold(bytes).c_str(), O_RDONLY | O_CLOEXEC);
    fuzz::Check(fd >= 0, "open");

    const std::vector<std::string> expected = SplitRecords(bytes);
    TJournalReader reader(fd, chunk);
    std::string_view record;
    std::size_t n = 0;
    const auto check = [&](std::string_view record) {
        fuzz::Check(n < expected.size() && record == expected[n], "the records a split gives, in order");
        CheckRecord(record);
        ++n;
    };
    while (n < oneByOne && reader.Next(record)) check(record);
    if (n == oneByOne) reader.ForEach(check);
    fuzz::Check(!reader.Failed() && n == expected.size(), "every record, none more");
    const bool marked = bytes.size() >= kCommittedTail.size() && std::string_view(bytes).ends_with(kCommittedTail);
    fuzz::Check(IsCommitted(fd, static_cast<off_t>(bytes.size())) == marked, "committed when it ends with the mark");
    ::close(fd);
    return 0;
}
