#pragma once

#include <functional>

namespace selvor::platform {

// A request to end the process (SIGTERM: a logout, a service manager, `kill`) runs
// `on_request` on a thread of its own instead of ending the process at once; the last call
// wins. An empty function gives the request its default again: a second one while the program
// ends on its own ends it at once.
void on_termination_request(std::function<void()> on_request);

} // namespace selvor::platform
