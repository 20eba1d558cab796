#pragma once
// The bound of a test's wait for an event (a signal, a file, a window shown, a process ended):
// long enough that only a hang reaches it, never a machine busy with other builds. A test that
// waits for something to happen waits up to this; a figure about speed belongs in a benchmark
// (bench/). A short wait stays only where the test shows that something does NOT happen (a busy
// machine makes that pass more easily, never fail). Header-only.

namespace gwtest {

inline constexpr int kHangMs = 5 * 60 * 1000;

}  // namespace gwtest
