/*
 * Draws the import page: a row of source tabs with a scan button, and below it the card of the
 * shown source. `render_import_sources` picks the source, `source_body` chooses between a progress
 * line, a filled list and an explanation of why there is none, and the card functions build the
 * lists from shared pieces. Nothing here changes the app while drawing. Presses are wrapped by
 * `settings_press` and call `import_page` functions later, so the handlers capture source numbers,
 * kinds and positions by value, never the frame or its entries.
 */
#include "features/import/import_sources_view.h"

#include "features/import/import_scans.h"
#include "features/import/import_sources.h"
#include "features/settings/settings_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <fmt/format.h>

#include <array>
#include <string>

namespace selvor::ui {
namespace {

using gui::layout::Edges;

// Indexed by source number, as `scan_button_ids` is; the order of both has to follow the switch in
// `scan_of`.
constexpr std::array<const char *, 4> source_labels = {"Postman", "Bruno", "Yaak", "Insomnia"};
constexpr std::array<const char *, 4> scan_button_ids = {"scan-postman-btn", "scan-bruno-btn",
                                                         "scan-yaak-btn", "scan-insomnia-btn"};

// What every part of the page reads.
struct PageFrame {
  // References only, bound for the length of one `render_import_sources` call. A press or hover
  // callback runs after that, so it must copy what it needs and not keep the frame.
  const ShellColors &colors;
  const ShellUpdate &update;
  const ImportSourcesInputs &in;
};

// A source's scan; Yaak's and Insomnia's are the page's.
const ImportScanState &scan_of(const ImportSourcesInputs &in, std::uint8_t source) {
  // The last two cases read through `in.page`, so a caller must know that it is not null before
  // asking for source 2 or 3. The lists of sources 0 and 1 are there without it.
  switch (source) {
  case 0:
    return in.scans.postman;
  case 1:
    return in.scans.bruno;
  case 2:
    return in.page->yaak;
  default:
    return in.page->insomnia;
  }
}

const std::string &detail_of(const ImportPageState &page, std::uint8_t source, std::size_t i) {
  // The function returns a reference, so its fallback has to outlive the call. It serves entries
  // that have no detail at their position.
  static const std::string none;
  const auto &details = page.extras[source].details;
  return i < details.size() ? details[i] : none;
}

gui::AnyElement line(std::string text, float size, gui::Hsla colour) {
  return gui::div().text_size(size).text_color(colour).child(gui::text(std::move(text)));
}

// One line cut with an ellipsis when it does not fit.
gui::Div one_line(std::string text, float size, gui::Hsla colour) {
  // A zero minimum width lets a row shrink this box below the width of its text; without that
  // there would be nothing to cut and the ellipsis would not show.
  return gui::div()
      .min_w(0)
      .overflow_hidden()
      .whitespace_nowrap()
      .text_ellipsis()
      .text_size(size)
      .text_color(colour)
      .child(gui::text(std::move(text)));
}

gui::AnyElement pill(std::string text, gui::Hsla colour, float alpha, float size, float px,
                     float py, float radius, std::optional<gui::FontWeight> weight = {}) {
  // One colour serves twice: at full strength for the text and faded by `alpha` for the fill, so a
  // pill keeps its look in any theme colour. Without a weight the text keeps the inherited one.
  auto box = gui::div().flex_none();
  if (weight)
    box.font_weight(*weight);
  return std::move(box)
      .px(px)
      .py(py)
      .rounded(radius)
      .bg(colour.with_alpha(alpha))
      .text_size(size)
      .text_color(colour)
      .child(gui::text(std::move(text)));
}

// A row's text: the name on one line with its badge, then a second line.
gui::AnyElement row_text(std::string name, gui::Hsla name_colour, gui::AnyElement badge,
                         gui::AnyElement second) {
  // Growing from a basis of 0 gives this column whatever width its neighbours leave, however long
  // the name is. With the zero minimum width a long name is cut instead of pushing the badge out
  // of the row.
  return gui::div()
      .grow()
      .shrink()
      .basis(0)
      .min_w(0)
      .flex_col()
      .gap(2)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .min_w(0)
                 .child(one_line(std::move(name), 12.5f, name_colour)
                            .font_weight(gui::FontWeight::medium))
                 .child(std::move(badge)))
      .child(std::move(second));
}

// "Select all" or "Clear": the accent and the press while active, else placeholder and inert.
// The Postman card shows the pointing hand only on a live link; the Bruno, Yaak and Insomnia
// cards keep it on both links either way.
gui::AnyElement list_link(const PageFrame &f, const char *id, const char *label, bool active,
                          bool hand_when_inert, std::function<void(SelvorApp &)> act) {
  const ShellColors &c = f.colors;
  auto link = gui::div()
                  .id(id)
                  .text_size(11)
                  .text_color(active ? c.text_accent : c.text_placeholder)
                  .child(gui::text(label));
  if (active || hand_when_inert)
    link.cursor_pointer();
  // An inert link gets no handler at all, so a press on it is not stopped here. `action_button`
  // differs: it takes the press in both states.
  if (active)
    link.on_mouse_down(
        gui::MouseButton::left,
        settings_press(f.update, [act = std::move(act)](SelvorApp &a, auto &) { act(a); }));
  return link;
}

// Both ids are the same on each card. That works because the page draws the card of one source at
// a time.
gui::AnyElement list_links(const PageFrame &f, bool select_all,
                           std::function<void(SelvorApp &)> all, bool clear,
                           std::function<void(SelvorApp &)> none, bool hand_when_inert = true) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(8)
      .child(list_link(f, "import-list-select-all", "Select all", select_all, hand_when_inert,
                       std::move(all)))
      .child(line("|", 10, f.colors.text_placeholder))
      .child(list_link(f, "import-list-clear", "Clear", clear, hand_when_inert, std::move(none)));
}

