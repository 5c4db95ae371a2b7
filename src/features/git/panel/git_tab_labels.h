#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selvor::layout {

// The last segment of the path in Path History, else the repository folder's name, else
// "Git Graph".
std::string git_graph_tab_title(const std::optional<std::string> &history_path,
                                const std::optional<std::string> &repository_folder);
// "Git Graph" or "Path History", then the path, then the repository folder's name.
std::vector<std::string>
git_graph_tab_tooltip_lines(const std::optional<std::string> &history_path,
                            const std::optional<std::string> &repository_folder);
// "Commit <id>" for a project diff of one commit, else "Uncommitted Changes".
std::string project_diff_tab_label(const std::optional<std::string> &commit);

} // namespace selvor::layout
