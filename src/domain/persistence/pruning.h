#pragma once

#include "domain/persistence/sweeps.h"
#include "domain/persistence/tree_write_plan.h"

#include <set>
#include <string>

namespace selvor::persistence {

// The last step of a tree write: deletions for the files of removed workspaces, files of the
// active workspace no longer planned (`keep` besides), stored responses no workspace refers to,
// body files no response refers to, and sessions of removed workspaces. A workspace folder in
// `kept_folders` is never taken for a removed one.
void prune_data_folder(TreeWritePlan &plan, const std::filesystem::path &root,
                       const std::string &active_workspace,
                       const std::set<std::string> &workspace_ids, const PathSet &keep,
                       const PathSet &kept_folders = {});

} // namespace selvor::persistence
