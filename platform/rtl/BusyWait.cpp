/*
 * Waits on a condition variable in 50 ms slices; after 100 ms it fetches the process-wide host
 * once, begins its wait and paints between slices, and the destructor ends that wait only if Wait
 * began it.
 */
#include "platform/rtl/BusyWait.h"

#include <atomic>
#include <utility>

namespace rtl {

namespace {

constexpr std::chrono::milliseconds kQuietStart{100};
constexpr std::chrono::milliseconds kSlice{50};

std::atomic<IBusyWaitHost*>& Host()
{
    static std::atomic<IBusyWaitHost*> host{nullptr};
    return host;
}

}  // namespace

IBusyWaitHost* SetBusyWaitHost(IBusyWaitHost* host) { return Host().exchange(host); }

TBusyWait::TBusyWait() : started_(std::chrono::steady_clock::now()) {}

TBusyWait::~TBusyWait()
{
    if (host_ != nullptr) host_->EndBusyWait();
}

bool TBusyWait::StopRequested() { return host_ != nullptr && host_->TakeStopRequest(); }

bool TBusyWait::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                     const std::function<bool()>& ready)
{
    if (signal.wait_for(lock, kSlice, ready)) return true;
    // Quick waits return false here and never touch the host.
    if (std::chrono::steady_clock::now() - started_ < kQuietStart) return false;
    if (host_ == nullptr) {
        host_ = Host().load();
        if (host_ == nullptr) return false;
        host_->BeginBusyWait();
    }
    // Released while painting so the other thread can make ready() true; it is checked again after
    // relocking.
    lock.unlock();
    host_->PaintDuringBusyWait();
    lock.lock();
    return ready();
}

}  // namespace rtl
