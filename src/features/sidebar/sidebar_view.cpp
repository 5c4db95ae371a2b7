/*
 * Builds the sidebar's elements for one frame: section tabs and search field, the history or
 * collections list with its scrollbar, the resize strip and the hover card. Event handlers reach
 * the application through update, which hands them the SelvorApp to pass on to functions of the
 * sidebar namespace. List rows are built later, by callbacks that run during the list's layout, so
 * these hold copies or shared pointers of what they need. The exception is SidebarState, which
 * they hold by address and which must outlive the list.
 */
#include "features/sidebar/sidebar_view.h"

#include "components/scrollbars/scrollbar.h"
#include "components/segmented_control.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_rows_view.h"
#include "features/sidebar/tree_edits.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "shell/shell_colors.h"

#include <memory>

namespace selvor::ui {

namespace {

struct Section {
  const char *label;
  const char *icon;
  SidebarView view;
  const char *id;
};

// The tabs appear in this order. Project comes last and is dropped when there is no project, which
// leaves two tabs.
constexpr Section sections[] = {
    {"History", "icons/clock.svg", SidebarView::history, "sidebar-tab-history"},
    {"Collections", "icons/list.svg", SidebarView::collections, "sidebar-tab-collections"},
    {"Project", "icons/folder_open.svg", SidebarView::project, "sidebar-tab-project"},
};

gui::AnyElement section_tabs(const SidebarInputs &in, const ShellColors &c,
                             const shell::ViewUpdate &update) {
  std::vector<components::SegmentedOption> options;
  for (const Section &s : sections) {
    if (s.view == SidebarView::project && !in.has_project)
      continue;
    // The handler runs on a later press, so it holds its own copies of update and the view.
    options.push_back(
        {s.id, s.label, s.icon, in.rows.view == s.view, [update, view = s.view](gui::Window &) {
           update([view](SelvorApp &a, auto &) {
             sidebar::select_sidebar_view(a, static_cast<int>(view));
           });
         }});
  }
  components::SegmentedSwitchMotion motion;
  motion.report_option = in.report_section;
  motion.highlight = in.section_pill;
  motion.highlight_id = "sidebar-tabs-highlight";
  // Three captions do not fit a sidebar of the usual width: with the project's, the sections
  // not shown give their captions up for their icons.
  const bool icons_only = options.size() > 2;
  return components::render_segmented_switch("sidebar-tabs", {std::nullopt, 3, 24, 11, icons_only},
                                             motion, std::move(options), c)
      .access_name("Sidebar");
}

// The returned function copies update because the field calls it after this frame's building is
// over. The inner lambda may hold id by reference, since update runs its function before it
// returns; the hover handlers below rely on the same when they read their result.
std::function<void(const FieldId &)> focus_through(const shell::ViewUpdate &update) {
  return [update](const FieldId &id) {
    update([&](SelvorApp &a, auto &) { sidebar::focus_sidebar_field(a, id); });
  };
}

gui::AnyElement search_field(const SidebarInputs &in, const shell::ViewUpdate &update) {
  FieldId f = field(FieldKind::SidebarSearch);
  input::FieldViewArgs args;
  args.field = f;
  args.input = in.field_input(f);
  args.focused = in.focused_field == f;
  args.focus_field = focus_through(update);
  return input::single_line_field(args).h(30).text_size(13);
}

// The name field of the row being renamed, built where the row is drawn.
std::function<gui::AnyElement()> rename_field_builder(const sidebar::SidebarState &state,
                                                      const SidebarInputs &in,
                                                      const shell::ViewUpdate &update) {
  // With no rename open the result is an empty std::function, which must be tested before it is
  // called.
  if (!state.rename)
    return {};
  FieldId f = field(state.rename->field);
  // Captures values rather than state or in, because the row calls this during the list's layout.
  // The field and its focus are thus those at the time the view was built.
  return [field_input = in.field_input, focused = in.focused_field == f, update,
          f]() -> gui::AnyElement {
    input::FieldViewArgs args;
    args.field = f;
    args.input = field_input(f);
    args.focused = focused;
    args.focus_field = focus_through(update);
    // A minimum width of 0 lets the field shrink with a narrow row instead of holding the row open
    // to the width of its text.
    auto field = input::single_line_field(args).min_w(0).h(26).text_size(13);
    // A collection's name field has a fixed width of 150; folder and request names take the space
    // left in the row.
    if (f.kind == FieldKind::CollectionRename)
      return field.w(150).flex_none();
    return field.grow();
  };
}

// The text for no query speaks of history, so the collections list shows this note only for a
// search and passes true.
gui::AnyElement empty_list_note(const ShellColors &c, bool query) {
  return gui::div().p(8).child(
      gui::div()
          .id("sidebar-no-match")
          .border(1)
          .border_color(c.border)
          .rounded(8)
          .p(10)
          .text_size(12.5f)
          .text_color(c.text_muted)
          .child(gui::text(query ? "No matching requests."
                                 : "Paste a curl command or send a request to build history.")));
}

} // namespace

// Any kind other than the collection and folder renames gets the request's text.
std::string_view rename_placeholder(FieldKind kind) {
  return kind == FieldKind::CollectionRename ? "Collection name"
         : kind == FieldKind::FolderRename   ? "Folder name"
                                             : "Request name";
}

// The state has to stay at its address after this returns: the row callbacks keep a pointer to it,
// count the rows they build in it and pass on its row_spans.
gui::AnyElement sidebar_view(sidebar::SidebarState &state, const SidebarInputs &in,
                             const ShellColors &c, const shell::ViewUpdate &update,
                             gui::Window &window) {
  auto rename_field = rename_field_builder(state, in, update);
  // Rows are built inside the list's own layout, after this frame's locals are gone.
  auto rows_in = std::make_shared<const SidebarViewInputs>(in.rows);
  auto colors = std::make_shared<const ShellColors>(c);

  gui::AnyElement list;
  bool overflow = false;
  if (in.rows.view == SidebarView::history) {
    if (in.history.empty()) {
      list = empty_list_note(c, in.searching);
    } else {
      // History rows come from the request history and not from a SidebarRowList, but the row
      // context needs one, so it gets an empty list that the callback keeps alive.
      auto rows = std::make_shared<sidebar::SidebarRowList>();
      // The sizes are those the list state already holds, from before this frame's layout. The
      // half pixel keeps rounding from counting as overflow: content of 600.3 in a viewport of 600
      // fits, 600.6 does not.
      overflow = state.history_list.content_height() > state.history_list.viewport_height() + 0.5f;
      list = gui::list("sidebar-list", state.history_list,
                       [state = &state, rows_in, colors, rows, update, overflow,
                        shown = in.history](std::size_t i, gui::Window &w) {
                         // The list is given no item count here, so an index past the history
                         // gives an empty element instead of a read outside it.
                         if (i >= shown.size())
                           return gui::AnyElement(gui::div());
                         // The empty braces are the place of the rename field builder, which the
                         // collections list fills and history rows go without.
                         SidebarRowContext rc{*state, *rows_in, *colors,
                                              *rows,  update,   overflow,
                                              {},     w.now(),  &state->row_spans};
                         return render_request_row(rc, {"history-item",
                                                        shown[i],
                                                        {sidebar::RequestSource::Kind::history, {}},
                                                        overflow,
                                                        0});
                       })
                 .grow()
                 .min_h(0);
      // Its rows are a list's items to a reader, as the collections' rows are a tree's.
      list = gui::div()
                 .accessible({.role = gui::AccessRole::list, .name = "History"})
                 .flex_col()
                 .grow()
                 .min_h(0)
                 .child(std::move(list));
    }
  } else {
    auto rows = in.collection_rows;
    overflow =
        state.collections_list.content_height() > state.collections_list.viewport_height() + 0.5f;
    // Set to zero here and raised by the row callback during layout, so after the frame it tells
    // how many rows were really built. It stays 0 when the note takes the list's place.
    state.rows_built_last_frame = 0;
    // A search that leaves no row says so, as the history does, rather than an empty list.
    if (in.searching && rows && rows->rows.empty())
      list = empty_list_note(c, true);
    else
      list = gui::list("collections-list", state.collections_list,
                       [state = &state, rows_in, colors, rows, update, overflow,
                        rename_field](std::size_t i, gui::Window &w) {
                         state->rows_built_last_frame++;
                         SidebarRowContext rc{*state,       *rows_in, *colors,
                                              *rows,        update,   overflow,
                                              rename_field, w.now(),  &state->row_spans};
                         return render_sidebar_row(rc, i);
                       })
                 .grow()
                 .min_h(0);
    // The list's menu belongs to the Collections view; a right press stops here in either.
    const bool menu = in.rows.view == SidebarView::collections;
    // The list built above is moved into this wrapper before the assignment, so list ends as the
    // wrapper with the old list inside.
    list = gui::div()
               .id("collections-list-area")
               .accessible({.role = gui::AccessRole::tree, .name = "Collections"})
               .flex_col()
               .grow()
               .min_h(0)
               .child(std::move(list))
               // The rows take their own presses: one that reaches here fell on empty space,
               // outside the open rename's field, which ends as when the focus leaves it.
               .on_mouse_down(gui::MouseButton::left,
                              [update](const gui::MouseDownEvent &, gui::Window &) {
                                update([](SelvorApp &a, auto &) { sidebar::commit_rename(a); });
                              })
               .on_mouse_down(gui::MouseButton::right,
                              [update, menu](const gui::MouseDownEvent &e, gui::Window &w) {
                                w.stop_propagation();
                                if (menu)
                                  update([&](SelvorApp &a, auto &) {
                                    sidebar::open_collections_area_menu(a, e.position);
                                  });
                              });
  }

  // The id, like the list state below, follows the shown view, so that each list has a scrollbar
  // of its own and the thumb matches the list on screen.
  components::ScrollbarProps bar;
  bar.id = in.rows.view == SidebarView::history ? "sidebar-list-scrollbar"
                                                : "sidebar-collections-scrollbar";
  bar.thumb = c.border;
  bar.track = c.element_background;
  bar.opacity = in.scrollbar_opacity;
  bar.consume_press = true;
  components::use_list_state(bar, in.rows.view == SidebarView::history ? state.history_list
                                                                       : state.collections_list);
  bar.drag = in.scrollbar_drag;
  bar.set_drag = in.set_scrollbar_drag;
  // Copied out because the hover handler outlives this call, while in is only borrowed for it.
  const bool animations = in.rows.animations;
  // Used twice: bar.hide takes a copy, and on_hover further down gets the original by move. The
  // copy has to be made first, since nothing may rely on the original after the move.
  auto track_hover = [update, animations](bool inside, gui::Window &w) {
    // Filled in while update runs and read right after it, so a redraw is asked for only when the
    // scrollbar's state has changed and not on each hover event.
    bool changed = false;
    update([&](SelvorApp &a, auto &) {
      changed = sidebar::show_sidebar_scrollbar(a, inside, w.now(), animations);
    });
    if (changed)
      w.refresh();
  };
  // A drag let go outside the column starts the fade-out, as leaving the list does.
  bar.hide = [track_hover](gui::Window &w) { track_hover(false, w); };

  // A column of the given width that its neighbours cannot squeeze. Being relative, it anchors the
  // resize strip, which is 8 wide and set 4 past the right edge, so the border can be grabbed from
  // 4 pixels on either side. The scroll area is relative as well, and holds the list and its
  // scrollbar together.
  return gui::div()
      .id("sidebar")
      .flex_col()
      .flex_none()
      .w(in.rows.width)
      .h_full()
      .min_h(0)
      .relative()
      .bg(c.panel_background)
      .text_color(c.text)
      .font_family("Inter")
      .text_size(13)
      .border(gui::layout::Edges{0, 1, 0, 0})
      .border_color(c.border)
      .child(gui::div()
                 .px(8)
                 .pt(8)
                 .pb(6)
                 .flex_col()
                 .gap(8)
                 .child(section_tabs(in, c, update))
                 .child(search_field(in, update)))
      .child(gui::div()
                 .id("sidebar-list-scroll-area")
                 .relative()
                 .flex_col()
                 .grow()
                 .min_h(0)
                 .px(6)
                 .pb(6)
                 .on_hover(std::move(track_hover))
                 // A list that cannot scroll lets the wheel through to here; one that scrolls
                 // takes it, and the moved scroll position hides the card at the next frame.
                 .on_scroll_wheel([update](const gui::ScrollWheelEvent &, gui::Window &w) {
                   // The wheel ends here, so elements further out do not scroll in the list's
                   // stead.
                   w.stop_propagation();
                   bool changed = false;
                   update([&](SelvorApp &a, auto &) {
                     changed = sidebar::dismiss_sidebar_hover_card(a, w.now());
                   });
                   // Without a card to dismiss nothing has changed, and the wheel event costs no
                   // redraw.
                   if (changed)
                     w.refresh();
                 })
                 .child(std::move(list))
                 .child(components::scrollbar(std::move(bar))))
      .child(gui::div()
                 .id("sidebar-resize")
                 .group("sidebar-resize")
                 .absolute()
                 .top(0)
                 .bottom(0)
                 .right(-4)
                 .w(8)
                 .cursor(gui::CursorStyle::column_resize)
                 .on_mouse_down(gui::MouseButton::left,
                                [update](const gui::MouseDownEvent &e, gui::Window &w) {
                                  // The press ends at the strip, so it starts a resize and does
                                  // not reach the handlers of the elements around it. The
                                  // pointer's x is handed over as the place where the drag begins.
                                  w.stop_propagation();
                                  update([&](SelvorApp &a, auto &) {
                                    sidebar::start_sidebar_resize(a, e.position.x);
                                  });
                                }))
      .child(render_request_hover_card(state, in.rows, in.hovered, c, overflow, window.now()));
}

} // namespace selvor::ui