gui::AnyElement action_button(const PageFrame &f, const char *id, const char *icon,
                              std::string label, bool enabled,
                              std::function<void(SelvorApp &)> act) {
  const ShellColors &c = f.colors;
  // Icon and label share this colour. On the accent fill they are drawn in the window's background
  // colour, on the faded fill in the placeholder colour.
  const gui::Hsla fg = enabled ? c.background : c.text_placeholder;
  const gui::Hsla hover = c.text_accent.with_alpha(0.85f);
  auto b = gui::div()
               .id(id)
               .flex_none()
               .h(26)
               .px(12)
               .rounded(5)
               .flex_row()
               .items_center()
               .gap(6)
               .bg(enabled ? c.text_accent : c.text_placeholder.with_alpha(0.2f))
               .child(gui::svg(icon).size(12).flex_none().color(fg))
               .child(gui::div()
                          .text_size(12)
                          .font_weight(gui::FontWeight::medium)
                          .text_color(fg)
                          .child(gui::text(std::move(label))));
  // The enabled state is the one this frame drew; a press on a disabled button does nothing.
  b.on_mouse_down(gui::MouseButton::left,
                  settings_press(f.update, [enabled, act = std::move(act)](SelvorApp &a, auto &) {
                    if (enabled)
                      act(a);
                  }));
  // Hand and hover fill are given to an enabled button only, so a disabled one does not look as if
  // it could be pressed.
  if (enabled)
    b.cursor_pointer().hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  return b;
}

// Returned as an open builder, so that the caller can add a header and a list. Those paint their
// own backgrounds over the full width, and the hidden overflow cuts them at the card's edge.
gui::Div card(const ShellColors &c) {
  return gui::div()
      .w_full()
      .flex_col()
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.panel_background)
      .overflow_hidden();
}

// Links sit beside the title and the button at the far end. Both arrive already built, so this
// function knows nothing of sources or selections.
gui::AnyElement card_header(const ShellColors &c, std::string title, gui::AnyElement links,
                            gui::AnyElement button) {
  return gui::div()
      .w_full()
      .flex_row()
      .items_center()
      .justify_between()
      .py(10)
      .px(14)
      .border(Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .bg(c.elevated_surface_background)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(10)
                 .child(gui::div()
                            .text_size(13)
                            .font_weight(gui::FontWeight::semibold)
                            .text_color(c.text)
                            .child(gui::text(std::move(title))))
                 .child(std::move(links)))
      .child(std::move(button));
}

// The height limit is on the list alone. The card's header stays outside it, so the links and the
// import button remain in view while a long list scrolls.
gui::Div scroll_list(const char *id) {
  return gui::div().id(id).flex_col().max_h(380).overflow_y_scroll();
}

// A group's header: chevron, its check box, folder icon, title, count, and its status text.
struct GroupHeader {
  gui::ElementId id;
  // Also the index of the check box's element id, so it must differ between the groups of one
  // card.
  std::uint8_t kind = 0;
  bool folded = false;
  // The caller works out both flags from its own counts, and they exclude each other: all of the
  // choosable rows are in, or some but not all.
  bool checked = false;
  bool partial = false;
  gui::Hsla folder_colour;
  std::string title;
  std::size_t count = 0;
  // May be empty when there is nothing to say; the header then draws an empty line in its place.
  std::string status;
  gui::Hsla status_colour;
  // Null: the check box takes no press.
  std::function<void(SelvorApp &)> toggle_selection;
  // Unlike the selection, this must be set: the header calls it without a test.
  std::function<void(SelvorApp &)> toggle_fold;
  gui::Hsla background;
};

