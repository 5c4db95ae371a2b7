/*
 * Builds the pane that shows the graph's selected commit: author and refs, copy buttons, message,
 * changed files and a button to its diff. render_commit_detail reads the panel state and builds
 * the elements anew, keeping nothing itself; file_list shows the rows that visible_detail_rows
 * leaves after folding. A press goes through the view update to the app and changes the state
 * there, which a later render then shows. Handlers run after the render is over, so they carry
 * copies of the hashes, paths and texts they need.
 */
#include "features/git/graph/commit_detail.h"

#include "components/button.h"
#include "components/text_lines.h"
#include "domain/text/ascii.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "features/git/graph/graph_rows.h"
#include "features/git/graph/ref_chip.h"
#include "features/git/panel/commit_avatar.h"
#include "gui/core/app.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/bar_tooltip.h"

#include <algorithm>

namespace selvor::ui::git_graph {
namespace {

namespace cg = collection_git;
namespace gl = ::selvor::git;

using Press = std::function<void(SelvorApp &)>;

// Wraps an app action as a mouse handler. Propagation stops first, so that a press on a button or
// row does not also count as a press on what lies around it.
auto on_press(const shell::ViewUpdate &update, Press fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&fn](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

// The icon is a file name under icons/stock. The label may be as long as an email address or a
// full hash, so it can shrink to nothing and ends in an ellipsis, and the button is held to the
// width of its parent.
gui::Div header_button(std::string id, const std::string &icon, gui::Hsla icon_colour,
                       std::string label, const git::GitColors &c) {
  const std::string path = "icons/stock/" + icon;
  return components::button(
             std::move(id),
             gui::div().min_w(0).whitespace_nowrap().text_ellipsis().overflow_hidden().child(
                 gui::text(std::move(label))),
             {.height = 28,
              .padding_x = 6,
              .gap = 6,
              .text = c.text_placeholder,
              .text_size = 12,
              .icon = path.c_str(),
              .icon_size = 14,
              .icon_color = icon_colour,
              .fixed = false,
              .hover_fill = c.element_hover})
      .max_w(gui::layout::Length::percent(100));
}

gui::Div detail_divider(const git::GitColors &c) {
  return gui::div().w_full().h(1).flex_none().bg(c.border_variant);
}

// A site that is none of the three named ones, GitHub included, gets the GitHub icon, so a newly
// supported host needs a case here.
std::string site_icon(std::string_view site) {
  if (site == "GitLab")
    return "gitlab.svg";
  if (site == "Bitbucket")
    return "bitbucket.svg";
  if (site == "Codeberg")
    return "codeberg.svg";
  return "github.svg";
}

// Added, copied and renamed files share the plus sign: 'R' gives square_plus.svg in the added
// colour. A status without a case of its own, such as 'M', keeps the modified look set at the
// start.
gui::Div file_icon(char status, const git::GitColors &c) {
  std::string icon = "square_dot.svg";
  gui::Hsla colour = c.vcs_modified;
  if (status == 'A' || status == 'C' || status == 'R') {
    icon = "square_plus.svg";
    colour = c.vcs_added;
  } else if (status == 'D') {
    icon = "square_minus.svg";
    colour = c.vcs_deleted;
  } else if (status == 'U') {
    icon = "warning.svg";
    colour = c.vcs_conflict;
  }
  return gui::div().flex_none().child(gui::svg("icons/stock/" + icon).size(14).color(colour));
}

// A flex child is not normally made narrower than its text; the zero minimum width allows it, and
// only then does the ellipsis come into play.
gui::Div one_line(std::string text, gui::Hsla colour) {
  return gui::div()
      .min_w(0)
      .text_size(12)
      .text_color(colour)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .child(gui::text(std::move(text)));
}

// Lists the changed files, as a tree with folds or flat. The list takes the height left over in
// its column and scrolls inside it, which is what the zero basis and zero minimum height are for.
gui::AnyElement file_list(const cg::GitGraphState &g, const cg::CommitDetail &d,
                          const std::string &subject, const git::GitColors &c,
                          const ShellColors &sc, const shell::ViewUpdate &update) {
  const bool tree = g.files_as_tree;
  const auto entries = gl::commit_file_rows(d.files, tree);
  std::vector<DetailFileRow> rows;
  // Both branches yield numbers into `entries`, so the loop below need not know which view is on.
  // The flat view ignores the folds but does not clear them: they are back when the tree is.
  if (tree)
    rows = visible_detail_rows(entries, g.folded_folders);
  else
    for (std::size_t i = 0; i < entries.size(); ++i)
      rows.push_back({i, std::nullopt});
  auto list = gui::div()
                  .id("git-graph-detail-files")
                  .flex_col()
                  .grow()
                  .shrink()
                  .basis(0)
                  .min_h(0)
                  .overflow_y_scroll();
  for (const auto &row : rows) {
    const auto &entry = entries[row.entry];
    // The id uses the entry's number and not its place on screen, so a row keeps its id when a
    // folder above it is folded and the rows move up.
    auto r =
        gui::div()
            .id("git-graph-detail-file-" + std::to_string(row.entry))
            .flex_row()
            .flex_none()
            .items_center()
            .gap(4)
            .h(24)
            .pr(6)
            .cursor_pointer()
            .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
    if (const auto *folder = std::get_if<gl::CommitFolderRow>(&entry)) {
      // The fold is stored under the joined path, since two folders may share a name: "src/test"
      // and "lib/test" must not fold together. It has to be the same text that visible_detail_rows
      // looks up, because the press below toggles exactly this key.
      const std::string path = row.folder.value_or(folder->name);
      const bool folded = g.folded_folders.contains(path);
      r.pl(8 + 20 * static_cast<float>(folder->depth))
          .tooltip(git::text_tooltip(c, "Toggle Folder"))
          .on_mouse_down(gui::MouseButton::left,
                         on_press(update,
                                  [path](SelvorApp &a) {
                                    cg::toggle_detail_folder(cg::panel(a).graph, path);
                                  }))
          .child(gui::svg(folded ? "icons/stock/chevron_right.svg" : "icons/stock/chevron_down.svg")
                     .size(12)
                     .flex_none()
                     .color(c.text_placeholder))
          .child(one_line(folder->name, c.text_placeholder));
    } else {
      const auto &file = std::get<gl::CommitFileRow>(entry);
      // The row holds an index into the detail's files, so entries and files must come from the
      // same commit detail.
      const auto &change = d.files[file.file];
      // Each level indents by 20 on top of a base of 8, so a file at depth 2 starts at 48; the
      // flat view keeps 8 for all files. A left press opens the diff of the whole commit, as no
      // path is passed on, while a right press opens the history of this one path.
      r.pl(tree ? 8 + 20 * static_cast<float>(file.depth) : 8)
          .child(file_icon(change.status, c))
          .tooltip(lines_tooltip({"View Changes", change.path}, sc))
          .on_mouse_down(
              gui::MouseButton::left,
              on_press(update, [sha = d.header.sha,
                                subject](SelvorApp &a) { cg::open_project_diff(a, sha, subject); }))
          .on_mouse_down(gui::MouseButton::right,
                         on_press(update, [path = change.path](SelvorApp &a) {
                           cg::open_path_history(a, path);
                         }));
      if (tree) {
        r.child(one_line(file.label, c.text));
      } else {
        // The flat view puts the name first and the folder after it in a fainter colour:
        // "src/app/main.cpp" shows as "main.cpp" and then "src/app". A path without a slash lies
        // at the root and has no second part. Only the folder part grows to fill the row.
        const auto slash = change.path.rfind('/');
        if (slash == std::string::npos) {
          r.child(one_line(change.path, c.text));
        } else {
          r.child(one_line(change.path.substr(slash + 1), c.text));
          r.child(one_line(change.path.substr(0, slash), c.text_placeholder).grow().shrink());
        }
      }
    }
    list.child(std::move(r));
  }
  return list;
}

} // namespace

// Walks the entries once, in an order where a folder comes before its contents. With src (depth
// 0), gui (1), a file (2) and README (0), and "src/gui" collapsed, the file is skipped and entries
// 0, 1 and 3 remain. The collapsed folder itself stays, as it is the row that unfolds it again.
std::vector<DetailFileRow> visible_detail_rows(const std::vector<gl::CommitFileListRow> &entries,
                                               const std::set<std::string> &collapsed) {
  std::vector<DetailFileRow> rows;
  // The names of the folders from the root down to the last one visited; joined with slashes they
  // make the fold key.
  std::vector<std::string> stack;
  // While set, the depth of a collapsed folder whose contents are being passed over.
  std::optional<std::uint64_t> skip_deeper_than;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto *folder = std::get_if<gl::CommitFolderRow>(&entries[i]);
    const std::uint64_t depth =
        folder ? folder->depth : std::get<gl::CommitFileRow>(entries[i]).depth;
    // Strictly deeper, so a sibling at the folder's own depth already ends the skipping. Folders
    // inside a collapsed one never reach the stack, and their own folds are not looked at.
    if (skip_deeper_than && depth > *skip_deeper_than)
      continue;
    if (!folder) {
      rows.push_back({i, std::nullopt});
      skip_deeper_than.reset();
      continue;
    }
    // Cuts the stack back to this folder's parents before it is added. After "src/gui", a folder
    // "app" at depth 1 leaves only "src" and becomes "src/app". The minimum keeps resize from ever
    // growing the stack with empty names.
    stack.resize(std::min<std::size_t>(stack.size(), folder->depth));
    std::string name = folder->name;
    // A name that ends in a slash would double it in the joined path, and the key would no longer
    // match the stored one.
    while (!name.empty() && name.back() == '/')
      name.pop_back();
    stack.push_back(std::move(name));
    std::string joined;
    for (const auto &part : stack)
      joined += (joined.empty() ? "" : "/") + part;
    if (collapsed.contains(joined))
      skip_deeper_than = folder->depth;
    else
      skip_deeper_than.reset();
    // Moved only now, after the lookup above has used it.
    rows.push_back({i, std::move(joined)});
  }
  return rows;
}

// The bounds check is against the lanes and not the rows, because the lanes are what gets indexed;
// the fallback covers both no selection and a selection without a lane.
gui::Hsla commit_lane_colour(const cg::GitPanelState &git, const LaneAccents &accents,
                             const git::GitColors &c) {
  if (!git.graph_selected || *git.graph_selected >= git.graph_lanes.size())
    return c.text_accent;
  return lane_accent(accents, git.graph_lanes[*git.graph_selected].lane);
}

std::string changed_files_text(std::size_t count) {
  return std::to_string(count) + " Changed " + (count == 1 ? "File" : "Files");
}

// Puts the pane together from top to bottom: header, message, files and the button to the diff,
// with a handle over the left edge. The refs and the lane colour come from the selected graph row,
// the rest of the commit from the loaded detail, which is why the two must agree.
std::optional<gui::AnyElement> render_commit_detail(const cg::GitPanelState &git,
                                                    const git::AvatarSource &avatars,
                                                    const git::GitColors &c, const ShellColors &sc,
                                                    const LaneAccents &accents,
                                                    shell::ViewUpdate update) {
  const auto &g = git.graph;
  // A new selection leaves the old detail in place while its own is read. Comparing the hashes
  // hides the pane for that time, where it would otherwise show one commit's message beside
  // another's row. The range test must come before the row is indexed.
  if (!git.graph_selected || *git.graph_selected >= git.graph_rows.size() || !g.commit_detail ||
      git.graph_rows[*git.graph_selected].hash != g.commit_detail->header.sha)
    return std::nullopt;
  const std::size_t selected = *git.graph_selected;
  const auto &row = git.graph_rows[selected];
  const auto &d = *g.commit_detail;
  const auto [subject, body] = gl::split_commit_message(d.header.message);
  const gui::Hsla lane_colour = commit_lane_colour(git, accents, c);
  // Read once, so both copy buttons judge their marks by the same moment. Without an app there is
  // no clock, and a default instant stands in.
  const gui::Instant now = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};

