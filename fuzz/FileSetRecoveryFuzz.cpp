// Fuzz target of the recovery of a page-set folder (rtl::RecoverFileSets) over a folder built
// from the input: pages, hidden temporaries in the folder and its images folder, an images
// folder that is a folder, a link out of the folder or a file, and journals that are a set's
// (committed or not, with records as a set writes them and hostile ones), raw bytes, pipes,
// links or folders, beside a folder "outside" that holds the same kinds of files. Recovery
// changes nothing outside the folder, brings no content into it that was not there, leaves no
// temporary behind once no journal is left, and a second recovery changes nothing more.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzSupport.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"

namespace {

namespace fs = std::filesystem;

const char* const kIds[] = {"0000000000000001", "00000000000000a2", "ffffffffffffffff", "0123456789abcdef"};
// What a record may name: as a set writes it, and as one that leads elsewhere.
const char* const kTargets[] = {"a.html", "b.html", "images/p.gif", "images/q.gif", "/pwn.html", "../pwn.html",
                                "images/../pwn.html", "sub/a.html", "images", ".gw-0000000000000001.tmp", "", "images/"};

// Every entry below `folder`, links not followed: the content of a plain file, "->target" for
// a link, "<dir>" or "<other>".
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), folder);
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            entries[relative] = "->" + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(status))
            entries[relative] = rtl::ReadFileToString(it->path().string());
        else if (fs::is_directory(status))
            entries[relative] = "<dir>";
        else
            entries[relative] = "<other>";
    }
    return entries;
}

// Writes a file; one the builder cannot write (its folder is a file) is left out, and so is
// one whose place holds anything but a plain file: opening a pipe would wait for a reader.
void Put(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    const fs::file_status there = fs::status(path, ec);
    if (fs::exists(there) && !fs::is_regular_file(there)) return;
    try {
        rtl::WriteStringToFile(path.string(), text);
    } catch (const std::exception&) {
        // Nothing to build there.
    }
}

std::string Journal(FuzzedDataProvider& input)
{
    std::string bytes;
    if (input.ConsumeBool()) bytes += std::string("gridweaver file set 1") + '\0';
    const int records = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < records; ++i) {
        if (input.ConsumeIntegralInRange(0, 5) == 0) {
            bytes += input.ConsumeRandomLengthString(40);
        } else {
            bytes += kIds[input.ConsumeIntegralInRange(0, 3)];
            bytes += ' ';
            bytes += kTargets[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kTargets) - 1)];
        }
        bytes += '\0';
    }
    if (input.ConsumeBool()) bytes += std::string("COMMIT") + '\0';
    return bytes;
}

void Build(FuzzedDataProvider& input, const fs::path& site, const fs::path& outside)
{
    std::error_code ec;
    int token = 0;
    const auto content = [&] { return "content " + std::to_string(++token); };
    const int steps = input.ConsumeIntegralInRange(0, 14);
    for (int i = 0; i < steps && input.remaining_bytes() > 0; ++i) {
        const std::string id = kIds[input.ConsumeIntegralInRange(0, 3)];
        const bool inOutside = input.ConsumeIntegralInRange(0, 4) == 0;
        const fs::path folder = inOutside ? outside : site;
        switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0: Put(folder / (input.ConsumeBool() ? "a.html" : "b.html"), content()); break;
        case 1: Put(folder / (".gw-" + id + ".tmp"), content()); break;
        case 2:
            fs::create_directory(folder / "images", ec);
            Put(folder / "images" / (".gw-" + id + ".tmp"), content());
            break;
        case 3:
            if (!fs::exists(fs::symlink_status(site / "images")))
                fs::create_directory_symlink(outside, site / "images", ec);
            break;
        case 4:
            if (!fs::exists(fs::symlink_status(site / "images"))) Put(site / "images", content());
            break;
        case 5: Put(folder / (".gw-" + id + ".journal"), Journal(input)); break;
        case 6: {
            const fs::path journal = folder / (".gw-" + id + ".journal");
            if (fs::exists(fs::symlink_status(journal))) break;
            switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0: ::mkfifo(journal.c_str(), 0600); break;
            case 1: fs::create_symlink(outside / "b.html", journal, ec); break;
            default: fs::create_directory(journal, ec); break;
            }
            break;
        }
        default:
            // A temporary under a link's name.
            fs::create_symlink(outside / "a.html", folder / (".gw-" + id + ".tmp"), ec);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const fs::path top = fs::path(fuzz::ScratchFolder()) / "recovery";
    const fs::path site = top / "site", outside = top / "outside";
    std::error_code ec;
    fs::remove_all(top, ec);
    fs::create_directories(site);
    fs::create_directories(outside);
    Build(input, site, outside);

    const auto siteBefore = Snapshot(site);
    const auto outsideBefore = Snapshot(outside);
    rtl::TLogCapture quiet;
    rtl::RecoverFileSets(site.string());

    fuzz::Check(Snapshot(outside) == outsideBefore, "nothing outside the folder changes");
    std::vector<std::string> contents;
    for (const auto& [path, text] : siteBefore) contents.push_back(text);
    const auto siteAfter = Snapshot(site);
    bool journalLeft = false;
    for (const auto& [path, text] : siteAfter) {
        fuzz::Check(std::find(contents.begin(), contents.end(), text) != contents.end(), "no content comes from elsewhere");
        const std::string name = fs::path(path).filename().string();
        if (name.ends_with(".journal")) journalLeft = true;
    }
    for (const auto& entry : fs::directory_iterator(top)) {
        const std::string name = entry.path().filename().string();
        fuzz::Check(name == "site" || name == "outside", "no file beside the folder");
    }
    const fs::file_status images = fs::symlink_status(site / "images");
    if (!journalLeft && !fs::is_symlink(images) && !fs::is_regular_file(images)) {
        for (const auto& [path, text] : siteAfter) {
            const std::string name = fs::path(path).filename().string();
            const bool temporary = name.starts_with(".gw-") && name.ends_with(".tmp") && text.rfind("->", 0) != 0;
            const fs::path parent = fs::path(path).parent_path();
            fuzz::Check(!temporary || !(parent.empty() || parent == "images"), "no temporary outlives the journals");
        }
    }
    rtl::RecoverFileSets(site.string());
    fuzz::Check(Snapshot(site) == siteAfter, "a second recovery changes nothing");
    return 0;
}
