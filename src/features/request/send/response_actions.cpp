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

void follow_response_search_tab(SelvorApp &app) {
  panels::PanelsState &p = app.panels;
  const std::string &shown = app.shell.tabs.active_request_tab_id;
  if (p.response_search_tab == shown)
    return;
  // The first tab shown takes the search as it is.
  if (p.response_search_tab.empty()) {
    p.response_search_tab = shown;
    return;
  }
  p.tab_response_searches[p.response_search_tab] = {p.response_search_open,
                                                    panels::response_search_query(app)};
  std::erase_if(p.tab_response_searches, [&](const auto &e) {
    return std::ranges::none_of(app.shell.tabs.request_tabs,
                                [&](const shell::RequestTab &t) { return t.id == e.first; });
  });
  std::pair<bool, std::string> next;
  if (auto it = p.tab_response_searches.find(shown); it != p.tab_response_searches.end()) {
    next = std::move(it->second);
    p.tab_response_searches.erase(it);
  }
  p.response_search_tab = shown;
  p.response_search_open = next.first;
  p.response_selection.reset();
  sidebar::set_field_text(app, FieldKind::ResponseSearch, next.second);
  // The query comes back as it was left: it does not jump to a first match again.
  p.response_search_seen = next.second;
  if (app.shell.focus.focused_field.kind == FieldKind::ResponseSearch && !next.first)
    shell::drop_focus(app.shell);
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
