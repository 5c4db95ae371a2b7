#pragma once

#include "features/git/graph/git_graph_state.h"
#include "features/git/graph/graph_rows.h"
#include "features/git/panel/git_pieces.h"
#include "features/request/request_views.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
struct ThemeColors;
} // namespace selvor
namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_graph {

// The graph column's width and the text columns' weights this frame: Path History drops the
// graph and, while the weights are the defaults, takes its own.
GraphColumnLayout graph_column_layout(const collection_git::GitGraphState &graph,
                                      std::uint64_t lanes);

// The rows, and one more for "Load more commits" once the page size is reached.
std::size_t graph_list_count(std::size_t rows, std::uint32_t limit);

// The text column a resize handle after column `i` moves against; none for the last drawn.
std::optional<std::size_t> next_drawn_column(const GraphColumnLayout &layout, std::size_t i);

// "position/total" of the selection among the match rows; position 0 when it is not one.
std::string search_count_text(const std::vector<std::size_t> &matches,
                              std::optional<std::size_t> selected);

// The search's text turns red once a finished search of this very text found nothing.
bool search_found_nothing(const collection_git::GitGraphState &graph);

// The lanes' colours: the theme's accents, or its one accent.
LaneAccents lane_accents_of(const ThemeColors &theme);

// What the page shows besides the panel's state, gathered by its caller: the search field's
// text and inputs (hosted by the caller), the colours and whether spinners turn.
struct GitGraphPageInputs {
  git::GitColors colors;
  std::shared_ptr<const LaneAccents> accents = std::make_shared<const LaneAccents>();
  bool animations = false;
  std::string search_text;
  TemplateFieldInputs search_field;
};

// The Git Graph page: search bar, placeholder or list with its header and columns menu, and
// the commit detail beside it.
gui::Div git_graph_page_view(collection_git::GitPanelState &git, const GitGraphPageInputs &in,
                             const ShellColors &c, const shell::ViewUpdate &update);
// The same, read from the app.
gui::Div render_git_graph_page(SelvorApp &app, gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui::git_graph
