/*
 * Turns one row of the changes list into an element, choosing a section, folder, file or
 * placeholder builder by the row's kind. The builders only read the panel state; each press
 * listener carries copies of the keys and paths it needs and reaches the app through the update
 * callback. A checkbox is a child of its row with its own press listener that stops the event, so
 * staging does not also select, fold or open the row. Tick states are worked out from the current
 * status entries on every build, and none are kept here.
 */
#include "features/git/panel/changes_tree.h"

#include "domain/git/changes_rows.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel_actions.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <string>

namespace selvor::ui::git {

namespace {

namespace cg = collection_git;
using Row = cg::ChangesRow;

// The part after the last slash: "src/a.cpp" gives "a.cpp", and a path without a slash comes back
// whole.
std::string file_name(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part before the last slash, without the slash: "src/ui/a.cpp" gives "src/ui". A file at the
// root gives an empty string, which entry_row takes as no folder label to draw.
std::string folder_part(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct KindLook {
  const char *icon;
  gui::Hsla color;
};

// Renamed and untracked files share the look of added ones. Modified breaks out to the final
// return, which also serves a value outside the listed cases.
KindLook kind_look(::selvor::git::ChangeKind kind, const GitColors &c) {
  using K = ::selvor::git::ChangeKind;
  switch (kind) {
  case K::added:
  case K::renamed:
  case K::untracked:
    return {"icons/stock/square_plus.svg", c.vcs_added};
  case K::deleted:
    return {"icons/stock/square_minus.svg", c.vcs_deleted};
  case K::conflicted:
    return {"icons/stock/warning.svg", c.vcs_conflict};
  case K::modified:
    break;
  }
  return {"icons/stock/square_dot.svg", c.vcs_modified};
}

// The file's kind for its icon: the conflict and untracked letters first, then the work tree.
::selvor::git::ChangeKind row_kind(const ::selvor::git::StatusEntry &e) {
  using K = ::selvor::git::ChangeKind;
  // Must come before the letter tests: a conflict written with A or D would otherwise leave as
  // added or deleted.
  if (::selvor::git::entry_in_conflict(e))
    return K::conflicted;
  if (e.x == U'?' && e.y == U'?')
    return K::untracked;
  if (e.y == U'A')
    return K::added;
  if (e.y == U'D')
    return K::deleted;
  // A blank y means that only the index side changed, so x decides: "R " is renamed. With "RM" the
  // letter is M, so the file counts as modified although it was also renamed in the index.
  const char32_t main = e.y == U' ' ? e.x : e.y;
  if (main == U'A')
    return K::added;
  if (main == U'D')
    return K::deleted;
  if (main == U'R' || main == U'C')
    return K::renamed;
  return K::modified;
}

// The frame of folder and file rows: the selection's background and, while the list has the
// focus, its border.
gui::Div row_frame(std::string id, bool selected, bool in_range, bool list_focused,
                   const GitColors &c) {
  auto d = git_row_frame(selected, list_focused, c)
               .id(std::move(id))
               .flex_row()
               .items_center()
               .w_full()
               .h(28)
               .pl(10)
               .pr(4)
               .min_w(0)
               .cursor(gui::CursorStyle::pointing_hand);
  // Selection and range are separate flags with their own strengths: selected inside a range gives
  // 0.2, selected alone 0.08, in range alone 0.12. Hover and press replace the background instead
  // of adding to it, so a selected row needs tinted versions of both to keep its selection colour
  // under the pointer.
  if (selected) {
    d.bg(c.info.with_alpha(in_range ? 0.2f : 0.08f))
        .hover(
            [h = c.info.with_alpha(0.12f)](gui::Style &s) { s.background = gui::Fill::solid(h); })
        .active(
            [a = c.info.with_alpha(0.16f)](gui::Style &s) { s.background = gui::Fill::solid(a); });
  } else {
    if (in_range)
      d.bg(c.info.with_alpha(0.12f));
    d.hover([h = c.element_hover](gui::Style &s) {
       s.background = gui::Fill::solid(h);
     }).active([a = c.element_active](gui::Style &s) { s.background = gui::Fill::solid(a); });
  }
  return d;
}

// `name` is what a reader hears the box by: the row's section, folder or path.
gui::Div checkbox_box(std::string id, std::uint8_t state, bool disabled, const GitColors &c,
                      std::string tip, std::string name) {
  // The disabled flag changes the cursor and the drawing here, not what a press does. The caller
  // attaches the listener, so it must also choose a harmless one for an inert box.
  return gui::div()
      .id(std::move(id))
      .size(20)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      // Its own cursor, not the row's: an inert box takes no press.
      .cursor(disabled ? gui::CursorStyle::arrow : gui::CursorStyle::pointing_hand)
      .tooltip(text_tooltip(c, std::move(tip)))
      .child(components::tri_state_checkbox(state, disabled, tri_state_colors(c))
                 .access_name(std::move(name)));
}

// The entries the section's header stages, as staging them picks them.
std::vector<::selvor::git::StatusEntry> section_entries(const cg::GitPanelState &git,
                                                        std::string_view section) {
  // Membership is tested per entry under the current grouping, not read from the row list, so the
  // files of a collapsed section still count. Before the first status the result is empty.
  std::vector<::selvor::git::StatusEntry> out;
  if (git.status)
    for (const auto &e : git.status->entries)
      if (::selvor::git::status_section_name(e, git.prefs.group_by) == section)
        out.push_back(e);
  return out;
}

gui::AnyElement section_row(const cg::GitPanelState &git, const Row &row, const GitColors &c,
                            const GitUpdate &update) {
  const bool collapsed =
      std::find(git.view.collapsed_sections.begin(), git.view.collapsed_sections.end(),
                row.section) != git.view.collapsed_sections.end();
  // The section name serves as the id and the checkbox adds a suffix to it, so section names must
  // differ within the list.
  const std::string id = "git-section-" + row.section;
  auto d = gui::div()
               .id(id)
               .flex_row()
               .items_center()
               .justify_between()
               .gap(8)
               .w_full()
               .h(28)
               .pl(10)
               .pr(4)
               .cursor(gui::CursorStyle::pointing_hand)
               .border(gui::layout::Edges{1, 2, 1, 1})
               .border_color(gui::transparent_black())
               .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
               .child(gui::div()
                          .flex_row()
                          .items_center()
                          .gap(4)
                          .child(chevron_icon(collapsed, c.text_muted))
                          .child(gui::div()
                                     .text_size(12)
                                     .text_color(c.text_muted)
                                     .child(gui::text(row.section))));
  const auto entries = section_entries(git, row.section);
  // A section without entries has nothing to stage and gets no checkbox.
  if (!entries.empty()) {
    // State 2 is the one whose tooltip offers unstaging; the other states, a partly staged section
    // among them, offer staging.
    const auto state = cg::entries_staged_state(entries);
    d.child(checkbox_box(id + "-checkbox", state, false, c,
                         state == 2 ? "Unstage All" : "Stage All", row.section)
                .on_mouse_down(
                    gui::MouseButton::left,
                    [update, section = row.section](const gui::MouseDownEvent &, gui::Window &w) {
                      // Without this the press would go on to the row's listener below and
                      // collapse the section as well.
                      w.stop_propagation();
                      update([&](SelvorApp &a) { cg::toggle_section_staging(a, section); });
                    }));
  }
  // The listeners run after this function has returned, so they hold the key and section by value
  // instead of a reference to the row.
  return d
      .on_mouse_down(gui::MouseButton::left,
                     [update, key = cg::changes_row_key(row),
                      section = row.section](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a) {
                         cg::select_changes_row(a, key);
                         cg::toggle_section_collapse(a, section);
                       });
                     })
      .on_mouse_down(gui::MouseButton::right, open_panel_menu_on_press(update));
}

gui::AnyElement folder_row(const cg::GitPanelState &git, bool focused, const Row &row,
                           std::size_t index, const GitColors &c, const GitUpdate &update) {
  // The selection is matched by this key and not by position, so it stays with its folder when
  // rows above appear or go.
  const std::string key = cg::changes_row_key(row);
  const bool selected = git.view.selected_row_key == key;
  // Built from the position in the list, unlike the key: the fifth row of the list is "git-dir-4"
  // whichever folder it shows.
  const std::string id = "git-dir-" + std::to_string(index);
  // With folder icons off, a chevron takes the icon's place, so the fold state stays visible under
  // either setting.
  const char *icon =
      git.prefs.folder_icons
          ? (row.folded ? "icons/stock/folder.svg" : "icons/stock/folder_open.svg")
          : (row.folded ? "icons/stock/chevron_right.svg" : "icons/stock/chevron_down.svg");
  // Limited to this row's section: the same folder listed under another section does not affect
  // this tick. Without a status the list is empty.
  const auto entries =
      git.status ? ::selvor::git::entries_under_folder(git.status->entries, git.prefs.group_by,
                                                       row.section, row.path)
                 : std::vector<::selvor::git::StatusEntry>{};
  const auto state = cg::entries_staged_state(entries);
  // The range flag is fixed to false because the range selection is matched against file paths in
  // entry_row; a folder shows just its own selection. The depth indent of 16 px a level adds to
  // the frame's 10 px, so a folder at depth 2 starts 42 px from the padding edge.
  return row_frame(id, selected, false, focused, c)
      .justify_between()
      .gap(6)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .grow()
                 .min_w(0)
                 .overflow_hidden()
                 .gap(4)
                 .pl(16.f * static_cast<float>(row.depth))
                 .child(gui::svg(icon).size(14).flex_none().color(c.text_muted))
                 .child(gui::div()
                            .min_w(0)
                            .text_size(14)
                            .text_color(c.text_muted)
                            .whitespace_nowrap()
                            .text_ellipsis()
                            .overflow_hidden()
                            .child(gui::text(row.label))))
      .child(checkbox_box(id + "-checkbox", state, false, c,
                          state == 2 ? "Unstage All" : "Stage All", row.label)
                 .on_mouse_down(gui::MouseButton::left,
                                [update, section = row.section,
                                 path = row.path](const gui::MouseDownEvent &, gui::Window &w) {
                                  // Keeps a staging press from also selecting and folding the
                                  // folder through the row's listener.
                                  w.stop_propagation();
                                  update([&](SelvorApp &a) {
                                    cg::toggle_folder_staging(a, section, path);
                                  });
                                }))
      .on_mouse_down(gui::MouseButton::left,
                     [update, key, section = row.section,
                      path = row.path](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a) {
                         cg::select_changes_row(a, key);
                         // Section and path go together because the same folder path can occur in
                         // more than one section.
                         cg::toggle_folder_fold(a, section, path);
                       });
                     })
      .on_mouse_down(gui::MouseButton::right,
                     open_panel_menu_on_press(update, std::pair{row.section, row.path}));
}