  auto header = gui::div().flex_col().w_full().p(8).gap(8).flex_none().relative();
  // Placed absolutely in the corner, so the button takes no room from the centred avatar and name.
  // Closing clears the selection along with the detail: the selection alone would ask for the same
  // commit again.
  header.child(gui::div().absolute().top(8).right(8).child(
      graph_icon_button("git-graph-detail-close", "close.svg", c.text_placeholder, true, c)
          .tooltip(git::text_tooltip(c, "Close"))
          .on_mouse_down(gui::MouseButton::left, on_press(update, [](SelvorApp &a) {
                           auto &p = cg::panel(a);
                           p.graph_selected.reset();
                           p.graph.commit_detail.reset();
                         }))));
  header.child(gui::div()
                   .flex_col()
                   .items_center()
                   .py(4)
                   .child(git::render_commit_avatar("git-graph-detail-avatar", 32, avatars,
                                                    d.header.sha, d.header.author_email, c))
                   .child(gui::div()
                              .id("git-graph-detail-author")
                              .mt(6)
                              .text_size(14)
                              .text_color(c.text)
                              .child(gui::text(d.header.author_name)))
                   .child(gui::div()
                              .id("git-graph-detail-date")
                              .text_size(12)
                              .text_color(c.text_placeholder)
                              .child(gui::text(gl::local_long_date_text(d.header.time)))));
  if (!row.refs.empty()) {
    auto chips =
        gui::div().id("git-graph-detail-refs").flex_row().flex_wrap().justify_center().gap(4);
    // The chips stand outside the list, so they are given no_graph_row in place of a row number,
    // and their index among the refs tells them apart.
    for (std::size_t k = 0; k < row.refs.size(); ++k)
      chips.child(render_ref_chip(no_graph_row, k, row.refs[k].name,
                                  row.refs[k].kind == gl::RefKind::head, lane_colour, c));
    header.child(std::move(chips));
  }
  auto buttons = gui::div().flex_col().ml(-4).gap(6);
  // Captures by reference, which holds because it is only called within this function. The press
  // handler outlives the call and therefore copies the kind and the value.
  const auto copy_button = [&](const std::string &kind, std::string id, const std::string &icon,
                               const std::string &value, const std::string &title,
                               const std::string &done) {
    // The kind is the key that ties the button to its mark: the press stores it through
    // copy_commit_detail_value, and this looks for the same text. For two seconds the button then
    // shows a check and the "Copied!" tooltip.
    const bool recent = cg::copied_recently(g, kind, now);
    return header_button(std::move(id), recent ? "check.svg" : icon,
                         recent ? c.created : c.text_placeholder, value, c)
        .tooltip(lines_tooltip({recent ? done : title, value}, sc))
        .on_mouse_down(gui::MouseButton::left, on_press(update, [kind, value](SelvorApp &a) {
                         cg::copy_commit_detail_value(a, kind, value);
                       }));
  };
  // A commit may carry no author email, and then there would be nothing to copy; the hash is there
  // for every commit.
  if (!d.header.author_email.empty())
    buttons.child(copy_button("email", "git-graph-detail-copy-email", "envelope.svg",
                              d.header.author_email, "Copy Email", "Email Copied!"));
  buttons.child(copy_button("sha", "git-graph-detail-copy-sha", "hash.svg", d.header.sha,
                            "Copy Commit SHA", "Commit SHA Copied!"));
  // The link arrives in the same answer as the detail, and without a known hosting site the button
  // is left out.
  if (g.hosting_link)
    buttons.child(header_button("git-graph-detail-host", site_icon(g.hosting_link->site),
                                c.text_placeholder, "View on " + std::string(g.hosting_link->site),
                                c)
                      .tooltip(lines_tooltip({"Open the commit on the hosting site"}, sc))
                      .on_mouse_down(gui::MouseButton::left,
                                     on_press(update, [sha = d.header.sha](SelvorApp &a) {
                                       cg::open_commit_on_host(a, sha);
                                     })));
  header.child(std::move(buttons));

