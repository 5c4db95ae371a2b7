#pragma once

#include <string_view>

namespace selvor::platform {

// Names the calling thread for debuggers and process listings (at most 15 bytes are kept).
void set_current_thread_name(std::string_view name);

} // namespace selvor::platform
