#include "features/request/panels/app_request_panels.h"

#include "app/selvor_app.h"
#include "features/request/panels/response_body_ops.h"
#include "gui/core/app.h"
#include "gui/window/window.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::panels {

bool AppRequestPanels::point_in_response_body(const SelvorApp &app, gui::Point p) {
  // A hidden panel and a failed send draw no rows: the rows' last bounds are stale.
  if (app.layout.response_hidden)
    return false;
  const ResponseRecord *r = active_response(app);
  return layout::response_body_hit(app.response_panel == ResponsePanelTab::body, r && !r->error,
                                   app.panels.response_rows_scroll, p);
}

std::optional<std::size_t> AppRequestPanels::response_offset_at(SelvorApp &app, gui::Point point,
                                                                gui::Window &window) {
  auto at = response_body_scroll_metrics(app, point);
  if (!at)
    return std::nullopt;
  return response_body_row_metrics(app, at->first, at->second, window.app().text_system());
}

void AppRequestPanels::start_response_selection(SelvorApp &app, std::size_t anchor,
                                                gui::Window &window) {
  app.panels.response_body_focus.focus(window);
  app.panels.response_selection.reset();
  app.panels.response_drag_anchor = anchor;
  app.panels.response_body_pressed = true;
}

void AppRequestPanels::select_response_word(SelvorApp &app, std::size_t offset) {
  app.panels.response_drag_anchor.reset();
  app.panels.response_body_pressed = true;
  const auto word = response_word_at(active_shown_text(app), offset);
  if (word)
    set_response_selection(app, word->first, word->second);
  else
    app.panels.response_selection.reset();
}

bool AppRequestPanels::end_response_selection_drag(SelvorApp &app) {
  app.panels.response_autoscroll.armed = false;
  if (!app.panels.response_drag_anchor)
    return false;
  app.panels.response_drag_anchor.reset();
  return true;
}

bool AppRequestPanels::follow_response_drag(SelvorApp &app, gui::Point point, gui::Window &window) {
  if (!app.panels.response_drag_anchor)
    return false;
  const gui::Bounds b = app.panels.response_rows_scroll.viewport();
  // Both edges of the viewport count as inside.
  if (point.y >= b.top() && point.y <= b.bottom()) {
    app.panels.response_autoscroll.armed = false;
    const auto before = app.panels.response_selection;
    if (auto offset = response_offset_at(app, point, window))
      drag_response_selection_to(app, *offset);
    return app.panels.response_selection != before;
  }
  return autoscroll_response_body(app, point);
}

std::optional<gui::Bounds> AppRequestPanels::response_panel_bounds(const SelvorApp &app) {
  // Kept from the last frame that drew the panel; the request panel covers it while hidden.
  if (app.layout.response_hidden)
    return std::nullopt;
  return app.panels.response_view_bounds;
}

void AppRequestPanels::focus_response_body(SelvorApp &app, gui::Window &) {
  shell::drop_focus(app.shell);
}

std::optional<std::string> AppRequestPanels::response_selection_text(const SelvorApp &app) {
  return panels::response_selection_text(app);
}

std::optional<std::string> AppRequestPanels::active_response_copy_text(const SelvorApp &app) {
  const ResponseRecord *r = active_response(app);
  if (!r)
    return std::nullopt;
  if (r->error)
    return "Request failed: " + *r->error;
  return std::string(shown_response_text(*r));
}

bool AppRequestPanels::response_selection_dragging(const SelvorApp &app) {
  return app.panels.response_drag_anchor.has_value();
}

std::optional<std::pair<float, float>>
AppRequestPanels::response_body_viewport(const SelvorApp &app) {
  const gui::Bounds b = app.panels.response_rows_scroll.viewport();
  if (b.size.height <= 0)
    return std::nullopt;
  return std::pair{b.top(), b.size.height};
}

void AppRequestPanels::extend_response_selection(SelvorApp &app, std::size_t offset) {
  drag_response_selection_to(app, offset);
}

bool AppRequestPanels::autoscroll_response_body(SelvorApp &app, gui::Point pointer) {
  app.panels.response_autoscroll.armed = true;
  app.panels.response_autoscroll.pointer = pointer;
  return step_response_autoscroll(app);
}

bool step_response_autoscroll(SelvorApp &app) {
  auto &scroll = app.panels.response_rows_scroll;
  if (!app.panels.response_autoscroll.armed)
    return false;
  const gui::Point pointer = app.panels.response_autoscroll.pointer;
  const bool moved = layout::response_body_autoscroll_step(
      app.panels.response_autoscroll, scroll, app.panels.response_drag_anchor.has_value());
  const gui::Bounds b = scroll.viewport();
  const bool beyond = pointer.y < b.top() || pointer.y > b.bottom();
  if (!app.panels.response_drag_anchor || !beyond)
    return moved;
  // The head follows the edge row under the pointer, its start above and its end below, also
  // when the body is already at its end.
  const auto before = app.panels.response_selection;
  const float y = std::clamp(pointer.y, b.top(), b.bottom() - 1);
  if (auto at = response_body_scroll_metrics(app, {b.left(), y}))
    if (const ResponseRecord *r = active_response(app)) {
      auto [start, end] = shown_row_range(*r, at->first);
      drag_response_selection_to(app, pointer.y < b.top() ? start : end);
    }
  return moved || app.panels.response_selection != before;
}

void drag_response_selection_to(SelvorApp &app, std::size_t head) {
  const auto anchor = app.panels.response_drag_anchor;
  if (!anchor)
    return;
  if (head == *anchor)
    app.panels.response_selection.reset();
  else
    set_response_selection(app, *anchor, head);
}

} // namespace selvor::panels
