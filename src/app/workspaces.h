#pragma once

#include "app/services/load_problems.h"
#include "core/profile_tree.h"
#include "domain/response/last_response_mark.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

struct SelvorApp;

// The name a new workspace gets: trimmed ("Workspace" when blank), then " 2", " 3", ... until
// no workspace has it; names compare byte by byte with ASCII case ignored.
std::string unique_workspace_name(const std::vector<WorkspaceEntry> &workspaces,
                                  std::string_view typed);

// The positions of the workspaces whose name holds the trimmed, lower-cased query; every
// position for a blank query.
std::vector<size_t> filter_workspaces_by_name(const std::vector<WorkspaceEntry> &workspaces,
                                              std::string_view query);

// What a background workspace load hands back.
struct LoadedWorkspace {
  ProfileTree data;
  LoadProblems problems;
  // How the kept responses of its history ended, by entry id: the rows' "200 \u00b7" marks.
  std::vector<std::pair<std::string, LastResponseMark>> history_marks;
};

class CollectionStorageServices;

// Reads the stored responses of the loaded session's tabs into `data.tab_responses`, each
// once, ready to show, and the marks of its history's kept responses; off the main thread.
void read_kept_responses(CollectionStorageServices &storage, LoadedWorkspace &loaded);

// Completes a background switch to `target` started with `token`: nothing when a newer switch
// or another path took over; otherwise the loaded data goes in, the profile is saved and the
// status names the workspace, or the load's failures as an error. True when it applied.
bool finish_workspace_switch(SelvorApp &app, const std::string &target, std::uint64_t token,
                             LoadedWorkspace loaded);

} // namespace selvor
