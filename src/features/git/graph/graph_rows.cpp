/*
 * Builds the rows of the commit list, one element per index, from the panel's commits and their
 * lanes. render_graph_row picks between the load-more footer, an empty element and a commit row,
 * then adds the columns the layout leaves visible. Mouse handlers carry copies of the commit's
 * texts and change the app only through cx.update. Presses on a ref chip are handled by the chip
 * and stopped there, so the row's own handlers don't run as well.
 */
#include "features/git/graph/graph_rows.h"

#include "app/selvor_app.h"
#include "components/icon_button.h"
#include "domain/git/commit_text.h"
#include "domain/text/ascii.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_repository_services.h"
#include "features/git/graph/git_graph.h"
#include "features/git/graph/ref_chip.h"
#include "features/git/panel/history_rows.h"
#include "features/git/panel_update.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>

namespace selvor::ui::git_graph {
namespace {

namespace cg = collection_git;

constexpr float row_height = 30;

// Given the same height as a commit row, so the list's last item lines up with the others.
gui::AnyElement load_more_footer(const GraphRowContext &cx) {
  return ui::git::load_more_commits_item("git-graph-load-more", row_height, cx.colors,
                                         ui::git::panel_update_of(cx.update),
                                         cg::load_more_graph_commits);
}

// The commit's row becomes the selection, shown and its detail on the way.
void press_row(SelvorApp &a, std::size_t index) { cg::select_graph_row(a, index); }

// A chip's ref as the diff scope and the commit menu take it: a tag as a one-name list, any
// other ref as the single name.
std::pair<std::vector<std::string>, std::optional<std::string>>
chip_names(const ::selvor::git::RefDecoration &ref) {
  // Tag "v1.0" gives {["v1.0"], none}; branch "main" gives {[], "main"}. The pair's order matches
  // the fields both chip handlers fill.
  if (ref.kind == ::selvor::git::RefKind::tag)
    return {{ref.name}, std::nullopt};
  return {{}, ref.name};
}

// Keeps the order of the row's refs; empty when the commit has no tag.
std::vector<std::string> tag_names(const ::selvor::git::GraphCommit &row) {
  std::vector<std::string> tags;
  for (const auto &r : row.refs)
    if (r.kind == ::selvor::git::RefKind::tag)
      tags.push_back(r.name);
  return tags;
}

} // namespace

// Byte ranges [from, to) of the matches, left to right and without overlap. They are found in a
// lowered copy but applied to the original subject, which relies on ascii_lower keeping the
// length.
std::vector<std::pair<std::size_t, std::size_t>>
subject_highlights(std::string_view haystack, std::string_view needle, bool match_case) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // An empty needle is found at every position and would never move the loop below forward.
  if (needle.empty())
    return out;
  std::string h(haystack), n(needle);
  if (!match_case) {
    h = ascii_lower(h);
    n = ascii_lower(n);
  }
  // The search resumes after the whole match: "aa" in "aaaa" gives {0, 2} and {2, 4}, not {1, 3}.
  for (std::size_t at = h.find(n); at != std::string::npos; at = h.find(n, at + n.size()))
    out.emplace_back(at, at + n.size());
  return out;
}

// The icon is a file name under icons/stock/, extension included if it has one.
gui::Div graph_icon_button(std::string id, const std::string &icon, gui::Hsla colour, bool live,
                           const git::GitColors &c) {
  // The caller dims the icon of a button that cannot act, so the box itself does not fade.
  return components::icon_button(
      std::move(id), gui::svg("icons/stock/" + icon).size(14).color(colour),
      components::IconButtonStates{.hover = c.element_hover, .fades = false}, {22, 14, 4}, live);
}

// With a basis of 0 the width comes from the weight rather than from the text, so cells of one
// column line up from row to row. The zero minimum lets long text be cut with an ellipsis.
gui::Div graph_text_cell(bool highlighted, const git::GitColors &c, float fraction) {
  return gui::div()
      .grow(fraction)
      .basis(0)
      .min_w(0)
      .px(4)
      .text_size(14)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .text_color(highlighted ? c.text : c.text_placeholder);
}

