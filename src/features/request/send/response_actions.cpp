#include "features/request/send/response_actions.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "domain/response/visible_rows.h"
#include "features/request/panels/response_body_ops.h"
#include "features/sidebar/sidebar.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/tab_state.h"

#include <algorithm>
#include <chrono>

namespace selvor::send {

using namespace std::chrono_literals;

void focus_response_search(SelvorApp &app) {
  follow_response_search_tab(app);
  app.panels.response_search_open = true;
  shell::focus_field(app.shell, field(FieldKind::ResponseSearch));
  if (!panels::response_search_query(app).empty())
    app.services.text_input->edit(app, FieldEdit::select_all);
}

void close_response_search(SelvorApp &app) {
  app.panels.response_search_open = false;
  app.panels.response_selection.reset();
  if (app.shell.focus.focused_field.kind == FieldKind::ResponseSearch)
    shell::drop_focus(app.shell);
}

namespace {

const shell::RequestTab *open_tab(const SelvorApp &app, const std::string &id) {
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

// The place of the tab being left, as the last frame showed it: the selection made on its
// text and the scroll the list still holds. A place not yet taken back stays as it was.
void leave_response_place(SelvorApp &app, const std::string &left) {
  panels::PanelsState &p = app.panels;
  auto place = std::exchange(p.pending_response_place, std::nullopt);
  if (!place) {
    const shell::RequestTab *tab = open_tab(app, left);
    if (!tab || !tab->last_response || tab->last_response->version == 0)
      return;
    const ResponseRecord &r = *tab->last_response;
    place.emplace();
    if (const auto &sel = p.response_selection; sel && sel->response_version == r.version)
      place->selection = std::pair{sel->anchor, sel->head};
    place->scroll = p.response_rows_scroll.list_position();
    place->shown_bytes = shown_response_size(r);
  }
  p.tab_response_places[left] = *place;
}

} // namespace

void take_back_response_place(SelvorApp &app) {
  panels::PanelsState &p = app.panels;
  if (!p.pending_response_place)
    return;
  // A parked text is empty until its restore lands; one still being formatted has another
  // size. Either way the place waits for the text it was made on.
  const ResponseRecord *r = panels::active_response(app);
  if (!r || r->version == 0 || shown_response_size(*r) != p.pending_response_place->shown_bytes)
    return;
  const panels::ResponsePlace place = *std::exchange(p.pending_response_place, std::nullopt);
  if (place.selection)
    panels::set_response_selection(app, place.selection->first, place.selection->second);
  // The list still counts the rows of what it showed last (none while the text was parked),
  // which would clamp the position: it learns this text's count first.
  auto &scroll = p.response_rows_scroll;
  if (scroll.list_item_height() > 0)
    scroll.set_list_layout(scroll.viewport(), scroll.list_item_height(),
                           panels::visible_response_rows(app)->size());
  scroll.set_list_position(place.scroll);
}

void forget_response_place(SelvorApp &app, const std::string &tab_id) {
  app.panels.tab_response_places.erase(tab_id);
  if (app.panels.response_search_tab == tab_id)
    app.panels.pending_response_place.reset();
}

void follow_response_search_tab(SelvorApp &app) {
  panels::PanelsState &p = app.panels;
  const std::string &shown = app.shell.tabs.active_request_tab_id;
  if (p.response_search_tab == shown) {
    take_back_response_place(app);
    return;
  }
  // The first tab shown takes the search as it is.
  if (p.response_search_tab.empty()) {
    p.response_search_tab = shown;
    return;
  }
  p.tab_response_searches[p.response_search_tab] = {p.response_search_open,
                                                    panels::response_search_query(app)};
  leave_response_place(app, p.response_search_tab);
  auto closed = [&](const auto &e) { return !open_tab(app, e.first); };
  std::erase_if(p.tab_response_searches, closed);
  std::erase_if(p.tab_response_places, closed);
  std::pair<bool, std::string> next;
  if (auto it = p.tab_response_searches.find(shown); it != p.tab_response_searches.end()) {
    next = std::move(it->second);
    p.tab_response_searches.erase(it);
  }
  if (auto it = p.tab_response_places.find(shown); it != p.tab_response_places.end()) {
    p.pending_response_place = it->second;
    p.tab_response_places.erase(it);
  }
  p.response_search_tab = shown;
  p.response_search_open = next.first;
  p.response_selection.reset();
  sidebar::set_field_text(app, FieldKind::ResponseSearch, next.second);
  // The query comes back as it was left: it does not jump to a first match again.
  p.response_search_seen = next.second;
  if (app.shell.focus.focused_field.kind == FieldKind::ResponseSearch && !next.first)
    shell::drop_focus(app.shell);
  take_back_response_place(app);
}

void select_all_response(SelvorApp &app) {
  const ResponseRecord *r = panels::active_response(app);
  const std::size_t size = r ? shown_response_size(*r) : 0;
  if (size == 0)
    return;
  panels::set_response_selection(app, 0, size);
  // Through drop_focus, so a typed edit of the field left behind is saved.
  shell::drop_focus(app.shell);
}

bool copy_response_selection(SelvorApp &app, gui::App &cx) {
  const ResponseRecord *r = panels::active_response(app);
  if (!r)
    return false;
  std::string text;
  if (auto selected = panels::response_selection_text(app)) {
    text = std::move(*selected);
    set_status(app, "Copied response selection");
  } else if (r->error) {
    text = "Request failed: " + *r->error;
    set_status(app, "Copied error message");
  } else if (shown_response_size(*r) > 0) {
    text = std::string(shown_response_text(*r));
    set_status(app, "Copied response body");
  } else {
    return false;
  }
  cx.platform().write_to_clipboard(text);
  const gui::Instant now = cx.foreground().now();
  app.panels.response_copied_at = now;
  // The copied look ends after two seconds: draw once more then.
  cx.foreground().post_at(now + 2050ms, [&cx] {
    for (gui::WindowId id : cx.windows())
      if (auto w = cx.window(id))
        (*w)->refresh();
  });
  return true;
}

void show_browser_wait_status(SelvorApp &app) {
  set_status(app, "Waiting for the browser to come back…");
}

} // namespace selvor::send
