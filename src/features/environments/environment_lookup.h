#pragma once

#include <optional>
#include <string>

namespace selvor {

struct SelvorApp;

// Whether the id names "__globals__", a workspace environment or a collection's environment.
bool environment_exists(const SelvorApp &app, const std::string &id);

// The environment in force for the active tab: its collection's selected environment, else
// the first workspace environment, else that collection's first one.
std::optional<std::string> environment_in_force(const SelvorApp &app);

} // namespace selvor