gui::AnyElement group_header(const PageFrame &f, GroupHeader g) {
  const ShellColors &c = f.colors;
  auto box = gui::div()
                 .id(gui::ElementId("import-group-check", g.kind))
                 .flex_none()
                 .child(import_item_checkbox(g.checked, g.partial, c));
  // The box lies inside the header, whose own press folds the group. Its handler stops the press,
  // so ticking the box does not fold the group as well. With no handler the press goes on to the
  // header and folds it.
  if (g.toggle_selection)
    box.on_mouse_down(
        gui::MouseButton::left,
        settings_press(f.update, [t = g.toggle_selection](SelvorApp &a, auto &) { t(a); }));
  // Copied out because the hover callback runs after this call has returned and must not reach
  // back through the colours.
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(std::move(g.id))
      .w_full()
      .flex_row()
      .items_center()
      .justify_between()
      .py(8)
      .px(14)
      .bg(g.background)
      .border(Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      // Stopped as every settings press is; nothing around the header takes a press.
      .on_mouse_down(gui::MouseButton::left,
                     settings_press(f.update, [t = g.toggle_fold](SelvorApp &a, auto &) { t(a); }))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .child(gui::svg(g.folded ? "icons/chevron-right.svg" : "icons/chevron-down.svg")
                            .size(12)
                            .flex_none()
                            .color(c.text_placeholder))
                 .child(std::move(box))
                 .child(gui::svg(g.folded ? "icons/folder.svg" : "icons/folder_open.svg")
                            .size(14)
                            .flex_none()
                            .color(g.folder_colour))
                 .child(gui::div()
                            .text_size(12.5f)
                            .font_weight(gui::FontWeight::semibold)
                            .text_color(c.text)
                            .child(gui::text(std::move(g.title))))
                 .child(pill(std::to_string(g.count), c.text_placeholder, 0.15f, 10.5f, 6, 1.5f, 10,
                             gui::FontWeight::medium)))
      .child(line(std::move(g.status), 11, g.status_colour));
}

// ---- Yaak and Insomnia ----------------------------------------------------------------------

gui::AnyElement workspace_card(const PageFrame &f, std::uint8_t source) {
  const ShellColors &c = f.colors;
  const ImportPageState &page = *f.in.page;
  // Yaak and Insomnia share this card. Only ids, title and badges differ; the presses pass
  // `source` on, and the `import_page` functions find the right list by it.
  const bool yaak = source == 2;
  const ImportScanState &scan = scan_of(f.in, source);
  const std::size_t n = scan.entries.size();
  // Counts only chosen positions inside the list, the same test the import steps make. A selection
  // {0, 2} over two entries counts as 1, so the button does not promise more than will be
  // imported.
  std::size_t k = 0;
  for (std::size_t i : scan.selected)
    k += i < n ? 1 : 0;
  // An import or a folder being opened elsewhere holds the button back even when something is
  // chosen; the choice itself can still be changed meanwhile.
  const bool enabled = k > 0 && !f.in.operation_pending;
  // "Select all" is live while anything is left out and "Clear" while anything is in. With 2 of 5
  // chosen both are live; with 5 of 5 only "Clear" is.
  auto links =
      list_links(f, k<n, [source](SelvorApp &a) { import_page::select_all(a, source); }, k> 0,
                 [source](SelvorApp &a) { import_page::clear_selection(a, source); });
  auto button = action_button(
      f, yaak ? "import-selected-yaak-btn" : "import-selected-insomnia-btn", "icons/download.svg",
      k > 0 ? fmt::format("Import ({})", k) : std::string("Import Selected"), enabled,
      [source](SelvorApp &a) { import_page::import_selection(a, source); });
  auto list = scroll_list(yaak ? "discovered-yaak-items-list" : "discovered-insomnia-items-list");
  const gui::Hsla hover = c.element_hover;
  for (std::size_t i = 0; i < n; ++i) {
    const ImportScanEntry &e = scan.entries[i];
    const auto &badges = page.extras[source].badges;
    // Yaak's rows all say "Workspace". An Insomnia row does too unless the scan left a label at
    // its position.
    const std::string badge =
        !yaak && i < badges.size() && badges[i] ? *badges[i] : std::string("Workspace");
    list.child(
        gui::div()
            .id(gui::ElementId(yaak ? "yaak-discovered-item" : "insomnia-discovered-item", i))
            .w_full()
            .flex_col()
            .gap(4)
            .py(8)
            .px(14)
            .border(Edges{0, 0, 1, 0})
            .border_color(c.border_variant)
            .cursor_pointer()
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            .on_mouse_down(gui::MouseButton::left,
                           settings_press(f.update,
                                          [source, i](SelvorApp &a, auto &) {
                                            // Only the position is captured, so the press acts on
                                            // whatever entry is there when it arrives.
                                            import_page::toggle_entry_at(a, source, i);
                                          }))
            .child(
                gui::div()
                    .flex_row()
                    .items_center()
                    .gap(10)
                    .child(import_item_checkbox(scan.selected.contains(i), false, c))
                    .child(
                        gui::svg("icons/file-text.svg").size(13).flex_none().color(c.text_accent))
                    .child(row_text(e.name, c.text, pill(badge, c.text_accent, 0.12f, 10, 5, 1, 3),
                                    line(detail_of(page, source, i), 11, c.text_placeholder)))));
  }
  return card(c)
      .child(card_header(c, fmt::format("{} Workspaces ({})", yaak ? "Yaak" : "Insomnia", n),
                         std::move(links), std::move(button)))
      .child(std::move(list));
}

