/*
 * Turns the git panel's state into the element tree of the commit graph page: a search bar on top,
 * then either a centred message or the header, the commit list and the detail of a commit. The
 * page view works out the search matches and the column layout once per build and hands the same
 * values to the bar, the header and the rows, so these agree within a frame. Presses travel the
 * other way, through `update` into the collection_git functions, which change the state the next
 * build reads. Building also writes state: it sets the list's count, uses up a pending scroll
 * request and, while the columns menu is open, registers its keyboard entries.
 */
#include "features/git/graph/git_graph_page.h"

#include "components/menu_card.h"
#include "components/spinner_icon.h"
#include "domain/text/ascii.h"
#include "domain/themes/theme_colors.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/commit_detail.h"
#include "features/git/graph/git_graph.h"
#include "features/git/graph/graph_rows.h"
#include "features/git/menu_nav.h"
#include "features/request/request_views.h"
#include "features/themes/themes.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::ui::git_graph {
namespace {

namespace cg = collection_git;

// Shares of Description, Date, Author and Commit, in that order. graph_column_layout compares the
// stored widths with these by exact equality, so widths that differ in any digit count as the
// user's own and are left alone.
constexpr std::array<float, 4> default_fractions{0.6192F, 0.1032F, 0.086F, 0.0516F};
// The same proportions scaled up to a sum of 1, since Path History draws no Graph column: 0.6192 /
// 0.86 = 0.72, 0.1032 / 0.86 = 0.12.
constexpr std::array<float, 4> path_history_fractions{0.72F, 0.12F, 0.10F, 0.06F};
// Index 0 is the Graph column, which has a fixed width and no fraction, so fraction i belongs to
// label i + 1. `column_ids` and `visible_columns` are indexed like the labels.
constexpr std::array<const char *, 5> column_labels{"Graph", "Description", "Date", "Author",
                                                    "Commit"};
// Each id names both the menu entry's element and its keyboard registration, so the highlight
// lookup in columns_menu depends on the two staying equal.
constexpr std::array<const char *, 5> column_ids{"git-graph-col-graph", "git-graph-col-description",
                                                 "git-graph-col-date", "git-graph-col-author",
                                                 "git-graph-col-commit"};

// Fills the space below the search bar with one centred line; the spinner is added after the text
// when `loading` is set.
gui::Div placeholder(const git::GitColors &c, std::string text, bool loading, bool animate,
                     const ShellColors &sc) {
  auto box = gui::div()
                 .id("git-graph-empty")
                 .flex_row()
                 .grow()
                 .min_h(0)
                 .items_center()
                 .justify_center()
                 .gap(4)
                 .text_size(16)
                 .text_color(c.text_placeholder)
                 .child(gui::text(std::move(text)));
  if (loading)
    box.child(components::spinner_icon("git-graph-loading", animate, sc));
  return box;
}

// `matches` comes from the page view, so the arrows, the counter and the highlighted rows of one
// frame rest on the same list.
gui::Div search_bar(const cg::GitPanelState &git, const GitGraphPageInputs &in,
                    const ShellColors &sc, const git::GitColors &c,
                    const std::vector<std::size_t> &matches, const shell::ViewUpdate &update) {
  const auto &g = git.graph;
  const FieldId search = field(FieldKind::GitGraphSearch);
  const bool focused = in.search_field.focused == search;
  TemplateFieldOptions options;
  options.layout = TemplateFieldLayout::Standalone;
  // The error colour waits for a finished search of exactly this text and case setting, so the
  // field doesn't turn red while an answer is still on its way.
  if (search_found_nothing(g))
    options.text_color = c.error;
  auto box = gui::div()
                 .id("git-graph-search-box")
                 .flex_row()
                 .items_center()
                 .grow()
                 .basis(0)
                 .min_w(0)
                 .h(32)
                 .px(6)
                 .gap(4)
                 .rounded(6)
                 .border(1)
                 .border_color(focused ? c.border_focused : c.border_variant)
                 .bg(c.panel_background)
                 .child(render_template_field(in.search_field, update, search, in.search_text,
                                              "Search commits\u2026", options, sc)
                            .grow()
                            .min_w(0)
                            .h_full()
                            .text_size(14)
                            .border(0)
                            .bg(gui::Hsla{}));
  const bool case_on = g.match_case;
  auto case_button =
      graph_icon_button("git-graph-search-case", "case_sensitive.svg",
                        case_on ? c.text : c.text_placeholder, true, c)
          .tooltip(git::text_tooltip(c, "Match Case Sensitivity"))
          .on_mouse_down(gui::MouseButton::left, [update](const gui::MouseDownEvent &,
                                                          gui::Window &w) {
            w.stop_propagation();
            update([](SelvorApp &a, gui::Context<SelvorApp> &) { cg::toggle_graph_match_case(a); });
          });
  if (case_on)
    case_button.bg(c.element_selected);
  box.child(std::move(case_button));

  // With no matches both arrows are returned dimmed and without a press listener, so
  // select_search_match isn't called from here when there is nothing to step to.
  const bool live = !matches.empty();
  const auto step = [&](const char *id, const char *icon, const char *tip, bool forward) {
    auto b =
        graph_icon_button(id, icon, c.text_placeholder, live, c).tooltip(git::text_tooltip(c, tip));
    if (!live)
      return b.opacity(0.5F);
    return b.on_mouse_down(gui::MouseButton::left,
                           [update, forward](const gui::MouseDownEvent &, gui::Window &w) {
                             w.stop_propagation();
                             update([forward](SelvorApp &a, gui::Context<SelvorApp> &) {
                               cg::select_search_match(a, forward);
                             });
                           });
  };
  auto nav =
      gui::div()
          .flex_row()
          .flex_none()
          .min_w(256)
          .items_center()
          .gap(4)
          .child(step("git-graph-search-prev", "chevron_left.svg", "Select Previous Match", false))
          .child(step("git-graph-search-next", "chevron_right.svg", "Select Next Match", true));
  auto count =
      gui::div()
          .id("git-graph-search-count")
          .flex_none()
          .text_size(12)
          .text_color(live ? c.text : c.text_placeholder.with_alpha(c.text_placeholder.a * 0.6F))
          .child(gui::text(search_count_text(matches, git.graph_selected)));
  nav.child(std::move(count));
  // The spinner belongs to a running search for what the field holds now. Trimming makes " fix "
  // equal to a query of "fix"; once the field reads "fixes", the search for "fix" is outdated and
  // shows no spinner.
  if (g.search_running && g.search_query == std::string(trim_ascii(g.search_text)) &&
      g.search_match_case == g.match_case)
    nav.child(gui::div()
                  .id("git-graph-search-pending")
                  .child(components::spinner_icon("git-graph-search-spin", in.animations, sc)));
  return gui::div()
      .id("git-graph-search")
      .flex_row()
      .flex_none()
      .w_full()
      .items_center()
      .p(6)
      .gap(6)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .child(std::move(box))
      .child(std::move(nav));
}

// Lays out the column titles with the growth and minimum widths from `layout`, and hosts the
// dividers and the right-click menu. It also measures the width that the four resizable columns
// share.
gui::Div header_row(const cg::GitGraphState &g, const GraphColumnLayout &layout,
                    const git::GitColors &c, const shell::ViewUpdate &update) {
  auto header = gui::div()
                    .id("git-graph-header")
                    .relative()
                    .flex_row()
                    .flex_none()
                    .w_full()
                    .items_center()
                    .py(4)
                    .px(6)
                    .border(gui::layout::Edges{0, 0, 1, 0})
                    .border_color(c.border_variant)
                    .text_size(14)
                    .text_color(c.text_placeholder)
                    .on_mouse_down(gui::MouseButton::right,
                                   [update](const gui::MouseDownEvent &, gui::Window &w) {
                                     w.stop_propagation();
                                     update([](SelvorApp &a, gui::Context<SelvorApp> &) {
                                       cg::open_graph_columns_menu(a);
                                     });
                                   })
                    .child(gui::canvas(
                               [bounds = g.list_bounds, graph = layout.graph_width](gui::Bounds b,
                                                                                    gui::Window &) {
                                 // Runs with the header's laid-out bounds. The 12 is the padding
                                 // of 6 on either side, and the graph's fixed width goes too: a
                                 // header of 1000 with a graph of 120 leaves 868. The floor of 1
                                 // keeps the stored width positive in a very narrow window.
                                 if (bounds)
                                   bounds->width = std::max(b.size.width - 12 - graph, 1.0F);
                               },
                               {})
                               .absolute()
                               .top(0)
                               .left(0)
                               .size_full());
  const auto label = [](const char *text) {
    return gui::div().whitespace_nowrap().overflow_hidden().child(gui::text(text));
  };
  if (layout.graph_width > 0)
    header.child(gui::div().w(layout.graph_width).flex_none().px(4).child(label("Graph")));
  for (std::size_t i = 0; i < 4; ++i) {
    // A fraction of 0 is how graph_column_layout marks a hidden column.
    if (layout.fractions[i] <= 0)
      continue;
    auto cell = gui::div()
                    .id("git-graph-header-" + std::to_string(i))
                    .relative()
                    .grow(layout.grow(i))
                    .basis(0)
                    .min_w(graph_column_min_width(i))
                    .px(4)
                    .child(label(column_labels[i + 1]));
    // A divider needs a drawn column on its right, so the last drawn column gets none. Both
    // indices go to the drag because hidden columns are skipped: with Date hidden, the divider
    // after Description pairs 0 with 2. The handle is 8 wide and shifted by 4, so it straddles the
    // cell's edge.
    if (const auto j = next_drawn_column(layout, i))
      cell.child(
          gui::div()
              .id("git-graph-handle-" + std::to_string(i))
              .absolute()
              .top(0)
              .right(-4)
              .w(8)
              .h_full()
              .cursor(gui::CursorStyle::column_resize)
              .on_mouse_down(gui::MouseButton::left,
                             [update, i, j = *j](const gui::MouseDownEvent &e, gui::Window &w) {
                               w.stop_propagation();
                               update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                                 cg::start_graph_column_drag(a, i, j, e.position.x);
                               });
                             }));
    header.child(std::move(cell));
  }
  return header;
}

