#pragma once

#include "domain/persistence/profile_tree_snapshot.h"
#include "domain/persistence/tree_write_plan.h"

#include <filesystem>
#include <vector>

namespace selvor::persistence {

// The complete plan for the data folder (and linked folders) that one snapshot gives: every
// document, collection, environment, history entry, overlay and the deletions of what is no
// longer needed. Reads existing files to keep what the snapshot does not carry; writes nothing.
// With `rendered_before`, request files whose inputs did not change since are left as they are;
// with `memo`, so are the levels of the collections equal to what it holds, and the memo is
// brought up to this snapshot (it holds only once the plan is written).
TreeWritePlan write_profile_tree(const std::filesystem::path &root,
                                 const ProfileTreeSnapshot &snapshot,
                                 std::vector<WorkspaceName> workspaces,
                                 const RenderKeys *rendered_before = nullptr,
                                 SaveMemo *memo = nullptr);

// The render keys of a linked collection's request files as a save would compute them: for a
// collection just read from its folder, what the files were last made from. With `memo`, its
// levels as read are put there, each as if a save had just written it.
RenderKeys linked_render_keys(const LibraryCollection &collection, SaveMemo *memo = nullptr);

} // namespace selvor::persistence