// ---- Bruno -----------------------------------------------------------------------------------

struct BrunoKindText {
  // `note` may be null, and then the row has no extra line. The other two are set for each kind.
  const char *group, *badge, *note;
};
// Indexed by entry kind, 0 to 3, so the order of these rows must follow the kinds a Bruno scan
// hands back.
constexpr std::array<BrunoKindText, 4> bruno_kinds = {{
    {"OpenCollection folders", "OpenCollection", nullptr},
    {"Native Bruno collections", "Bruno (.bru)",
     "Imported as a copy \u2014 edits stay in Selvor and don't change Bruno's folder."},
    {"Missing folders", "Missing", "Bruno lists this folder but it no longer exists on disk."},
    {"Unrecognized folders", "Unreadable",
     "This folder has neither opencollection.yml nor bruno.json."},
}};

gui::AnyElement bruno_row(const PageFrame &f, std::size_t i) {
  const ShellColors &c = f.colors;
  const ImportPageState &page = *f.in.page;
  const ImportScanState &scan = f.in.scans.bruno;
  const ImportScanEntry &e = scan.entries[i];
  // A kind beyond the table is drawn as the last one, so it cannot index past `bruno_kinds`.
  // `bruno_section` groups by the same rule, which puts such an entry under the header that
  // matches its badge.
  const std::uint8_t kind = e.kind < 4 ? e.kind : 3;
  // The list of links can be shorter than the entries; a row past its end counts as not linked.
  const bool linked = kind <= 1 && i < f.in.bruno_linked.size() && f.in.bruno_linked[i];
  // Decides both the look and the behaviour: a row that is not importable has a dimmed name, no
  // hover and no press.
  const bool importable = kind <= 1 && !linked;
  const gui::Hsla colour = kind <= 1 ? c.text_accent : c.text_placeholder;
  auto details = gui::div()
                     .flex_row()
                     .items_center()
                     .gap(8)
                     .min_w(0)
                     .child(line(detail_of(page, 1, i), 11, c.text_placeholder))
                     .child(one_line("\u2022 " + e.path, 11, c.text_placeholder));
  if (linked)
    details.child(line("already linked", 11, c.text_accent));
  // The box is also ticked for a linked folder, though its position need not be in the selection.
  // It shows that the folder is in the library already, and the missing press keeps it that way.
  auto row =
      gui::div()
          .id(gui::ElementId("bruno-discovered-item", i))
          .w_full()
          .flex_col()
          .gap(4)
          .py(8)
          .pr(14)
          .pl(36)
          .border(Edges{0, 0, 1, 0})
          .border_color(c.border_variant)
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(10)
                     .child(import_item_checkbox(scan.selected.contains(i) || linked, false, c))
                     .child(gui::svg("icons/folder.svg").size(13).flex_none().color(colour))
                     .child(row_text(e.name, importable ? c.text : c.text_placeholder,
                                     pill(bruno_kinds[kind].badge, colour, 0.12f, 10, 5, 1, 3),
                                     std::move(details))));
  // The note tells what importing will do, so it has no place on a folder that is linked already.
  if (const char *note = bruno_kinds[kind].note; note && !linked)
    row.child(gui::div()
                  .pl(23)
                  .text_size(11)
                  .line_height(gui::LineHeight::px(15))
                  .text_color(c.text_placeholder)
                  .child(gui::text(note)));
  // The press goes through `toggle_entry_at`, which tests kind and link again, because the library
  // may have changed between drawing and pressing.
  if (importable) {
    const gui::Hsla hover = c.element_hover;
    row.cursor_pointer()
        .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
        .on_mouse_down(gui::MouseButton::left, settings_press(f.update, [i](SelvorApp &a, auto &) {
                         import_page::toggle_entry_at(a, 1, i);
                       }));
  }
  return row;
}

