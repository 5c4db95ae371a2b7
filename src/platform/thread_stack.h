#pragma once

#include <cstddef>
#include <functional>

namespace selvor::platform {

// Runs fn to its end on a thread of its own whose stack holds `bytes` (address space; the
// system commits pages as they are touched) and waits for it. Where no such thread can be
// made, fn runs on the calling thread. An exception fn throws comes back to the caller.
void run_with_stack(std::size_t bytes, const std::function<void()> &fn);

} // namespace selvor::platform
