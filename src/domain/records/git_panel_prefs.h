#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>
#include <string>

namespace selvor {

enum class GitGroupBy : std::uint8_t { status, staging, none };
SELVOR_ENUM_TEXTS(GitGroupBy, "status", "staging", "none");

enum class GitSortBy : std::uint8_t { path, name };
SELVOR_ENUM_TEXTS(GitSortBy, "path", "name");

enum class GitStatusStyle : std::uint8_t { icon, label_color };
SELVOR_ENUM_TEXTS(GitStatusStyle, "icon", "label_color");

enum class GitPanelDock : std::uint8_t { left, right };
SELVOR_ENUM_TEXTS(GitPanelDock, "left", "right");

enum class GitPathStyle : std::uint8_t { file_name_first, file_path_first };
SELVOR_ENUM_TEXTS(GitPathStyle, "file_name_first", "file_path_first");

enum class GitEntryClick : std::uint8_t { project_diff, file_diff, view_file };
SELVOR_ENUM_TEXTS(GitEntryClick, "project_diff", "file_diff", "view_file");

// The git panel's view preferences, stored under `git_panel` in the settings.
struct GitPanelPrefs {
  bool tree_view = false;
  GitGroupBy group_by = GitGroupBy::status;
  GitSortBy sort_by = GitSortBy::path;
  GitStatusStyle status_style = GitStatusStyle::icon;
  bool file_icons = false;
  bool folder_icons = true;
  bool diff_stats = true;
  bool show_avatars = true;
  // 0 turns the commit title warning off.
  std::uint32_t commit_title_max_length = 0;
  bool show_count_badge = false;
  bool starts_open = false;
  GitPanelDock dock = GitPanelDock::left;
  GitPathStyle path_style = GitPathStyle::file_name_first;
  bool status_bar_button = true;
  std::string fallback_branch_name = "main";
  GitEntryClick entry_click = GitEntryClick::project_diff;
  bool diff_split = true;
  bool word_diff = true;

  bool operator==(const GitPanelPrefs &) const = default;
};

} // namespace selvor
