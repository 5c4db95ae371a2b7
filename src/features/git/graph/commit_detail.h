#pragma once

#include "domain/git/commit_text.h"
#include "features/git/graph/graph_cell.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_graph {

// A row of the detail's file list: its entry, and for a folder the folder's joined path.
struct DetailFileRow {
  std::size_t entry = 0;
  std::optional<std::string> folder;
  bool operator==(const DetailFileRow &) const = default;
};
// The tree's rows with the folded folders' subtrees left out; entries keep their numbers.
std::vector<DetailFileRow>
visible_detail_rows(const std::vector<::selvor::git::CommitFileListRow> &entries,
                    const std::set<std::string> &collapsed);

// The detail's lane colour: the accent of the selected row's lane, by its lane number rather
// than its colour key; `text.accent` without a laid out row.
gui::Hsla commit_lane_colour(const collection_git::GitPanelState &git, const LaneAccents &accents,
                             const git::GitColors &c);

// "3 Changed Files", "1 Changed File".
std::string changed_files_text(std::size_t count);

// The pane beside the list; nothing unless the selected row's detail is the one loaded.
std::optional<gui::AnyElement> render_commit_detail(const collection_git::GitPanelState &git,
                                                    const git::AvatarSource &avatars,
                                                    const git::GitColors &c, const ShellColors &sc,
                                                    const LaneAccents &accents,
                                                    shell::ViewUpdate update);

} // namespace selvor::ui::git_graph