gui::AnyElement render_graph_row(const GraphRowContext &cx, const cg::GitPanelState &git,
                                 std::size_t index) {
  const std::size_t n = git.graph_rows.size();
  // Tested before the range check: the list counts one item past the commits when it offers more,
  // and that index must not be read as a commit.
  if (index == n)
    return load_more_footer(cx);
  // Commits and lanes are separate lists, so an index needs to be within both before either is
  // read.
  if (index > n || index >= git.graph_lanes.size())
    return gui::div();
  const auto &row = git.graph_rows[index];
  const auto &lanes = git.graph_lanes[index];
  const auto &c = cx.colors;
  // A row also stands out while cx.menu_sha names its commit, even if the selection is elsewhere.
  // An empty selection equals no index.
  const bool emphasised = cx.selected == index || (cx.menu_sha && *cx.menu_sha == row.hash);
  const gui::Hsla ink = emphasised ? c.text : c.text_placeholder;
  // Computed even when the graph column is hidden, because the ref chips use it too. cx.accents
  // must not be null here, unlike in paint_graph_cell.
  const gui::Hsla lane_colour = lane_accent(*cx.accents, lanes.color);

  auto frame = gui::div()
                   .id("git-graph-row-" + std::to_string(index))
                   .flex_row()
                   .flex_none()
                   .items_center()
                   .w_full()
                   .h(row_height)
                   .px(6)
                   .cursor_pointer()
                   .text_color(ink);
  // Only rows that don't stand out get a hover style, so the pointer doesn't change the background
  // of a selected row.
  if (emphasised)
    frame.bg(cx.text_focused ? c.element_hover : c.element_selected);
  else
    frame.hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });

  if (cx.layout.graph_width > 0) {
    // The canvas paints after this function has returned, so its callback shares ownership of the
    // cell instead of pointing into the panel's state. Lanes beyond the column's width are
    // clipped.
    auto cell = std::make_shared<GraphCell>(graph_cell_of(lanes, cx.accents));
    frame.child(gui::div()
                    .flex_none()
                    .overflow_hidden()
                    .w(cx.layout.graph_width)
                    .h(row_height)
                    .child(gui::canvas({}, [cell](gui::Bounds b, gui::Window &w) {
                             paint_graph_cell(*cell, b, w.paint_scene());
                           }).size_full()));
  }
  // Weights of description, date, author and commit, in that order; a column with weight 0 is left
  // out.
  const auto &f = cx.layout.fractions;
  if (f[0] > 0) {
    auto description = gui::div()
                           .flex_row()
                           .items_center()
                           .gap(8)
                           .grow(cx.layout.grow(0))
                           .basis(0)
                           .min_w(0)
                           .px(4)
                           .overflow_hidden();
    if (!row.refs.empty()) {
      auto chips = gui::div().flex_row().items_center().gap(4).shrink().min_w(0);
      for (std::size_t k = 0; k < row.refs.size(); ++k) {
        const auto &ref = row.refs[k];
        // A press shows the commit's changes at once, its row selected; a right press its menu.
        chips.child(
            render_ref_chip(index, k, ref.name, ref.kind == ::selvor::git::RefKind::head,
                            lane_colour, c, ink)
                .on_mouse_down(gui::MouseButton::left,
                               [update = cx.update, index, sha = row.hash, subject = row.subject,
                                ref](const gui::MouseDownEvent &e, gui::Window &w) {
                                 // Without this the press would go on to the row, whose left
                                 // handler calls press_graph_row.
                                 w.stop_propagation();
                                 // The inner lambda takes the event and the captures by reference,
                                 // so update has to run it before this handler returns.
                                 update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                                   press_row(a, index);
                                   auto [names, single] = chip_names(ref);
                                   a.services.git->set_diff_commit(
                                       a, {sha, subject, std::move(names), std::move(single)},
                                       e.position);
                                 });
                               })
                .on_mouse_down(gui::MouseButton::right,
                               [update = cx.update, index, sha = row.hash, subject = row.subject,
                                ref](const gui::MouseDownEvent &e, gui::Window &w) {
                                 w.stop_propagation();
                                 update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                                   press_row(a, index);
                                   // The menu opened from a chip gets that one ref, while the
                                   // row's own menu gets all the commit's tags and no single name.
                                   auto [tags, single] = chip_names(ref);
                                   cg::open_commit_menu(a, {sha, subject, std::move(tags),
                                                            std::move(single), e.position.x,
                                                            e.position.y});
                                 });
                               }));
      }
      description.child(std::move(chips));
    }
    std::vector<gui::Highlight> marks;
    // binary_search needs the match rows in ascending order; out of order, a matching row could
    // lose its marks.
    const bool matched = cx.search && cx.matches && std::ranges::binary_search(*cx.matches, index);
    if (matched) {
      gui::HighlightStyle mark;
      mark.color = c.text;
      mark.background = c.text_accent.with_alpha(0.35F);
      for (const auto &[from, to] : subject_highlights(row.subject, *cx.search, cx.match_case))
        marks.push_back({from, to, mark});
    }
    // The subject takes what the chips leave: in a narrow column a cut subject still reads,
    // a branch chip cut to "mas" does not. The chips give way only when they alone overflow.
    description.child(gui::div()
                          .id("git-graph-subject-" + std::to_string(index))
                          .grow()
                          .basis(0)
                          .shrink()
                          .min_w(0)
                          .whitespace_nowrap()
                          .text_ellipsis()
                          .overflow_hidden()
                          .text_size(14)
                          .child(gui::styled_text(row.subject, std::move(marks))));
    frame.child(std::move(description));
  }
  // This min_w comes after the zero set in graph_text_cell and replaces it, so the column keeps
  // its minimum width when the page narrows. The author and commit columns do the same.
  if (f[1] > 0)
    frame.child(graph_text_cell(emphasised, c, cx.layout.grow(1))
                    .min_w(graph_column_min_width(1))
                    .child(gui::text(::selvor::git::local_commit_date_text(row.time))));
  if (f[2] > 0)
    frame.child(graph_text_cell(emphasised, c, cx.layout.grow(2))
                    .min_w(graph_column_min_width(2))
                    .child(gui::text(row.author)));
  // Shows the first 7 characters of the hash, or all of a shorter one; the handlers below still
  // pass the full hash.
  if (f[3] > 0)
    frame.child(
        graph_text_cell(emphasised, c, cx.layout.grow(3))
            .min_w(graph_column_min_width(3))
            .font_family("JetBrains Mono")
            .child(gui::text(row.hash.substr(0, std::min<std::size_t>(7, row.hash.size())))));

  // The hash, subject and tags are copied into the handlers, since `row` refers into the panel's
  // list and a press comes after this call has ended.
  frame
      .on_mouse_down(gui::MouseButton::left,
                     [update = cx.update, index, sha = row.hash,
                      subject = row.subject](const gui::MouseDownEvent &e, gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                         // A count of 2 or more is passed as a double click, so a third quick
                         // press still counts as one.
                         cg::press_graph_row(a, index, e.click_count >= 2, sha, subject);
                       });
                     })
      .on_mouse_down(gui::MouseButton::right,
                     [update = cx.update, index, sha = row.hash, subject = row.subject,
                      tags = tag_names(row)](const gui::MouseDownEvent &e, gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                         press_row(a, index);
                         // Tags go in the list and the single ref name stays empty, as this press
                         // was on the row and not on a chip.
                         cg::open_commit_menu(a, cg::CommitMenu{sha, subject, tags, std::nullopt,
                                                                e.position.x, e.position.y});
                       });
                     });
  return frame;
}

} // namespace selvor::ui::git_graph