gui::AnyElement bruno_section(const PageFrame &f) {
  const ShellColors &c = f.colors;
  const ImportPageState &page = *f.in.page;
  const ImportScanState &scan = f.in.scans.bruno;
  // The positions that can be chosen, worked out before drawing. The links and the check boxes
  // measure against these and not against the whole list.
  const auto &importable = f.in.importable_bruno;
  // Splits the choice by what will happen to it: kind 0 is linked in place, anything else chosen
  // is imported as a copy. Positions outside the list are passed over, as their kind cannot be
  // read.
  std::size_t links = 0, imports = 0;
  for (std::size_t i : scan.selected)
    if (i < scan.entries.size())
      ++(scan.entries[i].kind == 0 ? links : imports);
  // Compared with the importable positions, since linked, missing and unrecognized folders cannot
  // be chosen. With {0, 3} importable and both selected the link is inert, even in a list of five.
  const bool select_all_active = std::any_of(importable.begin(), importable.end(),
                                             [&](auto i) { return !scan.selected.contains(i); });
  // Two folders to link and one to import give "Link & Import (3)"; the two alone give "Link (2)".
  // With nothing chosen the last wording comes out too, but the label below does not use it then.
  const char *verb = links > 0 && imports == 0   ? "Link"
                     : links == 0 && imports > 0 ? "Import"
                                                 : "Link & Import";
  const std::string label = scan.selected.empty()
                                ? std::string("Link / Import Selected")
                                : fmt::format("{} ({})", verb, scan.selected.size());
  auto header = card_header(
      c, fmt::format("Bruno Collections ({})", scan.entries.size()),
      list_links(
          f, select_all_active, [](SelvorApp &a) { import_page::select_all(a, 1); },
          !scan.selected.empty(), [](SelvorApp &a) { import_page::clear_selection(a, 1); }),
      action_button(f, "link-selected-bruno-btn", "icons/folder_open.svg", label,
                    !scan.selected.empty() && !f.in.operation_pending,
                    [](SelvorApp &a) { import_page::import_selection(a, 1); }));
  auto list = scroll_list("discovered-bruno-items-list");
  // One pass for each kind puts the groups in a fixed order whatever the order of the scan. The
  // rows keep their positions in the full list, since element ids, details and presses all go by
  // those.
  for (std::uint8_t kind = 0; kind < 4; ++kind) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < scan.entries.size(); ++i)
      if (std::min<std::uint8_t>(scan.entries[i].kind, 3) == kind)
        rows.push_back(i);
    // A kind without entries gets no header, so empty groups are not shown.
    if (rows.empty())
      continue;
    // `s` counts the chosen rows of the group and `m` those that can be chosen. The check box
    // compares the two, while the status counts against all rows: with five rows, three of them
    // importable and chosen, the box is full and the text says "3 of 5 selected".
    std::size_t s = 0, m = 0;
    for (std::size_t i : rows) {
      s += scan.selected.contains(i) ? 1 : 0;
      m += std::find(importable.begin(), importable.end(), i) != importable.end() ? 1 : 0;
    }
    const bool folded = page.extras[1].collapsed.contains(kind);
    // The status has three cases: a count once anything is chosen, nothing while rows are still
    // open to choice, and "not importable" when no row can be chosen, for instance because all of
    // them are linked.
    GroupHeader g{gui::ElementId("bruno-folder-header", kind),
                  kind,
                  folded,
                  m > 0 && s == m,
                  s > 0 && s < m,
                  kind <= 1 ? c.text_accent : c.text_placeholder,
                  bruno_kinds[kind].group,
                  rows.size(),
                  s > 0   ? fmt::format("{} of {} selected", s, rows.size())
                  : m > 0 ? std::string()
                          : std::string("not importable"),
                  s > 0 ? c.text_accent : c.text_placeholder,
                  nullptr,
                  [kind](SelvorApp &a) { import_page::toggle_group_fold(a, 1, kind); },
                  c.elevated_surface_background.with_alpha(0.7f)};
    // Left null for a group with nothing to choose, which keeps its box from taking a press.
    if (m > 0)
      g.toggle_selection = [kind](SelvorApp &a) {
        import_page::toggle_group_selection(a, 1, kind);
      };
    list.child(group_header(f, std::move(g)));
    // Folding only leaves the rows undrawn. Their selection stays and still counts in the header
    // and on the button.
    if (!folded)
      for (std::size_t i : rows)
        list.child(bruno_row(f, i));
  }
  return card(c).child(std::move(header)).child(std::move(list));
}

// ---- Postman ---------------------------------------------------------------------------------

