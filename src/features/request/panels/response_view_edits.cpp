/*
 * Applies what the user does in the response panel to the app: choosing a tab, hovering,
 * searching, scrolling and copying. The panels functions change state on SelvorApp and take the
 * time as an argument where an animation needs it; the bool ones let the caller skip a redraw. Tab
 * headers have to be measured before a hover can land on them. The two copy functions write the
 * clipboard, stamp the time and schedule a later redraw.
 */
#include "features/request/panels/response_view_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/tab_hover.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/animations.h"
#include "shell/focus.h"
#include "shell/scrollbar_fade.h"
#include "shell/tab_metrics.h"

#include <chrono>
#include <cmath>

namespace selvor::panels {

void select_response_tab(SelvorApp &app, std::size_t index) {
  // The index is cast unchecked, so it must be a ResponsePanelTab value. The field is set before
  // the save, which is handed the app with the new tab in it.
  app.response_panel = static_cast<ResponsePanelTab>(index);
  app.panels.response_tab_scroll.scroll_to_item(index + 3);
  app.services.storage->save_profile_tree(app);
}

bool hover_response_tab(SelvorApp &app, std::size_t index, gui::Instant now) {
  const auto &slot = app.shell.tab_metrics.response[index];
  // A header without recorded metrics gives the pill no place to go, so the hover counts as no
  // change.
  if (!slot.set)
    return false;
  return hover_tab(app.panels.response_tab_hover, {slot.offset, slot.width, 1}, now);
}

bool leave_response_tabs(SelvorApp &app, gui::Instant now) {
  return leave_tab_strip(app.panels.response_tab_hover, now);
}

bool record_response_tab_row(SelvorApp &app, float left) {
  return shell::record_tab_row_x(app.shell, shell::PanelKind::response, left);
}

bool record_response_tab_slot(SelvorApp &app, std::size_t index, float left, float width) {
  // Only the horizontal extent is measured, so top and height go in as 0.
  return shell::record_tab_metrics(app.shell, shell::PanelKind::response, index,
                                   gui::Bounds{{left, 0}, {width, 0}});
}

bool record_response_view_bounds(SelvorApp &app, gui::Bounds bounds) {
  // Equal bounds report no change; otherwise a layout that measures the same place each frame
  // would keep asking for another one.
  if (app.panels.response_view_bounds == bounds)
    return false;
  app.panels.response_view_bounds = bounds;
  return true;
}

void toggle_response_search_case(SelvorApp &app) {
  app.panels.response_search_case_sensitive = !app.panels.response_search_case_sensitive;
}

void toggle_response_search_word(SelvorApp &app) {
  app.panels.response_search_whole_word = !app.panels.response_search_whole_word;
}

void step_response_search(SelvorApp &app, bool backwards) {
  // A search that yields no row leaves the scroll position alone.
  if (auto row = search_response_body(app, backwards))
    reveal_response_line(app, *row);
}

void focus_response_search(SelvorApp &app, const FieldId &field) {
  shell::focus_field(app.shell, field);
}

bool fade_response_scrollbar(SelvorApp &app, bool entered, gui::Instant now) {
  // One of the window's four fades, so that the frames it needs are asked for and the
  // animations setting settles it.
  auto &fade =
      app.shell.animations
          .scrollbar_fades[static_cast<std::size_t>(layout::ScrollbarFadeSlot::response_body)];
  return layout::set_scrollbar_visible(fade, entered, now, app.settings.animations);
}

void set_response_scrollbar_drag(SelvorApp &app, std::optional<float> grab) {
  app.panels.response_scrollbar_drag = grab;
}

} // namespace selvor::panels

namespace selvor::ui {

namespace {

using namespace std::chrono_literals;

// The copied look lasts 2 s; the redraw that ends it comes just after.
constexpr auto copied_redraw = 2050ms;

// The weak handle keeps a pending callback from prolonging the app's life. The callback changes no
// state, so overlapping timers do no harm: copies at 0 s and 1 s redraw at 2.05 s and 3.05 s.
void redraw_later(gui::Context<SelvorApp> &cx, gui::Instant at) {
  cx.app().foreground().post_at(at, [weak = cx.weak_self()] {
    (void)weak.update([](SelvorApp &, gui::Context<SelvorApp> &x) { x.notify(); });
  });
}

} // namespace

void copy_response_selection(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window) {
  const ResponseRecord *r = panels::active_response(app);
  if (!r)
    return;
  std::string text;
  // A selection wins even when the response carries an error.
  if (auto sel = panels::response_selection_text(app)) {
    text = *sel;
    set_status(app, "Copied response selection");
  } else if (r->error) {
    // The prefix goes to the clipboard too: an error of "timed out" is copied as "Request failed:
    // timed out".
    text = "Request failed: " + *r->error;
    set_status(app, "Copied error message");
  } else {
    text = std::string(shown_response_text(*r));
    set_status(app, "Copied response body");
  }
  cx.app().platform().write_to_clipboard(text);
  const gui::Instant now = window.now();
  app.panels.response_copied_at = now;
  redraw_later(cx, now + copied_redraw);
}

void copy_response_example(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window,
                           std::size_t index, const std::string &body) {
  cx.app().platform().write_to_clipboard(body);
  set_status(app, "Copied example response");
  const gui::Instant now = window.now();
  // One pair is held for all the rows, so copying another example replaces the earlier mark and
  // its time.
  app.panels.copied_example = std::pair{index, now};
  redraw_later(cx, now + copied_redraw);
  cx.notify();
  window.refresh();
}

} // namespace selvor::ui
