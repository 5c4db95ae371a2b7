/*
 * Replaces the active tab's request with one parsed from pasted curl text. The onboarding service
 * parses the text first, so a parse error returns before any tab is touched. Two settings then
 * adjust the parsed request, which is moved into the tab, recorded among the project requests and
 * announced in the status.
 */
#include "app/text_input/curl_paste.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "base/try.h"
#include "domain/dynamic/captured_time.h"
#include "domain/template/template.h"
#include "domain/url/request_url.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/project_requests.h"
#include "shell/focus.h"
#include "shell/tabs.h"

namespace selvor {
namespace {

// Edits the request in place. One `now` serves the URL, all four tables and the body, so equal
// dates in different places are measured against the same moment.
void relativize_dates(RequestState &r, const CapturedTime &now) {
  auto rewrite = [&](std::string &text) { text = relativize_literal_dates(text, now); };
  rewrite(r.url);
  for (auto *rows : {&r.params, &r.path_params, &r.headers, &r.form_params})
    for (KeyValue &kv : *rows) {
      rewrite(kv.key);
      rewrite(kv.value);
    }
  rewrite(r.body);
}

} // namespace

std::expected<void, Error> paste_curl_command(SelvorApp &app, std::string_view text) {
  if (!app.services.onboarding)
    return std::unexpected(std::string("Could not read the curl command"));
  auto [request, status] = SELVOR_TRY(app.services.onboarding->request_from_curl(text));
  if (app.settings.auto_date_parsing)
    relativize_dates(request, CapturedTime::now());
  // Runs after the date rewrite, so the full URL is built from the rewritten rows rather than the
  // pasted ones.
  if (app.settings.show_full_url_params)
    request.url = apply_path_params(request_url_with_query(request), request.path_params);
  if (app.shell.tabs.request_tabs.empty())
    shell::new_request_tab(app.shell);
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  if (!tab)
    return std::unexpected(std::string("Could not read the curl command: no request tab is open"));
  // Only the request is replaced; the tab's last response survives and is copied below.
  tab->request = std::move(request);
  app.shell.code_copied = false;
  // The pasted request joins the project list with the tab's response beside it, as a send's
  // does; the history keeps only what was sent.
  ResponseRecord response;
  if (tab->last_response)
    response = send::copy_tab_response(*tab->last_response);
  app.sends.last_project_request_id = send::add_project_request(app, "Parsed", std::move(response));
  set_status(app, std::move(status));
  shell::focus_active_tab(app.shell);
  return {};
}

} // namespace selvor