struct PostmanKindText {
  // Group title, the badge on each row, and the row's icon.
  const char *group, *label, *icon;
};
// Indexed by entry kind; the loop in `postman_items` runs over the same four numbers.
constexpr std::array<PostmanKindText, 4> postman_kinds = {{
    {"Collections", "Collection", "icons/file-text.svg"},
    {"Environments", "Environment", "icons/variable.svg"},
    {"History", "History", "icons/clock.svg"},
    {"Backup Snapshots", "Backup Snapshot", "icons/save.svg"},
}};

gui::AnyElement postman_items(const PageFrame &f) {
  const ShellColors &c = f.colors;
  const ImportPageState &page = *f.in.page;
  const ImportScanState &scan = f.in.scans.postman;
  const std::size_t n = scan.entries.size();
  // The size of the whole selection, over all groups, including rows hidden in folded ones.
  const std::size_t k = scan.selected.size();
  auto header = card_header(
      c, fmt::format("Discovered Items ({})", n),
      list_links(
          f, k != n, [](SelvorApp &a) { import_page::select_all(a, 0); }, k > 0,
          [](SelvorApp &a) { import_page::clear_selection(a, 0); }, false),
      action_button(f, "import-selected-postman-btn", "icons/download.svg",
                    k > 0 ? fmt::format("Import ({})", k) : std::string("Import Selected"), k > 0,
                    [](SelvorApp &a) { import_page::import_selection(a, 0); }));
  auto list = scroll_list("discovered-postman-items-list");
  const gui::Hsla hover = c.element_hover;
  for (std::uint8_t kind = 0; kind < 4; ++kind) {
    // Each Postman kind can be chosen, so the rows shown are also the rows the group's check box
    // switches. A press works the positions out again from the list of that moment.
    const auto rows = postman_kind_positions(scan, kind);
    if (rows.empty())
      continue;
    std::size_t s = 0;
    for (std::size_t i : rows)
      s += scan.selected.contains(i) ? 1 : 0;
    const bool folded = page.extras[0].collapsed.contains(kind);
    // Backups are set apart by a quieter tone, used for the group's folder and for the icon of
    // each row.
    const gui::Hsla tone = kind == 3 ? c.text_placeholder : c.text;
    // Comparing `s` with the row count is enough for a full box because empty groups were skipped
    // above; otherwise 0 of 0 would show as ticked. One row chosen of four gives the partial box
    // and "1 of 4 selected".
    list.child(group_header(
        f,
        {gui::ElementId("postman-folder-header", kind), kind, folded, s == rows.size(),
         s > 0 && s<rows.size(), tone, postman_kinds[kind].group, rows.size(), s> 0
             ? fmt::format("{} of {} selected", s, rows.size())
             : std::string(),
         c.text_accent, [kind](SelvorApp &a) { import_page::toggle_group_selection(a, 0, kind); },
         [kind](SelvorApp &a) { import_page::toggle_group_fold(a, 0, kind); },
         c.elevated_surface_background.with_alpha(0.7f)}));
    if (folded)
      continue;
    for (std::size_t i : rows) {
      // The reference is for drawing only. The press handler below captures the position, as the
      // entries may be replaced before it runs.
      const ImportScanEntry &e = scan.entries[i];
      list.child(
          gui::div()
              .id(gui::ElementId("postman-discovered-item", i))
              .w_full()
              .flex_row()
              .items_center()
              .gap(10)
              .py(8)
              .pr(14)
              .pl(36)
              .border(Edges{0, 0, 1, 0})
              .border_color(c.border_variant)
              .cursor_pointer()
              .hover([=](gui::Style &st) { st.background = gui::Fill::solid(hover); })
              .on_mouse_down(gui::MouseButton::left, settings_press(f.update,
                                                                    [i](SelvorApp &a, auto &) {
                                                                      import_page::toggle_entry_at(
                                                                          a, 0, i);
                                                                    }))
              .child(import_item_checkbox(scan.selected.contains(i), false, c))
              .child(gui::svg(postman_kinds[kind].icon).size(13).flex_none().color(tone))
              .child(
                  gui::div()
                      .grow()
                      .shrink()
                      .basis(0)
                      .min_w(0)
                      .flex_col()
                      .gap(2)
                      .child(one_line(e.name, 12.5f, c.text).font_weight(gui::FontWeight::medium))
                      .child(gui::div()
                                 .flex_row()
                                 .items_center()
                                 .gap(8)
                                 .child(pill(postman_kinds[kind].label, c.text_accent, 0.12f, 10, 5,
                                             1, 3))
                                 .child(line(detail_of(page, 0, i), 11, c.text_placeholder)))));
    }
  }
  return card(c).child(std::move(header)).child(std::move(list));
}

// ---- The page --------------------------------------------------------------------------------

gui::Div card_box(const ShellColors &c) {
  // The padded box behind the page's short messages. It sets no direction or alignment, so each
  // caller lays out its own content.
  return gui::div()
      .w_full()
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.panel_background)
      .p(20);
}

