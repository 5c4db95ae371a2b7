#pragma once

#include <optional>
#include <string>

namespace selvor::platform {

// The value of an environment variable that is set and not empty.
std::optional<std::string> environment_value(const char *name);

} // namespace selvor::platform