gui::AnyElement entry_row(const cg::GitPanelState &git, bool focused, const Row &row,
                          const GitColors &c, const GitUpdate &update) {
  // The row holds an index into the status entries, not the entry itself. Should the row list and
  // the status differ in length, the index is checked before use and the row is drawn empty.
  if (!git.status || row.entry >= git.status->entries.size())
    return gui::div();
  const auto &e = git.status->entries[row.entry];
  const std::string key = cg::changes_row_key(row);
  const bool selected = git.view.selected_row_key == key;
  // The range holds paths while the single selection holds a row key, so a file can be in either,
  // both or neither.
  const bool in_range = std::find(git.view.range_selection.begin(), git.view.range_selection.end(),
                                  row.path) != git.view.range_selection.end();
  const auto kind = row_kind(e);
  const KindLook look = kind_look(kind, c);
  const bool deleted = kind == ::selvor::git::ChangeKind::deleted;
  // Two ways to show the kind: label_color tints the file name and leaves out the status icon; any
  // other style keeps the name plain and shows the icon in the kind's colour.
  const bool coloured = git.prefs.status_style == GitStatusStyle::label_color;
  const bool tree = git.prefs.tree_view;
  const std::string n = std::to_string(row.ordinal);

  gui::Hsla name_color = c.text;
  // Deleted files are greyed here instead of taking the deleted colour; the strikethrough below
  // then marks them.
  if (coloured)
    name_color = deleted ? c.text_disabled : look.color;
  const gui::Hsla folder_color = deleted ? c.text_disabled : c.text_muted;
  // Applied to the name and the folder text alike, so a deleted file's whole path is struck
  // through. The element is passed and returned by value, which lets it wrap a finished builder
  // chain.
  auto strike = [deleted](gui::Div d) {
    if (deleted)
      d.style([](gui::Style &s) { s.text.strikethrough = true; });
    return d;
  };

  auto left = gui::div().flex_row().items_center().grow().min_w(0).overflow_hidden().gap(4).pl(
      tree ? 16.f * static_cast<float>(row.depth) : 0.f);
  if (git.prefs.file_icons)
    left.child(gui::svg("icons/stock/file.svg").size(14).flex_none().color(c.text_muted));
  if (!coloured)
    left.child(gui::svg(look.icon).size(16).flex_none().color(look.color));
  // Empty in the tree view, where the folder rows above already give the path and the depth indent
  // takes its place.
  const std::string folder = tree ? std::string() : folder_part(row.path);
  // In a narrow row the folder gives way first but keeps a few letters: cut to nothing but its
  // ellipsis it read as "..". The name then ends in "…" instead of a clipped letter.
  auto name = strike(gui::div()
                         .id("git-entry-name-" + n)
                         .shrink(1)
                         .min_w(0)
                         .overflow_hidden()
                         .text_ellipsis()
                         .text_size(14)
                         .text_color(name_color)
                         .whitespace_nowrap()
                         .child(gui::text(file_name(row.path) + (tree ? "" : " "))));
  auto folder_text = [&](std::string text) {
    // The least width is 8 px a byte, capped at 40: "src" keeps 24 px, while "src/features" would
    // need 96 and keeps 40. The cap stops a long path from holding space that the name needs, and
    // short folders reserve no more than their estimate. The shrink of 1000 against the name's 1
    // makes the folder give up nearly all the missing width until it reaches this floor.
    const float keep = std::min(40.f, 8.f * static_cast<float>(text.size()));
    return strike(gui::div()
                      .id("git-entry-folder-" + n)
                      .shrink(1000)
                      .min_w(keep)
                      .text_size(14)
                      .text_color(folder_color)
                      .whitespace_nowrap()
                      .text_ellipsis()
                      .overflow_hidden()
                      .child(gui::text(std::move(text))));
  };
  // With the path first, "src/a.cpp" reads as "src/" and then the name; the slash is put back
  // because folder_part drops it. Otherwise the name comes first and the folder follows without a
  // slash, set off by the space that ends the name.
  if (!folder.empty() && git.prefs.path_style == GitPathStyle::file_path_first) {
    left.child(folder_text(folder + "/"));
    left.child(std::move(name));
  } else {
    left.child(std::move(name));
    if (!folder.empty())
      left.child(folder_text(folder));
  }

  auto d =
      row_frame("git-entry-" + n, selected, in_range, focused, c).gap(6).child(std::move(left));
  // Counts appear only for a path that has them with a sum other than zero: 3 added and 0 removed
  // is drawn, 0 and 0 is not.
  if (git.prefs.diff_stats)
    if (auto it = git.diff_line_counts.find(row.path);
        it != git.diff_line_counts.end() && it->second.first + it->second.second != 0)
      d.child(diff_stat_counts(it->second.first, it->second.second, c));

  const bool resolved = std::find(git.resolved_conflicts.begin(), git.resolved_conflicts.end(),
                                  row.path) != git.resolved_conflicts.end();
  // A list of one entry goes through the same function as folders and sections, so a file's tick
  // follows the same rule as theirs.
  const auto state = cg::entries_staged_state({e});
  auto box = checkbox_box(
      "git-entry-checkbox-" + n, state, resolved, c,
      resolved ? "Conflict marked as resolved" : (state == 2 ? "Unstage" : "Stage"), row.path);
  // The box of a resolved conflict is drawn disabled, and it gets no staging listener either.
  if (!resolved)
    box.on_mouse_down(gui::MouseButton::left, [update, path = row.path](
                                                  const gui::MouseDownEvent &ev, gui::Window &w) {
      w.stop_propagation();
      // Shift is read from the press itself and handed on with the path, leaving the meaning of a
      // shifted press to press_entry_checkbox.
      update([&](SelvorApp &a) { cg::press_entry_checkbox(a, path, ev.modifiers.shift); });
    });
  else
    // A resolved conflict's box only keeps the press from reaching the row.
    box.on_mouse_down(gui::MouseButton::left,
                      [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
  d.child(std::move(box));
  return d
      .on_mouse_down(gui::MouseButton::left,
                     [update, key, path = row.path](const gui::MouseDownEvent &ev, gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a) {
                         // The row is selected before its target opens, both within one update,
                         // with the key computed when the row was built.
                         cg::select_changes_row(a, key);
                         cg::open_entry_click_target(a, path, ev.modifiers.control);
                       });
                     })
      .on_mouse_down(gui::MouseButton::right, open_entry_menu_on_press(update, row.path));
}

} // namespace

