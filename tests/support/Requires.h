#pragma once
// What a test needs of the machine beyond the build: an X server, a window manager, the
// PostgreSQL test server, a program of the test packages (LibreOffice, gnumeric, tidy), a
// mount namespace for the full-disk cases.
//
// A test without it stops with GW_MISSING(kind, why):
// - outside CI it is skipped, its line reading "needs <kind>: <why>", so a developer without
//   a server still runs the rest;
// - under CI (CI=true) it fails with the same words: a green CI run must mean that every class
//   of test ran, not that a missing server turned a class into skips.
// `scripts/test-summary` counts skipped tests by <kind> at the end of a run; a skip that names
// no kind is one the test makes by design (a case that does not apply to a backend).
// Header-only; needs only GoogleTest.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace gwtest {

// The kinds a skip is counted by. Keep them in step with scripts/test-summary.
inline constexpr const char* kXServer = "an X server";
inline constexpr const char* kWindowManager = "a window manager";
inline constexpr const char* kPostgres = "the PostgreSQL test server";
inline constexpr const char* kTestPackage = "a test package";
// A file system of a few KiB mounted in a mount namespace of the test's own (as root).
inline constexpr const char* kMountNamespace = "a mount namespace";

// True when the run is CI's: the variable CI set to "true" in any case (services spell it
// "true" or "True"), or "1".
inline bool UnderCI()
{
    const char* ci = std::getenv("CI");
    if (ci == nullptr) return false;
    const std::string_view value(ci);
    if (value == "1") return true;
    return value.size() == 4 && std::tolower(static_cast<unsigned char>(value[0])) == 't' &&
           std::tolower(static_cast<unsigned char>(value[1])) == 'r' &&
           std::tolower(static_cast<unsigned char>(value[2])) == 'u' &&
           std::tolower(static_cast<unsigned char>(value[3])) == 'e';
}

}  // namespace gwtest

// Ends the current test function (or SetUp) because `kind` is missing; `why` is streamed.
// Skips outside CI, fails under CI.
#define GW_MISSING(kind, why)                                                                   \
    do {                                                                                        \
        if (::gwtest::UnderCI())                                                                \
            GTEST_FAIL() << "CI cannot run this test without " << (kind) << ": " << why;        \
        else                                                                                    \
            GTEST_SKIP() << "needs " << (kind) << ": " << why;                                  \
    } while (false)
