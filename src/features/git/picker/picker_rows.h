#pragma once

#include "domain/git/picker_rows.h"
#include "features/git/picker/picker_frame.h"
#include "gui/element/list.h"

#include <memory>
#include <optional>
#include <vector>

namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_picker {

// What the branch list's renderer reads, shared by its rows.
struct BranchListData {
  std::shared_ptr<const std::vector<::selvor::git::PickerRow>> rows;
  std::vector<::selvor::git::PickerListItem> entries;
  std::vector<::selvor::git::RemoteHost> remotes;
};

// One entry of the Branches list: a section header, a branch or a create row.
gui::AnyElement render_branch_picker_row(const PickerContext &cx, const BranchListData &list,
                                         std::size_t entry);
// The Branches list with its scrollbar, or none when there are no rows.
std::optional<gui::AnyElement>
render_branch_picker_rows(const collection_git::GitPanelState &git, const PickerContext &cx,
                          const std::shared_ptr<const BranchListData> &data);

// The modal footer's "Create" and "Create New From: <default>".
gui::AnyElement create_branch_button(const PickerContext &cx);
gui::AnyElement create_from_default_button(const std::string &name, const PickerContext &cx);

// One stash of the Stashes list at `position`.
gui::AnyElement render_stash_row(const PickerContext &cx,
                                 const std::vector<::selvor::git::StashRow> &matches,
                                 std::size_t position);
// "#2: fix the login form".
std::string stash_title(const ::selvor::git::StashEntry &stash);

// The list's scroll state starts at the top when what it shows changes.
void reset_picker_list(collection_git::GitPanelState &git, std::uint8_t list, std::uint64_t hash,
                       std::size_t count);
// The list's height: its rows' measured heights (`row_height` for those not yet drawn, headers
// by their own), up to 384 px.
float list_height(const gui::ListState &state,
                  const std::vector<::selvor::git::PickerListItem> *entries, float row_height);
// The scrollbar of the picker's list.
gui::AnyElement picker_list_scrollbar(const collection_git::GitPanelState &git,
                                      const PickerContext &cx);

} // namespace selvor::ui::git_picker