gui::AnyElement status_card(const ShellColors &c, const char *text) {
  // Stands in for the list while a scan runs. The icon is drawn as it is, with no animation set
  // here.
  return card_box(c)
      .flex_row()
      .items_center()
      .justify_center()
      .gap(8)
      .child(gui::svg("icons/loader-circle.svg").size(14).flex_none().color(c.text_accent))
      .child(line(text, 12.5f, c.text_placeholder));
}

gui::AnyElement message_card(const ShellColors &c, std::string text) {
  return card_box(c).child(line(std::move(text), 12.5f, c.text_placeholder));
}

// Nothing found to scan: the text sends the user to Import, and the button is that Import.
gui::AnyElement not_found_card(const PageFrame &f, std::string text) {
  // The button is enabled in any state, because choosing a file depends neither on a scan nor on a
  // selection.
  return card_box(f.colors)
      .flex_col()
      .items_start()
      .gap(10)
      .child(line(std::move(text), 12.5f, f.colors.text_placeholder))
      .child(action_button(f, "import-source-import-file", "icons/download.svg", "Import\u2026",
                           true, [](SelvorApp &a) { import_page::import_a_file(a); }));
}

// What an empty tab says, so that a scan that found nothing is seen to have run and the user
// knows where to look next.
struct EmptyTexts {
  // Completes the sentence shown before the first scan; the two texts below it are whole messages.
  const char *name;
  // For a scan that found no data of the client at all; it names another way to bring the data in.
  const char *not_found;
  // For a client that was found but whose scan returned no entries.
  const char *nothing_yet;
};
// Covers sources 0 to 2 only. Insomnia's texts are in `source_body`, so source 3 must not be used
// as an index here.
constexpr EmptyTexts empty_texts[] = {
    {"Postman",
     "No Postman data found on this machine. Export a collection from Postman and use Import to "
     "bring the file in.",
     "Postman has no collections on this machine yet."},
    {"Bruno",
     "No Bruno collections found on this machine. Open a collection's folder with Open "
     "Collection, or export it from Bruno and use Import to bring the file in.",
     "Bruno has no collections on this machine yet."},
    {"Yaak",
     "No Yaak data found on this machine. Export a workspace from Yaak and use Import to bring "
     "the file in.",
     "Yaak has no workspaces on this machine yet."},
};

// Expects a scan that is not running and has no entries; `source_body` deals with those two states
// first.
gui::AnyElement empty_source(const PageFrame &f, const ImportScanState &scan, std::uint8_t source) {
  const EmptyTexts &t = empty_texts[source];
  // Tested before `found`, which is false until a scan has run. The other way round, a page never
  // scanned would claim that nothing is on this machine.
  if (!scan.scanned)
    return message_card(f.colors, std::string("Press the scan button to look for ") + t.name +
                                      " data on this machine.");
  if (!scan.found)
    return not_found_card(f, t.not_found);
  return message_card(f.colors, t.nothing_yet);
}

std::optional<gui::AnyElement> source_body(const PageFrame &f, std::uint8_t source) {
  const ShellColors &c = f.colors;
  const ImportPageState &page = *f.in.page;
  // In each case `running` is tested before the entries. A scan that starts again leaves the old
  // entries in place until its result arrives, so the other order would show the old list and hide
  // the progress.
  const ImportScanState &scan = scan_of(f.in, source);
  switch (source) {
  case 0:
    if (scan.running)
      return status_card(c, "Scanning for Postman data...");
    if (!scan.entries.empty())
      return postman_items(f);
    return empty_source(f, scan, source);
  case 1:
    if (scan.running)
      return status_card(c, "Reading Bruno preferences and workspace...");
    if (!scan.entries.empty())
      return bruno_section(f);
    return empty_source(f, scan, source);
  case 2:
    if (scan.running)
      return status_card(c, "Reading Yaak's database...");
    if (!scan.entries.empty())
      return workspace_card(f, 2);
    return empty_source(f, scan, source);
  default: {
    // Insomnia has flags of its own on the page, and with them one answer more than the others:
    // data that is there but could not be read.
    const auto &scans = page;
    if (scan.running)
      return status_card(c, "Reading Insomnia's data...");
    if (!scan.entries.empty())
      return workspace_card(f, 3);
    if (!scans.insomnia_scanned)
      return message_card(c, "Press the scan button to look for Insomnia data on this machine.");
    // Told before the question of whether a folder was found, so that a failed read shows its
    // error and not a claim that there is no data.
    if (scans.insomnia_error)
      return message_card(c, "Could not read Insomnia's data: " + *scans.insomnia_error);
    if (!scans.insomnia_data_found)
      return not_found_card(f, "No Insomnia data found on this machine. Export a collection "
                               "from Insomnia and use Import to bring the file in.");
    return message_card(c, "Insomnia has no collections on this machine yet.");
  }
  }
}

} // namespace

