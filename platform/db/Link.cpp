#include "platform/db/Link.h"

#include <thread>

#include "platform/db/DbErrors.h"

namespace db {

namespace {

// A backend that has its own timeout reports it with its own message first.
constexpr std::chrono::seconds kCancelAfterTimeout{1};

}  // namespace

TLink::TLink(const TOdbcTimeouts& timeouts) : loginTimeout_(timeouts.login), queryTimeout_(timeouts.query) {}

TLink::~TLink() = default;

void TLink::RaiseNoAnswer(int seconds)
{
    const std::string answer = "The database did not answer within " + std::to_string(seconds) +
                               (seconds == 1 ? " second." : " seconds.");
    throw EADOError("The connection to the database was lost.\n" + answer, {{kNoAnswerState, 0, answer}}, true);
}

TLink::TCall::TCall(TLink& link, void* cancelTarget, int timeoutSeconds) noexcept : link_(link)
{
    // Only this thread writes these: plain stores in order (release) publish the call whole to
    // a watcher that reads `callActive_` and `callSerial_` first.
    link_.callTimeout_.store(timeoutSeconds, std::memory_order_relaxed);
    link_.callTarget_.store(cancelTarget, std::memory_order_relaxed);
    link_.callSerial_.store(link_.callSerial_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    link_.callActive_.store(true, std::memory_order_release);
}

TLink::TCall::~TCall()
{
    link_.callActive_.store(false);
    // A cancel that saw this call still active may be using its target: wait for it. One that
    // starts later sees the call ended and leaves the target alone (see Cancel).
    if (link_.cancelling_.load()) std::lock_guard wait(link_.cancelMutex_);
    link_.callTarget_.store(nullptr, std::memory_order_relaxed);
}

bool TLink::Overdue(TWatch& watch)
{
    const auto now = std::chrono::steady_clock::now();
    // Never blocks: a cancel may itself hang, and the waiting thread must still give up.
    const bool active = callActive_.load(std::memory_order_acquire);
    const std::uint64_t serial = callSerial_.load(std::memory_order_acquire);
    const int timeout = callTimeout_.load(std::memory_order_relaxed);
    // The cancelled call has returned: the work goes on, and so does the watch.
    if (watch.cancelled && (!active || serial != watch.serial)) watch.cancelled = false;
    if (active && serial != watch.seen) {
        watch.seen = serial;
        watch.seenSince = now;
    }
    if (!watch.cancelled && active && timeout > 0 &&
        now >= watch.seenSince + std::chrono::seconds(timeout) + kCancelAfterTimeout) {
        watch.cancelled = true;
        watch.serial = serial;
        watch.since = now;
        watch.timeout = timeout;
        if (callTarget_.load() != nullptr)
            std::thread([self = shared_from_this(), serial] { self->Cancel(serial); }).detach();
    }
    return watch.cancelled && now >= watch.since + cancelGrace_.load();
}

void TLink::Cancel(std::uint64_t serial) noexcept
{
    std::lock_guard lock(cancelMutex_);
    // Said before looking at the call, and the call says it ended before looking at this (both
    // in the one order of sequentially consistent operations): so either the ending call waits
    // for this cancel, or this cancel sees the call ended. A call seen active with this serial
    // therefore cannot end, nor another start, until this is done.
    cancelling_.store(true);
    if (callActive_.load() && callSerial_.load() == serial) {
        void* const target = callTarget_.load();
        if (target != nullptr) Interrupt(target);  // null: a call that cannot be cancelled
    }
    cancelling_.store(false);
}

TStatement::~TStatement() = default;

std::optional<std::string> TStatement::Pattern(const TLink& link, const std::optional<std::string>& name)
{
    if (!name) return std::nullopt;
    const std::string escape = link.InfoText(SQL_SEARCH_PATTERN_ESCAPE);
    if (escape.empty()) return name;
    std::string out;
    for (char c : *name) {
        if (escape.find(c) != std::string::npos) {
            // Drivers disagree on an escaped escape character (PostgreSQL's driver reads
            // "\\" as two backslashes), so it is matched by the one-character wildcard
            // instead; the rows are compared with the name exactly afterwards.
            out += '_';
            continue;
        }
        if (c == '_' || c == '%') out += escape;
        out += c;
    }
    return out;
}

std::string TStatement::TextOf(SQLUSMALLINT column)
{
    std::string value;
    if (!GetText(column, value)) value.clear();
    return value;
}

std::optional<std::int64_t> TStatement::IntOf(SQLUSMALLINT column)
{
    std::int64_t value = 0;
    if (!GetInt64(column, value)) return std::nullopt;
    return value;
}

}  // namespace db
