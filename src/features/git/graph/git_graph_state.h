#pragma once

#include "domain/git/git_log.h"
#include "domain/git/hosting_links.h"
#include "domain/git/hunk_patches.h"
#include "gui/element/list.h"
#include "gui/exec/clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvor::collection_git {

// The selected graph commit's header with its changed files and line totals.
struct CommitDetail {
  git::CommitDetail header;
  std::vector<git::ChangedFileEntry> files;
  std::uint64_t added = 0, deleted = 0;
  bool operator==(const CommitDetail &) const = default;
};

struct CommitMenu {
  std::string sha, subject;
  std::vector<std::string> tags;
  std::optional<std::string> ref_name;
  float x = 0, y = 0;
  bool on_graph_page = false;
  bool copy_tag_open = false;
  bool operator==(const CommitMenu &) const = default;
};

// A column divider (left column, right column) or the detail pane's edge.
struct GraphDrag {
  enum class Kind : std::uint8_t { none, column, detail };
  Kind kind = Kind::none;
  std::size_t left = 0, right = 0;
  bool operator==(const GraphDrag &) const = default;
};

struct ListBounds {
  float x = 0, y = 0, width = 0, height = 0;
};

inline constexpr std::size_t graph_column_count = 5;

// The Git Graph page and the History tab's shared model: search, path filter, detail, columns.
struct GitGraphState {
  std::vector<std::size_t> search_match_rows;
  std::string search_text;
  std::optional<std::string> search_query;
  std::set<std::string> search_match_set;
  bool search_match_case = false;
  bool search_running = false;
  bool search_failed = false;
  std::optional<std::string> path_filter;
  std::optional<std::string> graph_error;
  std::optional<CommitDetail> commit_detail;
  // The sha a background detail read is under way for.
  std::optional<std::string> detail_loading;
  std::optional<git::HostingLink> hosting_link;
  // The repository the hosting link was read for.
  std::string hosting_link_root;
  GraphDrag drag;
  float drag_x = 0;
  // Which detail value was copied ("sha" or "email") and when: only the kind is kept, so
  // another commit selected within the 2 s shows its button copied too.
  std::optional<std::pair<std::string, gui::Instant>> copied;
  std::shared_ptr<ListBounds> list_bounds = std::make_shared<ListBounds>();
  std::set<std::string> folded_folders;
  std::array<float, 4> column_widths{0.6192F, 0.1032F, 0.086F, 0.0516F};
  std::uint32_t graph_limit = 400;
  float detail_width = 300;
  bool graph_page_open = false;
  bool search_open = false;
  bool match_case = false;
  // Graph, Description, Date, Author, Commit.
  std::array<bool, graph_column_count> visible_columns{true, true, true, true, true};
  bool view_menu_open = false;
  // The detail's files as a folder tree.
  bool files_as_tree = true;
  // The search field asks for the keyboard; the view takes it.
  bool focus_search = false;
  // The page's commit list: its item count and scroll position.
  gui::ListState list = gui::ListState(0);
};

} // namespace selvor::collection_git
