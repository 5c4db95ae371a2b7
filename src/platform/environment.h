#pragma once

#include <optional>
#include <string>

namespace selvor::platform {

// The value of an environment variable that is set and not empty.
std::optional<std::string> environment_value(const char *name);

// Whether an environment variable is set, even to an empty value.
bool environment_is_set(const char *name);

} // namespace selvor::platform
