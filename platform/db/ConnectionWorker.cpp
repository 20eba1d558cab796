#include "platform/db/ConnectionWorker.h"

#include "platform/db/OdbcConnection.h"
#include "platform/db/embedded/EmbeddedLink.h"
#include "platform/rtl/BusyWait.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"

namespace db {

TConnectionWorker::TConnectionWorker()
    : state_(std::make_shared<TState>()), thread_([state = state_] { Loop(*state); })
{
}

TConnectionWorker::~TConnectionWorker()
{
    bool idle = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->retired = true;
        idle = !state_->busy && state_->jobs.empty();
    }
    state_->wake.notify_all();
    if (idle)
        thread_.join();
    else
        thread_.detach();
}

std::shared_ptr<TConnectionJob> TConnectionWorker::Post(const std::shared_ptr<TLink>& link,
                                                        std::function<void(TLink&)> work)
{
    auto job = std::make_shared<TConnectionJob>();
    job->run = [link, work = std::move(work)] { work(*link); };
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(job);
    }
    state_->wake.notify_all();
    return job;
}

void TConnectionWorker::Loop(TState& state) noexcept
{
    for (;;) {
        std::shared_ptr<TConnectionJob> job;
        {
            std::unique_lock lock(state.mutex);
            state.wake.wait(lock, [&] { return state.retired || !state.jobs.empty(); });
            if (state.jobs.empty()) return;
            job = std::move(state.jobs.front());
            state.jobs.pop_front();
            state.busy = true;
        }
        std::exception_ptr error;
        try {
            job->run();
        } catch (...) {
            error = std::current_exception();
        }
        // What the work holds (its link too) goes before the waiting thread goes on: the
        // last owner of a given-up link closes it here, once the call lets it go.
        job->run = nullptr;
        {
            std::lock_guard lock(state.mutex);
            state.busy = false;
        }
        std::lock_guard lock(job->mutex);
        job->done = true;
        job->error = error;
        job->finished.notify_all();
    }
}

// ---- The connection that runs its work on a worker ------------------------------------------

TOdbcConnection::TOdbcConnection() = default;

TOdbcConnection::~TOdbcConnection() { Disconnect(); }

void TOdbcConnection::SetTimeouts(const TOdbcTimeouts& timeouts)
{
    timeouts_ = timeouts;
    if (link_) link_->SetQueryTimeout(timeouts.query);
}

void TOdbcConnection::SetCancelGrace(std::chrono::milliseconds grace)
{
    cancelGrace_ = grace;
    if (link_) link_->SetCancelGrace(grace);
}

void TOdbcConnection::Connect(const std::string& connectionString)
{
    Disconnect();
    // The backend is chosen here, once: everything after speaks to the link and its statements.
    std::shared_ptr<TLink> link;
    if (const std::optional<TEmbeddedTarget> embedded = EmbeddedTargetOf(connectionString))
        link = std::make_shared<TEmbeddedLink>(*embedded, timeouts_);
    else
        link = std::make_shared<TOdbcLink>(timeouts_);
    link->SetCancelGrace(cancelGrace_);
    // A connect that fails or is given up takes its worker with it.
    auto worker = std::make_unique<TConnectionWorker>();
    WaitJob(link, *worker->Post(link, [connectionString](TLink& l) { l.Connect(connectionString); }));
    link_ = std::move(link);
    worker_ = std::move(worker);
}

void TOdbcConnection::Disconnect() noexcept
{
    try {
        Settle();
    } catch (...) {
        rtl::LogCurrentException("TOdbcConnection: waiting for the started work before closing");
    }
    // Work still running (a wait for it was under way) runs on alone with its own link, and
    // its worker ends after it.
    started_.reset();
    link_.reset();
    worker_.reset();
}

const std::string& TOdbcConnection::CompletedString() const noexcept
{
    static const std::string none;
    return link_ ? link_->CompletedString() : none;
}

void TOdbcConnection::RunWork(std::function<void(TLink&)> work)
{
    if (!link_) throw EDatabaseError("Connection is not open");
    // Only a paint handler could get here while work runs; the driver would serve it after
    // the work, or never.
    if (running_) throw EDatabaseError("The connection is busy with another request");
    Settle();
    if (!link_) throw EDatabaseError("Connection is not open");
    running_ = true;
    rtl::TScopeExit done([this] { running_ = false; });
    rtl::TScopeExit gone([this] { DropLinkIfGone(); });
    // The wait holds its own link: a paint handler may close the connection meanwhile.
    const std::shared_ptr<TLink> link = link_;
    WaitJob(link, *worker_->Post(link, std::move(work)));
}

bool TOdbcConnection::Start(std::function<void(TLink&)> work)
{
    if (!Connected() || running_ || started_) return false;
    started_ = worker_->Post(link_, std::move(work));
    return true;
}

void TOdbcConnection::Settle()
{
    if (!started_) return;
    if (running_) throw EDatabaseError("The connection is busy with another request");
    running_ = true;
    rtl::TScopeExit done([this] { running_ = false; });
    const std::shared_ptr<TConnectionJob> job = std::move(started_);
    rtl::TScopeExit gone([this] { DropLinkIfGone(); });
    const std::shared_ptr<TLink> link = link_;
    WaitJob(link, *job);
}

void TOdbcConnection::DropLinkIfGone() noexcept
{
    // Given up: the worker inside the driver closes the connection once it gets out, and
    // ends. Lost: nothing more can be done on it.
    if (link_ && (link_->Abandoned() || link_->Lost())) {
        link_.reset();
        worker_.reset();
    }
}

bool TOdbcConnection::Working() const
{
    if (!started_) return false;
    std::lock_guard lock(started_->mutex);
    return !started_->done;
}

void TOdbcConnection::WaitJob(const std::shared_ptr<TLink>& link, TConnectionJob& job)
{
    TLink::TWatch watch;
    {
        rtl::TBusyWait busy;
        std::unique_lock lock(job.mutex);
        while (!busy.Wait(lock, job.finished, [&] { return job.done; })) {
            lock.unlock();
            const bool giveUp = link->Overdue(watch);
            lock.lock();
            if (giveUp && !job.done) {
                link->Abandon();
                lock.unlock();
                TLink::RaiseNoAnswer(watch.timeout);
            }
        }
    }
    if (job.error) std::rethrow_exception(job.error);
}

bool TOdbcConnection::Settled() noexcept
{
    try {
        Settle();
        return true;
    } catch (...) {
        rtl::LogCurrentException("TOdbcConnection: waiting for the started work");
        return false;
    }
}

std::string TOdbcConnection::InfoText(SQLUSMALLINT infoType)
{
    return Settled() && link_ ? link_->InfoText(infoType) : std::string();
}

std::uint32_t TOdbcConnection::InfoUInt32(SQLUSMALLINT infoType)
{
    return Settled() && link_ ? link_->InfoUInt32(infoType) : 0;
}

std::uint16_t TOdbcConnection::InfoUInt16(SQLUSMALLINT infoType)
{
    return Settled() && link_ ? link_->InfoUInt16(infoType) : 0;
}

}  // namespace db
