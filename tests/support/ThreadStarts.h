#pragma once
// How many threads this process has started, whichever library started them: this file puts a
// pthread_create of its own in front of the C library's, which counts each call and hands it
// on; and how many threads it has now (/proc/self/task). For the tests and benchmarks that show
// how many threads a piece of work costs. Include it in exactly one source file of a program,
// since it defines that function.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace threadstarts {

inline std::atomic<std::uint64_t>& Started() noexcept
{
    static std::atomic<std::uint64_t> started{0};
    return started;
}

// Threads started since the process began (successful starts only).
inline std::uint64_t ThreadsStarted() noexcept { return Started().load(); }

// The threads the process has at this moment.
inline int LiveThreads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace threadstarts

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const int result = next(thread, attributes, start, argument);
    if (result == 0) threadstarts::Started().fetch_add(1);
    return result;
}
