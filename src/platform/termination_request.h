#pragma once

#include <functional>

namespace selvor::platform {

// A request to end the process (SIGTERM: a logout, a service manager, `kill`) runs
// `on_request` on a thread of its own instead of ending the process at once; the last call
// wins. After a call with an empty function such a request is ignored: the program is already
// ending on its own.
void on_termination_request(std::function<void()> on_request);

} // namespace selvor::platform
