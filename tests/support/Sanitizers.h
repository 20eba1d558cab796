#pragma once
// Whether this test program is built with a sanitizer: gcc says so by __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang by __has_feature. Header-only.

#if defined(__has_feature)
#define GW_TEST_HAS_FEATURE(x) __has_feature(x)
#else
#define GW_TEST_HAS_FEATURE(x) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || GW_TEST_HAS_FEATURE(address_sanitizer)
#define GW_TEST_ASAN 1
#else
#define GW_TEST_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__) || GW_TEST_HAS_FEATURE(thread_sanitizer)
#define GW_TEST_TSAN 1
#else
#define GW_TEST_TSAN 0
#endif

namespace gwtest {

// True in the instrumented builds (scripts/instrumented-build, scripts/tsan-tests), whose code
// runs several times slower than the main build's.
inline constexpr bool kInstrumented = GW_TEST_ASAN || GW_TEST_TSAN;

}  // namespace gwtest
