#pragma once

#include "features/git/graph/graph_cell.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "shell/view_update.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_graph {

// The graph column's width (0: not drawn) and the text columns' weights after hiding
// (Description, Date, Author, Commit; 0: not drawn).
struct GraphColumnLayout {
  float graph_width = 0;
  std::array<float, 4> fractions{};
  // A drawn column's flex grow: its share of the drawn fractions. The stored ones add up to
  // 0.86, and grow factors that sum below 1 leave the rest of the row empty.
  float grow(std::size_t i) const {
    float total = 0;
    for (float f : fractions)
      total += f > 0 ? f : 0;
    return total > 0 && fractions[i] > 0 ? fractions[i] / total : 0;
  }
  bool operator==(const GraphColumnLayout &) const = default;
};

// What every row of one frame shares, captured when the page is built.
struct GraphRowContext {
  // Trimmed; none when empty or when nothing matched.
  std::optional<std::string> search;
  bool match_case = false;
  GraphColumnLayout layout;
  git::GitColors colors;
  std::shared_ptr<const LaneAccents> accents = std::make_shared<const LaneAccents>();
  std::shared_ptr<const std::vector<std::size_t>> matches;
  std::optional<std::size_t> selected;
  std::optional<std::string> menu_sha;
  bool text_focused = false;
  shell::ViewUpdate update;
};

// The byte ranges of `needle` in `haystack`, left to right, not overlapping; ASCII letters
// compared without case unless `match_case`.
std::vector<std::pair<std::size_t, std::size_t>>
subject_highlights(std::string_view haystack, std::string_view needle, bool match_case);

// The page's 22 px icon button; a live one has the pointer and the hover background.
gui::Div graph_icon_button(std::string id, const std::string &icon, gui::Hsla colour, bool live,
                           const git::GitColors &c);

// A one-line text cell of a list row, growing by `fraction`.
gui::Div graph_text_cell(bool highlighted, const git::GitColors &c, float fraction);

// The Commit column never narrows below its header and a short hash: its small share of a
// narrow window cut both.
inline constexpr float graph_commit_column_min_width = 72;
// Likewise a whole date ("01 Jan 2027 12:45" at 14 px) and the Author header: at 1024 px
// their shares cut both while Description had room to spare.
inline constexpr float graph_date_column_min_width = 136;
inline constexpr float graph_author_column_min_width = 72;
// The least width of text column `i` (Description, Date, Author, Commit).
inline float graph_column_min_width(std::size_t i) {
  constexpr float mins[4] = {0, graph_date_column_min_width, graph_author_column_min_width,
                             graph_commit_column_min_width};
  return i < 4 ? mins[i] : 0;
}

// Row `index` of the list: a commit, the "Load more commits" footer after the last row, or
// nothing past it.
gui::AnyElement render_graph_row(const GraphRowContext &cx,
                                 const collection_git::GitPanelState &git, std::size_t index);

} // namespace selvor::ui::git_graph
