/*
 * Handles the left press, left release and right press that reach the root, and the response
 * menu's copy entry. A left press closes overlays and may start a selection in the response body;
 * the release ends either a panel resize or that selection. A right press opens the response menu,
 * whose copy entry takes the selection if there is one.
 */
#include "app/dispatch/root_pointer.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/request/request_panels_services.h"
#include "gui/core/app.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor {
namespace {

// The response panel's header is this tall; a right press there is no body press.
constexpr float response_header_height = 41;

bool has_response(const SelvorApp &app) {
  const auto &tabs = app.shell.tabs;
  // With no active tab, scratch_response alone tells whether there is a response. An active id
  // found in no tab counts as no response.
  if (tabs.active_request_tab_id.empty())
    return app.scratch_response;
  for (const auto &t : tabs.request_tabs)
    if (t.id == tabs.active_request_tab_id)
      return t.last_response.has_value();
  return false;
}

void close_small_menus(SelvorApp &app) {
  auto &m = app.shell.menus;
  m.collection_context_menu.reset();
  // The method menu's hovered row goes with it: its rows send no leave once they are gone.
  if (m.method_menu_open)
    app.rows.hovered_option.reset();
  m.method_menu_open = false;
  m.code_language_menu_open = false;
  m.collection_menu_open = false;
}

} // namespace

bool root_left_release(SelvorApp &app) {
  // A panel resize goes first and returns, so the response selection is not touched by the same
  // release. The layout is saved here, once at the end of the drag and not on each move.
  if (app.layout.panel_drag) {
    app.layout.panel_drag.reset();
    app.layout.split_changed = false;
    app.services.storage->save_profile_tree(app);
    return true;
  }
  // A text field's own drag selection ends in the field, which hears the release itself.
  return app.services.panels->end_response_selection_drag(app);
}

bool root_left_press(SelvorApp &app, gui::Point point, gui::Window &window, int clicks) {
  // The result is kept because a press outside the body text must still redraw when it closed
  // something.
  bool closed = shell::dismiss_overlays(app.shell);
  auto &panels = *app.services.panels;
  app.panels.response_body_pressed = false;
  if (panels.point_in_response_body(app, point))
    if (auto offset = panels.response_offset_at(app, point, window)) {
      // The field loses the focus before the selection starts; Ctrl+A and Ctrl+C choose between
      // field and response by that focus.
      shell::drop_focus(app.shell);
      panels.start_response_selection(app, *offset, window);
      if (clicks == 2)
        panels.select_response_word(app, *offset);
      return true;
    }
  return closed;
}

bool root_right_press(SelvorApp &app, gui::Point point, gui::Window &window) {
  auto &panels = *app.services.panels;
  bool open = panels.point_in_response_body(app, point);
  // A press off the body text counts only below the header. With the panel's top at 100, a press
  // at 141 is 41 down and does not open the menu; one at 142 does, if there is a response.
  if (!open)
    if (auto b = panels.response_panel_bounds(app))
      open = point.x >= b->origin.x && point.x < b->origin.x + b->size.width &&
             point.y >= b->origin.y && point.y < b->origin.y + b->size.height &&
             point.y - b->origin.y > response_header_height && has_response(app);
  if (!open)
    return false;
  panels.focus_response_body(app, window);
  app.shell.overlays.response_menu_position = point;
  app.shell.overlays.response_menu_open = true;
  close_small_menus(app);
  return true;
}

void copy_response_entry(SelvorApp &app, gui::App &cx, bool response_is_error) {
  auto &panels = *app.services.panels;
  auto selection = panels.response_selection_text(app);
  bool had_selection = selection.has_value();
  auto text = had_selection ? selection : panels.active_response_copy_text(app);
  // With nothing to copy, the clipboard and status stay unchanged, but the menu still closes.
  if (text) {
    cx.platform().write_to_clipboard(*text);
    set_status(app, had_selection       ? "Copied response selection"
                    : response_is_error ? "Copied error message"
                                        : "Copied response body");
  }
  app.shell.overlays.response_menu_open = false;
}

} // namespace selvor
