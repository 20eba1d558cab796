#pragma once
// Memory that is about to be written whole, faulted in at once.
//
// A fresh mapping is given one page at a time, each on its first write; a buffer of
// megabytes filled in one go pays a fault per 4 KiB page, and under a hypervisor every fault
// is an exit to it. FaultIn asks the kernel for all of them in one call.
//
// Promises: FaultIn(block, size) leaves every whole page inside [block, block + size) present
// and writable, and touches nothing outside them. What those pages held is not kept: a kernel
// without MADV_POPULATE_WRITE gets a zero written into each page instead, so it is only for
// memory whose contents are written next (fresh blocks, a vector's reserved capacity).
// Failure is no error: the pages then fault in on their first write, as they would have.

#include <cstddef>

namespace rtl {

void FaultIn(void* block, std::size_t size);

}  // namespace rtl
