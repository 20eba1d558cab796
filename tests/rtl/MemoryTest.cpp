// Faulting memory in touches only the whole pages inside the range it is given: a vector's
// capacity seldom starts or ends on a page boundary, and the bytes around it belong to others.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <unistd.h>

#include "platform/rtl/Memory.h"

namespace {

TEST(MemoryTest, FaultInLeavesWhatLiesOutsideTheWholePagesAlone)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    struct TCase {
        const char* name;
        std::size_t from, size;  // from the first page boundary of the buffer
    };
    const std::vector<TCase> cases{
        {"whole pages", page, 2 * page},
        {"ragged both ends", page + 100, 3 * page - 200},
        {"ragged start", 17, 2 * page - 17},
        {"less than a page", page + 10, page - 20},
        {"across one boundary, no whole page", page - 50, 100},
        {"nothing", page, 0},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<std::uint8_t> buffer(6 * page, 0xAB);
        const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::size_t lead = (page - base % page) % page;
        std::uint8_t* const start = buffer.data() + lead + t.from;
        rtl::FaultIn(start, t.size);
        const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + t.size) / page * page;
        std::size_t changed = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::uintptr_t at = base + i;
            const bool inside = at >= first && at < end;
            if (!inside && buffer[i] != 0xAB) ++changed;
        }
        EXPECT_EQ(changed, 0u);
    }
}

}  // namespace