  // The height is capped at 268 and the message scrolls within it, so a long one cannot push the
  // file list and the button out of the pane.
  auto message = gui::div()
                     .id("git-graph-detail-message")
                     .flex_col()
                     .w_full()
                     .max_h(268)
                     .flex_none()
                     .overflow_y_scroll()
                     .p(8)
                     .text_size(14)
                     .text_color(c.text)
                     .child(gui::text(subject));
  // A body of nothing but spaces or line breaks counts as none, which avoids an empty block with a
  // margin under the subject.
  if (const auto trimmed = trim_ascii(body); !trimmed.empty())
    message.child(gui::div()
                      .id("git-graph-detail-body")
                      .mt(4)
                      .text_color(c.text_muted)
                      .child(components::message_lines(trimmed)));

  // The tooltip names the view a press leads to, while the icon's colour tells the present one:
  // the stronger text colour means the tree is on.
  const bool tree = g.files_as_tree;
  auto count_row =
      gui::div()
          .flex_row()
          .w_full()
          .items_center()
          .justify_between()
          .pt(8)
          .pr(12)
          .pb(4)
          .pl(8)
          .gap(4)
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(4)
                     .child(gui::div()
                                .id("git-graph-detail-count")
                                .text_size(12)
                                .text_color(c.text_placeholder)
                                .child(gui::text(changed_files_text(d.files.size()))))
                     .child(gui::div().w(1).h(16).bg(c.border_variant))
                     .child(graph_icon_button("git-graph-detail-tree", "list_tree.svg",
                                              tree ? c.text : c.text_placeholder, true, c)
                                .tooltip(git::text_tooltip(c, tree ? "Show Flat View"
                                                                   : "Show Tree View"))
                                .on_mouse_down(gui::MouseButton::left,
                                               on_press(update,
                                                        [](SelvorApp &a) {
                                                          auto &t = cg::panel(a).graph;
                                                          t.files_as_tree = !t.files_as_tree;
                                                        }))))
          .child(git::diff_stat_counts(d.added, d.deleted, c).id("git-graph-detail-totals"));
  // The one part that grows: it gets the height the header, message and button leave, and its zero
  // minimum height lets the list inside scroll instead of stretching the pane.
  auto files = gui::div()
                   .flex_col()
                   .grow()
                   .shrink()
                   .basis(0)
                   .min_h(0)
                   .child(std::move(count_row))
                   .child(file_list(g, d, subject, c, sc, update));
  auto view_commit = gui::div().w_full().p(6).flex_none().child(
      components::button("git-graph-detail-view-commit", "View Commit",
                         {.height = 28,
                          .gap = 6,
                          .radius = 5,
                          .border = 1,
                          .border_color = c.border_variant,
                          .text = c.text,
                          .text_size = 12,
                          .icon = "icons/stock/git_commit.svg",
                          .icon_size = 14,
                          .icon_color = c.text_placeholder,
                          .fixed = false,
                          .centred = true,
                          .hover_fill = c.element_hover})
          .grow()
          .on_mouse_down(gui::MouseButton::left,
                         on_press(update, [sha = d.header.sha, subject](SelvorApp &a) {
                           cg::open_project_diff(a, sha, subject);
                         })));

  // The same lower bound as the drag in drag_graph_divider and the reset below, applied once more
  // so that a smaller stored width cannot squeeze the pane.
  const float width = std::max(g.detail_width, 300.0F);
  auto pane = gui::div()
                  .id("git-graph-detail")
                  .flex_col()
                  .h_full()
                  .w(width)
                  .min_w(300)
                  .flex_none()
                  .bg(c.editor_background)
                  .child(std::move(header))
                  .child(detail_divider(c))
                  .child(std::move(message))
                  .child(detail_divider(c))
                  .child(std::move(files))
                  .child(detail_divider(c))
                  .child(std::move(view_commit));
  // Eight wide and shifted by four to the left, so it can be grabbed from either side of the line
  // one unit wide that is drawn at the edge.
  auto handle = gui::div()
                    .id("git-graph-detail-handle")
                    .absolute()
                    .top(0)
                    .left(-4)
                    .w(8)
                    .h_full()
                    .cursor(gui::CursorStyle::column_resize)
                    .on_mouse_down(gui::MouseButton::left,
                                   [update](const gui::MouseDownEvent &e, gui::Window &w) {
                                     w.stop_propagation();
                                     // Not built with on_press, because the event's click count
                                     // and position are needed here.
                                     update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                                       auto &t = cg::panel(a).graph;
                                       // A double click puts the width back to 300 and returns
                                       // before a drag begins.
                                       if (e.click_count >= 2) {
                                         t.detail_width = 300;
                                         return;
                                       }
                                       // The two column numbers mean nothing for this kind of
                                       // drag. What counts is the pointer's position stored next,
                                       // since drag_graph_divider adds the distance from it to the
                                       // width.
                                       t.drag = {cg::GraphDrag::Kind::detail, 0, 0};
                                       t.drag_x = e.position.x;
                                     });
                                   });
  return gui::AnyElement(gui::div()
                             .flex_row()
                             .h_full()
                             .relative()
                             .flex_none()
                             .child(gui::div().w(1).h_full().flex_none().bg(c.border_variant))
                             .child(std::move(pane))
                             .child(std::move(handle)));
}

} // namespace selvor::ui::git_graph