// Lists the columns with a check mark on the shown ones. The entries are registered for the
// keyboard anew on each build, so this has to run after the frame's menu navigation has begun.
gui::Div columns_menu(const cg::GitGraphState &g, const ShellColors &sc, const git::GitColors &c,
                      const shell::ViewUpdate &update) {
  auto card = components::menu_card(sc)
                  .id("git-graph-columns-menu")
                  .top(30)
                  .right(6)
                  .child(gui::div()
                             .py(4)
                             .px(6)
                             .text_size(12)
                             .text_color(c.text_placeholder)
                             .child(gui::text("Columns")));
  for (std::size_t i = 0; i < column_ids.size(); ++i) {
    // Path History never draws the Graph column, so a toggle for it would have no visible effect
    // there.
    if (i == 0 && g.path_filter)
      continue;
    const bool shown = g.visible_columns[i];
    // The keys of the git menus walk the entries too; Enter closes the menu, then toggles.
    cg::register_menu_nav_entry(
        column_ids[i], [i](SelvorApp &a) { cg::toggle_graph_column(cg::panel(a).graph, i); },
        false);
    const bool lit = cg::is_menu_nav_highlighted(column_ids[i]);
    // The box keeps its size without a check mark, which keeps the labels aligned.
    auto mark = gui::div().size(11).flex_none();
    if (shown)
      mark.child(gui::svg("icons/stock/check.svg").size(11).color(c.text_accent));
    auto entry = gui::div()
                     .id(column_ids[i])
                     .flex_row()
                     .items_center()
                     .h(24)
                     .rounded(4)
                     .px(6)
                     .gap(6)
                     .cursor_pointer()
                     .on_mouse_down(gui::MouseButton::left,
                                    [update, i](const gui::MouseDownEvent &, gui::Window &w) {
                                      w.stop_propagation();
                                      update([i](SelvorApp &a, gui::Context<SelvorApp> &) {
                                        // A click has to close the menu as well as toggle, hence
                                        // choose_graph_column; the keyboard entry toggles alone
                                        // because Enter has already closed the menu.
                                        cg::choose_graph_column(a, i);
                                      });
                                    })
                     .child(std::move(mark))
                     .child(gui::div()
                                .grow()
                                .min_w(0)
                                .text_size(11.5F)
                                .text_color(c.text)
                                .whitespace_nowrap()
                                .overflow_hidden()
                                .child(gui::text(column_labels[i])));
    // The keyboard highlight wins over the shown state, and the hover style is given to entries
    // that have neither.
    if (lit)
      entry.bg(c.element_hover);
    else if (shown)
      entry.bg(c.element_selected);
    else
      entry.hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
    card.child(std::move(entry));
  }
  return card;
}

