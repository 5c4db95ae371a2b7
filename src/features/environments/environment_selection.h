#pragma once

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
} // namespace selvor

// Choosing the environment of one tier alone, by id. The switcher chooses by name in both tiers
// at once (select_environment_by_name); these serve a choice of one environment, such as adding
// a variable to it.
namespace selvor::sidebar {

// The workspace's environment, or none: "Workspace environment: Dev" or "No workspace
// environment selected". An id no workspace environment has changes and says nothing.
void select_workspace_environment(SelvorApp &app, const std::optional<std::string> &id);
// The collection's environment, or none: "Shop: Dev" or "Shop: no environment selected". An
// unknown collection, or an id the collection has no environment with, changes and says
// nothing.
void select_collection_environment(SelvorApp &app, const std::string &collection_id,
                                   const std::optional<std::string> &environment_id);

} // namespace selvor::sidebar
