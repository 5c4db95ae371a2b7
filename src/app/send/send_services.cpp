/*
 * Forwards the request calls of the core and shell to the send functions, which work on the state
 * held in the app object. Preparing a stored response is the one call with conditions of its own.
 */
#include "app/send/send_services.h"

#include "app/selvor_app.h"
#include "app/send/apply_response.h"
#include "app/send/send_road.h"

namespace selvor::send {

void SendServices::send_request(SelvorApp &app) { send::send_request(app, false); }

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
  for (auto &tab : app.shell.tabs.request_tabs)
    if (tab.id == tab_id && tab.last_response && tab.last_response->version == 0) {
      // Only a response still at version 0 gets here. Formatting runs first because the queue
      // takes just the large JSON left unformatted.
      format_response_body(*tab.last_response);
      queue_json_prettify(app, tab.id);
    }
}

void SendServices::save_cookie_jar(SelvorApp &app) { save_send_cookie_jar(app); }

} // namespace selvor::send
