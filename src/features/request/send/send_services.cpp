/*
 * Passes calls on to the send road and the response panel, mostly without logic of its own. The
 * search is the exception: it keeps the line of its match between calls, so a search has to run
 * before scrolling to the match has any effect.
 */
#include "features/request/send/send_services.h"

#include "app/selvor_app.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/response_actions.h"
#include "features/request/send/send_road.h"
#include "features/sidebar/sidebar.h"

namespace selvor::send {

void SendServices::send_request(SelvorApp &app) { send::send_request(app, false); }

// The `send::` is needed: the bare name would find this member, which would then call itself
// without end.
void SendServices::cancel_active_request(SelvorApp &app) { send::cancel_active_request(app); }

bool SendServices::is_active_tab_sending(const SelvorApp &app) {
  return is_tab_sending(app, app.shell.tabs.active_request_tab_id);
}

void SendServices::cancel_tab_request(SelvorApp &app, const std::string &tab_id) {
  cancel_request_for_tab(app, tab_id);
}

void SendServices::prepare_last_response(SelvorApp &app, const std::string &tab_id) {
  if (app.sends.parked.contains(tab_id))
    return; // its text comes back with the restore
  // A response whose version is no longer 0 is left as it is, so its body is not formatted again
  // here.
  for (auto &tab : app.shell.tabs.request_tabs)
    if (tab.id == tab_id && tab.last_response && tab.last_response->version == 0) {
      format_response_body(*tab.last_response);
      queue_json_prettify(app, tab.id);
    }
}

void SendServices::save_cookie_jar(SelvorApp &app) { save_send_cookie_jar(app); }

void SendServices::focus_response_search(SelvorApp &app) { send::focus_response_search(app); }

bool SendServices::search_response_body(SelvorApp &app, bool backwards) {
  // Overwritten by every search: one that finds nothing clears the line, and a later scroll does
  // nothing.
  match_line_ = panels::search_response_body(app, backwards);
  return match_line_.has_value();
}

void SendServices::scroll_response_to_match(SelvorApp &app) {
  if (match_line_)
    panels::reveal_response_line(app, *match_line_);
}

bool SendServices::response_has_selection(const SelvorApp &app) {
  return panels::response_selection_text(app).has_value();
}

// Escape: a query is cleared first, with its match; the bar closes on the next one.
void SendServices::clear_response_search(SelvorApp &app) {
  if (panels::response_search_query(app).empty()) {
    close_response_search(app);
    return;
  }
  sidebar::set_field_text(app, FieldKind::ResponseSearch, "");
  // The match is held as the response selection; left in place, it would outlive the query that
  // found it.
  app.panels.response_selection.reset();
}

bool SendServices::copy_response_selection(SelvorApp &app, gui::App &cx) {
  return send::copy_response_selection(app, cx);
}

void SendServices::select_all_response_body(SelvorApp &app) { select_all_response(app); }

} // namespace selvor::send
