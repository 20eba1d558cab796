#pragma once
// A word processor to print documents through, reached as an outside program.
//
// A print run makes these calls, in this order: FileOpen (the document), InsertFile (a file
// to print along with it; only after FileOpen), StartOfDocument, AppMinimize, FilePrint,
// FileClose, FileExit.
//
// The one word processor here is an office suite that prints from its command line
// ("soffice", else "libreoffice", found in PATH). It keeps no session between calls: FilePrint
// starts it once, without a window and on a profile folder of its own made for this run (so
// it never touches the user's profile nor hands the job to an office already open), prints
// the opened document and then each inserted file, as one job each, and waits until it has
// ended. The program gets its arguments as a list, never through a shell, and every file as
// an absolute path, so blanks, quotes or a leading "-" in a name mean nothing to it.
//
// Promises:
// - CreateWordProcessor answers nullptr when no such program is in PATH.
// - FileOpen and InsertFile refuse a file that is not there, and FilePrint one that did not
//   print (the program could not start, ended with a failure or ran past the time allowed,
//   when it is killed): EWordProcessorError naming what failed, with the last lines the
//   program wrote (its own words on why). The program runs in a process group of its own
//   (rtl::RunWatched): the calling thread's windows are painted while it runs, Escape stops it
//   (EAbort), and whatever way it ends, what it started ends with it; of its output only a
//   bounded tail is kept.
// - The profile folder is deleted by FileExit, and by the destructor when a failure came
//   first.

#include <memory>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace rtl {

class EWordProcessorError : public Exception {
    using Exception::Exception;
};

class IWordProcessor {
public:
    virtual ~IWordProcessor() = default;
    // Opens the document the run prints.
    virtual void FileOpen(const std::string& path) = 0;
    // Adds a file's content to the open document.
    virtual void InsertFile(const std::string& path) = 0;
    // Goes to the document's start, where printing begins.
    virtual void StartOfDocument() = 0;
    // Keeps the word processor out of the user's way while it prints.
    virtual void AppMinimize() = 0;
    // Prints the open document on the default printer.
    virtual void FilePrint() = 0;
    // Closes the document without saving it.
    virtual void FileClose() = 0;
    // Ends the word processor.
    virtual void FileExit() = 0;
};

// The office suite found in PATH; nullptr when there is none. `timeoutMs` bounds how long
// FilePrint waits for it (an office starting on a fresh profile takes several seconds).
std::unique_ptr<IWordProcessor> CreateWordProcessor(int timeoutMs = 180000);

}  // namespace rtl
