// How much memory a piece of work needs at its peak, for tests and benchmarks of memory bounds.
//
// PeakMemoryOf runs `work` in a child process of its own (fork), so nothing the caller did before
// counts: the child gives the memory its allocator holds free back to the system (so the work
// cannot reuse it unseen), sets its peak back to what it holds then (/proc/self/clear_refs),
// runs `work`, and reports how far its peak resident memory (VmHWM) rose above what it held then.
// Nothing when the measure could not be made (no /proc, `work` returned false, or the child
// failed). The caller must not have other threads that the child would need (fork copies only the
// calling thread).
//
//   const auto peak = test_support::PeakMemoryOf([&] { return Load(path) == 0; });
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace test_support {

[[nodiscard]] std::optional<size_t> PeakMemoryOf(const std::function<bool()>& work);

}  // namespace test_support
