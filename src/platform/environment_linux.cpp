/*
 * Reads environment variables in two ways: one treats an empty value as missing, the other asks
 * only whether the name exists.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace selvor::platform {

std::optional<std::string> environment_value(const char *name) {
  const char *value = std::getenv(name);
  if (!value || !*value)
    return std::nullopt;
  return std::string(value);
}

bool environment_is_set(const char *name) { return std::getenv(name) != nullptr; }

} // namespace selvor::platform