// The path is taken by value and moved into the listener, so the caller's row may go before the
// press comes.
gui::Div::Listener<gui::MouseDownEvent> open_entry_menu_on_press(const GitUpdate &update,
                                                                 std::string path) {
  return [update, path = std::move(path)](const gui::MouseDownEvent &ev, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a) { cg::open_entry_menu(a, path, ev.position); });
  };
}

gui::Div::Listener<gui::MouseDownEvent>
open_panel_menu_on_press(const GitUpdate &update,
                         std::optional<std::pair<std::string, std::string>> folder) {
  // Without a folder, as from a section header, the menu opens for the panel as a whole; a folder
  // row passes its section and path. The pair is copied into the listener, which can therefore be
  // pressed more than once.
  return [update, folder = std::move(folder)](const gui::MouseDownEvent &e, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a) { cg::open_panel_menu(a, folder, e.position); });
  };
}

gui::AnyElement render_changes_row(const cg::GitPanelState &git, bool list_focused,
                                   const std::shared_ptr<const cg::ChangesRowList> &rows,
                                   std::size_t index, const GitColors &c, const GitUpdate &update) {
  // The list may ask for a row that the current data no longer has. These checks come before the
  // reference below is taken, so a null list or an index past its end gives an empty element.
  if (!rows || index >= rows->rows.size() || !git.status)
    return gui::div();
  const Row &row = rows->rows[index];
  switch (row.kind) {
  case Row::Kind::section:
    return section_row(git, row, c, update);
  case Row::Kind::folder:
    // The folder builder gets the index for its element id; an entry makes do with the ordinal
    // held in its row.
    return folder_row(git, list_focused, row, index, c, update);
  case Row::Kind::entry:
    return entry_row(git, list_focused, row, c, update);
  case Row::Kind::placeholder:
    break;
  }
  // A placeholder is plain text at the common row height of 28 px, with no id or press listener of
  // its own, so it can be neither selected nor folded.
  return gui::div()
      .flex_row()
      .items_center()
      .w_full()
      .h(28)
      .pl(10)
      .opacity(0.8f)
      .text_size(12)
      .text_color(c.text_placeholder)
      .child(gui::text(row.label));
}

} // namespace selvor::ui::git