// Draws the box and nothing more; whoever places it adds the press. This is why a linked Bruno
// folder can show a tick that cannot be changed.
gui::AnyElement import_item_checkbox(bool checked, bool partial, const ShellColors &c) {
  auto box = gui::div()
                 .size(14)
                 .flex_none()
                 .rounded(3)
                 .border(1)
                 .flex_row()
                 .items_center()
                 .justify_center();
  // A full tick takes precedence, so `partial` matters only when `checked` is false; the bar then
  // stands for a group of which some rows are chosen.
  if (checked)
    box.border_color(c.text_accent)
        .bg(c.text_accent)
        .child(gui::svg("icons/check.svg").size(10).color(c.background));
  else if (partial)
    box.border_color(c.text_accent)
        .bg(c.background)
        .child(gui::div().w(8).h(2).rounded(1).bg(c.text_accent));
  else
    box.border_color(c.border).bg(c.background);
  return box;
}

gui::AnyElement render_import_sources(const ImportSourcesInputs &in, const ShellColors &c,
                                      const ShellUpdate &update) {
  const PageFrame f{c, update, in};
  // Any other number falls back to Postman. The arrays of labels and ids and the scan below are
  // then indexed by `shown` without further tests.
  const std::uint8_t shown = in.shown < 4 ? in.shown : 0;
  auto tabs = gui::div()
                  .flex_row()
                  .items_center()
                  .p(2)
                  .gap(2)
                  .rounded(6)
                  .border(1)
                  .border_color(c.border.with_alpha(0.6f))
                  .bg(c.element_background);
  const gui::Hsla hover = c.element_hover;
  for (std::uint8_t i = 0; i < 4; ++i) {
    auto tab =
        gui::div()
            .id(gui::ElementId("import-source-tab", i))
            .flex_row()
            .items_center()
            .gap(4)
            .h(24)
            .px(10)
            .rounded(4)
            .cursor_pointer()
            .text_size(11.5f)
            .on_mouse_down(gui::MouseButton::left, settings_press(f.update,
                                                                  [i](SelvorApp &a, auto &) {
                                                                    import_page::show_source(a, i);
                                                                  }))
            .child(gui::text(source_labels[i]));
    // The shown tab keeps its tint under the pointer; the hover fill is for the tabs one can
    // change to. A press on the shown tab just sets the same source again.
    if (i == shown)
      tab.bg(accent_tint(c)).text_color(c.text_accent);
    else
      tab.text_color(c.text_muted).hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
      });
    tabs.child(std::move(tab));
  }
  const ImportPageState *page = in.page;
  // The test for the page has to come first, as `scan_of` reads through it for Yaak and Insomnia.
  // Without a page the button is drawn as idle.
  const bool scanning = page && scan_of(in, shown).running;
  // Copied for the hover callback below, which outlives this call's use of the colours.
  const gui::Hsla border_hover = c.border, icon_hover = c.text;
  // A running scan only dims the icon. The handler stays attached, so the button does not refuse a
  // press by itself.
  auto scan_button =
      gui::div()
          .id(scan_button_ids[shown])
          .size(24)
          .flex_none()
          .flex_row()
          .items_center()
          .justify_center()
          .rounded(4)
          .border(1)
          .border_color(c.border_variant)
          .bg(c.element_background)
          .cursor_pointer()
          // The icon takes the box's text colour, so that it lights up with the border.
          .text_color(scanning ? c.text_placeholder : c.text_muted)
          .hover([=](gui::Style &s) {
            s.border_color = border_hover;
            s.text.color = icon_hover;
          })
          // The shown source only: the button and its dimmed icon belong to that tab, and
          // opening the section already scans the sources that found nothing.
          .on_mouse_down(
              gui::MouseButton::left,
              settings_press(f.update,
                             [shown](SelvorApp &a, auto &) { import_page::scan_source(a, shown); }))
          .child(gui::svg("icons/refresh-sync.svg").size(12));
  auto out = gui::div()
                 .id("import-sources-page")
                 .flex_col()
                 .gap(16)
                 .pr(32)
                 .pb(32)
                 .pl(32)
                 .child(gui::div()
                            .flex_row()
                            .items_center()
                            .gap(6)
                            .child(std::move(tabs))
                            .child(std::move(scan_button)));
  // Without page state the tabs and the scan button stand alone, because `source_body` reads
  // through the page for all four sources.
  if (page)
    if (auto body = source_body(f, shown))
      out.child(std::move(*body));
  return out;
}

} // namespace selvor::ui
