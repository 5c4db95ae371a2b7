/*
 * Makes the texts of the Git Graph and project diff tabs from optional paths and a commit id,
 * using the path text alone without touching the disk.
 */
#include "features/git/panel/git_tab_labels.h"

#include <filesystem>

namespace selvor::layout {
namespace {

std::optional<std::string> folder_name(const std::optional<std::string> &folder) {
  if (!folder)
    return std::nullopt;
  std::filesystem::path p(*folder);
  // "/work/repo/" has no file name, so its parent "/work/repo" is used, which gives "repo".
  if (!p.has_filename())
    p = p.parent_path();
  std::string name = p.filename().string();
  // The root "/" is its own parent and has no name, so callers fall back as if no folder were
  // given.
  if (name.empty())
    return std::nullopt;
  return name;
}

} // namespace

std::string git_graph_tab_title(const std::optional<std::string> &history_path,
                                const std::optional<std::string> &repository_folder) {
  if (history_path) {
    // A path ending in "/" has nothing after its last "/": it is named whole.
    const auto slash = history_path->rfind('/');
    // "src/a.cpp" is cut to "a.cpp", while "src/" stays "src/".
    return slash == std::string::npos || slash + 1 == history_path->size()
               ? *history_path
               : history_path->substr(slash + 1);
  }
  return folder_name(repository_folder).value_or("Git Graph");
}

std::vector<std::string>
git_graph_tab_tooltip_lines(const std::optional<std::string> &history_path,
                            const std::optional<std::string> &repository_folder) {
  // A missing path or folder name just shortens the list.
  std::vector<std::string> lines{history_path ? "Path History" : "Git Graph"};
  if (history_path)
    lines.push_back(*history_path);
  if (auto name = folder_name(repository_folder))
    lines.push_back(*name);
  return lines;
}

std::string project_diff_tab_label(const std::optional<std::string> &commit) {
  return commit ? "Commit " + *commit : "Uncommitted Changes";
}

} // namespace selvor::layout
