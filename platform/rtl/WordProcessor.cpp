#include "platform/rtl/WordProcessor.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Process.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <system_error>
#include <vector>

namespace rtl {

namespace {

// An office suite driven through its command line. The calls before FilePrint only gather
// what it is to print, since each start of the program is a run of its own.
class TOfficeCommandLine : public IWordProcessor {
public:
    TOfficeCommandLine(std::string program, int timeoutMs) : program_(std::move(program)), timeoutMs_(timeoutMs) {}
    ~TOfficeCommandLine() override { RemoveProfile(); }
    TOfficeCommandLine(const TOfficeCommandLine&) = delete;
    TOfficeCommandLine& operator=(const TOfficeCommandLine&) = delete;

    void FileOpen(const std::string& path) override { files_ = {Existing(path)}; }

    void InsertFile(const std::string& path) override
    {
        if (files_.empty()) throw EWordProcessorError("No document is open to insert \"" + path + "\" into.");
        files_.push_back(Existing(path));
    }

    // It prints every file from its start, and shows no window to minimise.
    void StartOfDocument() override {}
    void AppMinimize() override {}

    void FilePrint() override
    {
        if (files_.empty()) throw EWordProcessorError("No document is open to print.");
        if (profile_.empty()) profile_ = CreateTempFolder("gw-office-");
        if (profile_.empty()) throw EWordProcessorError("Cannot create a profile folder for " + program_ + ".");
        const QString profileUrl = QUrl::fromLocalFile(QString::fromStdString(profile_)).toString(QUrl::FullyEncoded);
        std::vector<std::string> args{"--headless", "--norestore",
                                      "-env:UserInstallation=" + profileUrl.toStdString(), "-p"};
        args.insert(args.end(), files_.begin(), files_.end());
        const TWatchedRun run = RunWatched(program_, args, timeoutMs_, kOutputTail);
        if (run.stopped) throw EAbort("Printing was stopped.");
        if (run.ended && run.exitCode == 0) return;
        const std::string what = "The word processor " + program_;
        if (!run.started) throw EWordProcessorError(what + " could not be started.");
        if (!run.ended)
            throw EWordProcessorError(what + " did not finish printing \"" + files_.front() + "\" within " +
                                      std::to_string(timeoutMs_ / 1000) + " seconds." + Said(run.tail));
        throw EWordProcessorError(what + " could not print \"" + files_.front() + "\" (exit code " +
                                  std::to_string(run.exitCode) + ")." + Said(run.tail));
    }

    // Nothing was changed by printing: there is nothing to save.
    void FileClose() override { files_.clear(); }
    void FileExit() override { RemoveProfile(); }

private:
    // Of what the office wrote, the message keeps the last lines: why it failed, in its own words.
    static constexpr std::size_t kOutputTail = 2048;
    static std::string Said(std::string tail)
    {
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
        // A tail cut short starts at its first whole line.
        if (tail.size() >= kOutputTail) {
            const std::size_t line = tail.find('\n');
            if (line != std::string::npos) tail.erase(0, line + 1);
        }
        return tail.empty() ? std::string() : "\r\n" + tail;
    }

    // The absolute path of a file that is there: the program reads a relative name from its
    // own folder, and one that starts with "-" as an option.
    static std::string Existing(const std::string& path)
    {
        std::error_code ec;
        const std::string full = std::filesystem::absolute(path, ec).string();
        if (ec || !FileExists(full)) throw EWordProcessorError("The document \"" + path + "\" is not there.");
        return full;
    }

    void RemoveProfile() noexcept
    {
        if (profile_.empty()) return;
        try {
            DeleteTree(profile_);
        } catch (...) {
            LogCurrentException("TOfficeCommandLine: removing the profile folder");
        }
        profile_.clear();
    }

    std::string program_;
    int timeoutMs_;
    std::vector<std::string> files_;
    std::string profile_;
};

}  // namespace

std::unique_ptr<IWordProcessor> CreateWordProcessor(int timeoutMs)
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const std::string program = FindExecutable(name);
        if (!program.empty()) return std::make_unique<TOfficeCommandLine>(program, timeoutMs);
    }
    return nullptr;
}

}  // namespace rtl
