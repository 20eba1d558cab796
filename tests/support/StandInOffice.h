#pragma once
// A stand-in for the office program the word processor drives: a small shell script put in
// a folder that becomes the whole PATH (so no real office is found), with TMPDIR pointed at a
// folder of the test's own. When it runs it records its arguments one a line, the content of
// the last file it was given, and whether the profile folder it was told to use was there;
// then, as it was made, it starts a child of its own that would outlive it, floods its output,
// says a last line on its error output, and ends with its exit code (or sleeps, for a program
// that hangs).
// Everything the test changed in the environment is put back when the object goes.
// Header-only.

#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Files.h"
#include "tests/support/Waits.h"

namespace gwtest {

class TStandInOffice {
public:
    TStandInOffice()
    {
        Keep("PATH");
        Keep("TMPDIR");
        rtl::CreateDir(Path("bin"));
        rtl::CreateDir(Path("tmp"));
        setenv("PATH", Path("bin").c_str(), 1);
        setenv("TMPDIR", Path("tmp").c_str(), 1);
    }
    ~TStandInOffice()
    {
        for (const auto& [name, value] : kept_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    TStandInOffice(const TStandInOffice&) = delete;
    TStandInOffice& operator=(const TStandInOffice&) = delete;

    bool Valid() const { return dir_.isValid(); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    // The folder TMPDIR names.
    std::string TempFolder() const { return Path("tmp"); }

    // What the stand-in does after recording its run.
    struct TBehaviour {
        int exitCode = 0;
        bool hang = false;             // sleeps for a minute before it ends
        bool forkChild = false;        // starts a child that sleeps for five minutes (ChildPid)
        long long floodBytes = 0;      // writes that many bytes of output lines
        std::string lastWords;         // a line on its error output, after the flood
    };

    // Puts the stand-in in PATH as `name`, ending with `exitCode`; `hang` makes it sleep.
    void Install(const std::string& name = "soffice", int exitCode = 0, bool hang = false)
    {
        TBehaviour b;
        b.exitCode = exitCode;
        b.hang = hang;
        Install(name, b);
    }
    void Install(const std::string& name, const TBehaviour& b)
    {
        const std::string out = dir_.path().toStdString();
        std::string script = "#!/bin/sh\n"
                             "out='" + out + "'\n"
                             "printf '%s\\n' \"$@\" > \"$out/args\"\n"
                             "last=\n"
                             "for a; do\n"
                             "  last=$a\n"
                             "  case $a in -env:UserInstallation=file://*)\n"
                             "    if [ -d \"${a#-env:UserInstallation=file://}\" ]; then : > \"$out/profile\"; fi;;\n"
                             "  esac\n"
                             "done\n"
                             "/bin/cat \"$last\" > \"$out/content\"\n";
        if (b.forkChild) script += "/bin/sleep 300 &\necho $! > \"$out/child\"\n";
        if (b.floodBytes > 0)
            script += "/usr/bin/yes 'the office says this again and again' | /usr/bin/head -c " +
                      std::to_string(b.floodBytes) + "\n";
        if (!b.lastWords.empty()) script += "printf '%s\\n' '" + b.lastWords + "' >&2\n";
        if (b.hang) script += "/bin/sleep 60\n";
        script += "exit " + std::to_string(b.exitCode) + "\n";
        rtl::WriteStringToFile(Path("bin/" + name), script);
        chmod(Path("bin/" + name).c_str(), 0755);
    }
    // PATH without any office program.
    void Remove(const std::string& name = "soffice") { rtl::DeleteFile(Path("bin/" + name)); }

    bool Ran() const { return rtl::FileExists(Path("args")); }
    std::vector<std::string> Args() const
    {
        std::vector<std::string> lines;
        if (!Ran()) return lines;
        std::istringstream in(rtl::ReadFileToString(Path("args")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The last file it was given, as it read it while it ran.
    std::string Content() const { return rtl::FileExists(Path("content")) ? rtl::ReadFileToString(Path("content")) : ""; }
    bool ProfileWasThere() const { return rtl::FileExists(Path("profile")); }
    // The child a run started (forkChild), 0 when none did.
    int ChildPid() const
    {
        return rtl::FileExists(Path("child")) ? std::atoi(rtl::ReadFileToString(Path("child")).c_str()) : 0;
    }
    // Whether the process `pid` still runs (a zombie waiting for its parent counts as ended).
    static bool Runs(int pid)
    {
        if (pid <= 0) return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }
    // Waits until the process `pid` no longer runs; false when it still runs after the hang
    // bound. (A process killed goes once the kernel gets to it, which a busy machine delays.)
    static bool Ends(int pid)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
        while (Runs(pid) && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !Runs(pid);
    }
    // Forgets what the last run recorded.
    void Clear() const
    {
        for (const char* f : {"args", "content", "profile", "child"}) rtl::DeleteFile(Path(f));
    }

private:
    void Keep(const char* name)
    {
        const char* value = std::getenv(name);
        kept_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    QTemporaryDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace gwtest