// The list shows the row the model asked for, moving as little as it must.
void reveal_requested_row(cg::GitPanelState &git, float row_height) {
  // Taking the request clears it even when the row turns out to be out of range, so a later frame
  // doesn't pull the list back after the user has scrolled.
  const auto row = std::exchange(git.graph_scroll_to_row, std::nullopt);
  auto &list = git.graph.list;
  if (!row || *row >= list.item_count())
    return;
  const float view = list.viewport_height();
  // Whole rows that fit: a view of 310 with rows of 30 gives 10. At least 1 is assumed, because
  // with 0, as before the first layout, the scroll below would land one past the wanted row.
  const auto visible = static_cast<std::size_t>(std::max(view / row_height, 1.0F));
  const std::size_t top = list.top_item();
  // Take top 20 and 10 visible rows. Row 12 becomes the top, and so does row 20 if it is partly
  // cut off; row 25 moves nothing; row 35 scrolls to 35 + 1 - 10 = 26, which makes it the last
  // whole row.
  if (*row < top || (*row == top && list.top_offset() > 0))
    list.scroll_to(*row);
  else if (*row >= top + visible)
    list.scroll_to(*row + 1 - visible);
}

} // namespace

// Derives the widths to draw from the stored ones without changing them, so a hidden column gets
// its old width back when it is shown again.
GraphColumnLayout graph_column_layout(const cg::GitGraphState &graph, std::uint64_t lanes) {
  GraphColumnLayout layout;
  layout.fractions = graph.column_widths;
  // This must come before hidden columns are zeroed, since a zeroed fraction would no longer equal
  // the defaults.
  if (graph.path_filter && layout.fractions == default_fractions)
    layout.fractions = path_history_fractions;
  for (std::size_t i = 0; i < 4; ++i)
    if (!graph.visible_columns[i + 1])
      layout.fractions[i] = 0;
  // Room for at least 6 lanes keeps the column from shrinking on simple histories: 3 lanes give 24
  // + 16 * 6 = 120, 10 lanes give 184. Otherwise the width stays at the layout's initial value.
  if (graph.visible_columns[0] && !graph.path_filter)
    layout.graph_width = 24 + 16 * static_cast<float>(std::max<std::uint64_t>(lanes, 6));
  return layout;
}

