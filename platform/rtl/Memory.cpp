/*
 * Rounds the block inward to whole pages and has the kernel make them present and writable in one
 * call, or writes one byte into each page when that call fails.
 */
#include "platform/rtl/Memory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace rtl {

void FaultIn(void* block, std::size_t size)
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // The start rounds up and the end rounds down, so only whole pages are touched; with 4096-byte
    // pages, start 5000 and size 10000 give first 8192 and end 12288, one page.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + size) / page * page;
    if (end <= first) return;
    auto* const pages = reinterpret_cast<std::uint8_t*>(first);
    if (madvise(pages, end - first, MADV_POPULATE_WRITE) == 0) return;
    // The volatile store keeps each write from being dropped, so every page faults in.
    for (std::uintptr_t at = 0; at < end - first; at += page) static_cast<volatile std::uint8_t*>(pages)[at] = 0;
}

}  // namespace rtl
