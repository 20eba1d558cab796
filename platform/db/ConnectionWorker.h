#pragma once
// The thread a connection runs its calls on (TOdbcConnection, OdbcConnection.h), one piece of
// work after another, for as long as its link is in use. A driver keeps per-thread state and
// the embedded database's library learns of its connections on the thread that opens them, so
// one thread per link also spares the process a thread start for every read step (a
// million-row result is read in a hundred).
//
// The thread and its queue share their state, so that a worker given up can finish its job
// after its owner is gone: destroying a worker joins an idle thread at once and leaves one
// inside a job (maybe inside a driver that never answers) to end by itself after it.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace db {

class TLink;

// One piece of work for the worker, and how it ended; waited for on `finished` under `mutex`.
struct TConnectionJob {
    std::function<void()> run;  // the work on its link; dropped before `done` is set
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

class TConnectionWorker {
public:
    TConnectionWorker();
    ~TConnectionWorker();
    TConnectionWorker(const TConnectionWorker&) = delete;
    TConnectionWorker& operator=(const TConnectionWorker&) = delete;

    // Queues `work(*link)`; the job holds the link until the work has run.
    std::shared_ptr<TConnectionJob> Post(const std::shared_ptr<TLink>& link, std::function<void(TLink&)> work);

private:
    struct TState {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::shared_ptr<TConnectionJob>> jobs;
        bool busy = false;
        bool retired = false;
    };
    // Runs every job posted, then ends once retired. Holds nothing of a job between jobs.
    static void Loop(TState& state) noexcept;

    std::shared_ptr<TState> state_;
    std::thread thread_;
};

}  // namespace db