// A read that filled its limit may have left commits behind, so the list gets one entry past the
// last commit: 400 rows at a limit of 400 give 401, 250 give 250. A history of exactly the limit's
// length gets the extra entry too.
std::size_t graph_list_count(std::size_t rows, std::uint32_t limit) {
  return rows >= limit ? rows + 1 : rows;
}

// Finds the nearest column to the right with a fraction above 0, or nothing when `i` is the last
// one drawn.
std::optional<std::size_t> next_drawn_column(const GraphColumnLayout &layout, std::size_t i) {
  for (std::size_t j = i + 1; j < 4; ++j)
    if (layout.fractions[j] > 0)
      return j;
  return std::nullopt;
}

// Gives the selected row's 1-based place among the matches, which must be in ascending order for
// the binary search. With matches 3, 8 and 12, selecting row 8 gives "2/3"; row 9 or no selection
// gives "0/3".
std::string search_count_text(const std::vector<std::size_t> &matches,
                              std::optional<std::size_t> selected) {
  std::size_t position = 0;
  if (selected)
    if (const auto it = std::ranges::lower_bound(matches, *selected);
        it != matches.end() && *it == *selected)
      position = static_cast<std::size_t>(it - matches.begin()) + 1;
  return std::to_string(position) + "/" + std::to_string(matches.size());
}

// True when the last search has ended, was made for the current trimmed text and case setting, and
// matched nothing. Before any query is set it is false, and that test must stay first because the
// query is dereferenced after it.
bool search_found_nothing(const cg::GitGraphState &g) {
  return g.search_query && !g.search_running &&
         *g.search_query == std::string(trim_ascii(g.search_text)) &&
         g.search_match_case == g.match_case && g.search_match_set.empty();
}

// The result holds at least one colour: a theme without accents falls back to its single accent.
LaneAccents lane_accents_of(const ThemeColors &t) {
  LaneAccents out;
  // The count is held to the array's size, so a larger accent_count can't read past the end.
  const std::size_t n = std::min<std::size_t>(t.accent_count, t.accents.size());
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(theme_hsla(t.accents[i]));
  if (out.empty())
    out.push_back(theme_hsla(t.accent));
  return out;
}

// Picks what stands below the search bar. The early returns are ordered: an error hides rows that
// are already loaded, and missing rows are told apart from an empty history before the list is
// touched.
gui::Div git_graph_page_view(cg::GitPanelState &git, const GitGraphPageInputs &in,
                             const ShellColors &sc, const shell::ViewUpdate &update) {
  auto &g = git.graph;
  const git::GitColors &c = in.colors;
  const auto matches = cg::graph_search_matches(g);
  // The open panel starts the menus' keyboard frame; without it the page does.
  if (!git.panel_open)
    cg::begin_menu_nav_frame(cg::any_git_popover_open(git));
  auto page = gui::div()
                  .id("git-graph")
                  .flex_col()
                  .size_full()
                  .min_w(0)
                  .min_h(0)
                  .child(search_bar(git, in, sc, c, matches, update));
  if (g.graph_error)
    return page.child(placeholder(c, "Error loading: " + *g.graph_error, false, false, sc));
  // The rows are read beside the status and may come first.
  if (!git.status && !git.graph_loaded)
    return page.child(placeholder(c, "No commits found", false, false, sc));
  // Getting here without rows means the status has arrived, so the graph read is still awaited.
  if (!git.graph_loaded)
    return page.child(placeholder(c, "Loading", true, in.animations, sc));
  if (git.graph_rows.empty())
    return page.child(placeholder(c, "No commits found", false, false, sc));

  // Used for the scroll arithmetic, so it has to equal the height at which the rows are drawn.
  constexpr float row_height = 30;
  const GraphColumnLayout layout = graph_column_layout(g, git.graph_max_lanes);
  const std::size_t count = graph_list_count(git.graph_rows.size(), g.graph_limit);
  // The list is reset when its count changes and not on each redraw. This comes before the reveal,
  // which checks the requested row against the new count.
  if (g.list.item_count() != count)
    g.list.reset(count);
  reveal_requested_row(git, row_height);

  GraphRowContext rc;
  const std::string query(trim_ascii(g.search_text));
  // Rows get a text to highlight when it is non-empty and the search has matches.
  if (!matches.empty() && !query.empty())
    rc.search = query;
  rc.match_case = g.match_case;
  rc.layout = layout;
  rc.colors = c;
  rc.accents = in.accents;
  // The context is copied into the row callback; sharing the matches keeps those copies from
  // duplicating the list.
  rc.matches = std::make_shared<const std::vector<std::size_t>>(matches);
  rc.selected = git.graph_selected;
  if (git.commit_menu)
    rc.menu_sha = git.commit_menu->sha;
  rc.text_focused = !in.search_field.focused.is_none();
  rc.update = update;

  // The row callback keeps this pointer, so the panel state must outlive the list elements built
  // here.
  const cg::GitPanelState *state = &git;
  auto column = gui::div()
                    .flex_col()
                    .relative()
                    .grow()
                    .basis(0)
                    .min_w(0)
                    .min_h(0)
                    .child(header_row(g, layout, c, update))
                    .child(gui::div()
                               .id("git-graph-list")
                               .flex_col()
                               .grow()
                               .min_h(0)
                               .child(gui::list("git-graph-rows", g.list,
                                                [state, rc](std::size_t i, gui::Window &) {
                                                  return render_graph_row(rc, *state, i);
                                                })
                                          .size_full()));
  if (g.view_menu_open)
    column.child(columns_menu(g, sc, c, update));
  auto content = gui::div().flex_row().grow().min_h(0).min_w(0).child(std::move(column));
  // Without a detail the column grows over the full width. The accents are dereferenced here, so
  // the inputs must carry them.
  if (auto detail = render_commit_detail(git, git::avatar_source(git), c, sc, *rc.accents, update))
    content.child(std::move(*detail));
  return page.child(std::move(content));
}

} // namespace selvor::ui::git_graph
