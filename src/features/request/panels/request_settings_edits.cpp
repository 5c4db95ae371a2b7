/*
 * Applies the edits of the Settings panel and the cookie actions to the app. Edits of a request
 * share one path: editable_request finds the request, the value is written, and `changed` sets the
 * status and saves the profile tree. The pointer leads into an open tab, so each edit fetches it
 * afresh and does nothing on null. The cookie actions work on the app itself and need no open tab.
 */
#include "features/request/panels/request_settings_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "domain/text/ascii.h"
#include "input/field_editing.h"
#include "shell/animations.h"
#include "shell/tabs.h"

#include <limits>
#include <utility>

namespace selvor::panels {

namespace {

// The number typed (digits after an optional "+", which the settings form's number fields all
// take) when it fits `max`; none otherwise.
std::optional<std::uint64_t> typed_number(std::string_view text, std::uint64_t max) {
  // The parser's result wraps an optional; a failed result and an empty optional both come out as
  // none, so callers have one refusal to test.
  auto parsed = input::parse_setting_number(text, max);
  return parsed ? *parsed : std::nullopt;
}

// An empty status leaves the shown one in place, as the typed fields want; the save happens either
// way.
void changed(SelvorApp &app, std::string status) {
  app.shell.code_copied = false;
  if (!status.empty())
    set_status(app, std::move(status));
  app.services.storage->save_profile_tree(app);
}

} // namespace

RequestState *editable_request(SelvorApp &app) {
  if (shell::RequestTab *tab = shell::active_request_tab_mut(app.shell))
    return &tab->request;
  // An active id that names no open request tab changes nothing rather than the first tab:
  // the edit would land in a request the user is not looking at.
  if (!app.shell.tabs.request_tabs.empty())
    return nullptr;
  // The tab is looked up again after it is opened, and the result may still be null.
  shell::new_request_tab(app.shell);
  shell::RequestTab *tab = shell::active_request_tab_mut(app.shell);
  return tab ? &tab->request : nullptr;
}

bool apply_settings_field_text(SelvorApp &app, FieldKind field, std::string_view text) {
  if (field == FieldKind::SettingsProxyUrl) {
    RequestState *r = editable_request(app);
    // Text equal to the stored proxy stops here, so it causes no save.
    if (!r || r->settings.proxy_url == text)
      return false;
    r->settings.proxy_url = std::string(text);
    changed(app, {});
    return true;
  }
  const bool redirects = field == FieldKind::SettingsMaxRedirects;
  if (!redirects && field != FieldKind::SettingsTimeout)
    return false;
  // Max redirects is a 32-bit count: a larger number is refused, not cut to its low bits.
  auto value = typed_number(text, redirects ? std::numeric_limits<std::uint32_t>::max()
                                            : std::numeric_limits<std::uint64_t>::max());
  // 4294967296 is one above the redirect limit and is refused here, while as a timeout it fits.
  if (!value)
    return false;
  // Fetched only after the number has passed, as editable_request may open a tab and refused text
  // must not do that.
  RequestState *r = editable_request(app);
  if (!r)
    return false;
  if (redirects)
    r->settings.max_redirects = static_cast<std::uint32_t>(*value);
  else
    r->settings.timeout_secs = *value;
  changed(app, {});
  return true;
}

void toggle_follow_redirects(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  // A reference, so the flip lands in the request and the status is worded from the new value.
  bool &v = r->settings.follow_redirects;
  v = !v;
  changed(app, std::string("Redirects: ") + (v ? "followed" : "returned as-is"));
}

void toggle_verify_ssl(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  bool &v = r->settings.verify_ssl;
  v = !v;
  changed(app, v ? "TLS certificates verified" : "TLS certificate checks off for this request");
}

void toggle_encode_url(SelvorApp &app) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  bool &v = r->settings.encode_url;
  v = !v;
  changed(app, v ? "URL encoding on \u2014 query and path values are percent-encoded on send"
                 : "URL encoding off \u2014 query and path values are sent literally");
}

void toggle_cookies_enabled(SelvorApp &app) {
  app.settings.cookies_enabled = !app.settings.cookies_enabled;
  set_status(app, app.settings.cookies_enabled ? "Cookies enabled" : "Cookies disabled");
  app.services.storage->save_profile_tree(app);
}

// A tab id of "t1" and the id "request-verify-ssl" give "t1/request-verify-ssl".
std::string switch_animation_key(const SelvorApp &app, std::string_view id) {
  return app.shell.tabs.active_request_tab_id + "/" + std::string(id);
}

void reset_request_settings(SelvorApp &app, gui::Instant now) {
  RequestState *r = editable_request(app);
  if (!r)
    return;
  // Copied before the reset, since the loop below needs the old flags to tell which switches move.
  const RequestSettings before = r->settings;
  r->settings = RequestSettings{};
  const std::pair<const char *, bool RequestSettings::*> switches[] = {
      {"request-follow-redirects", &RequestSettings::follow_redirects},
      {"request-verify-ssl", &RequestSettings::verify_ssl},
      {"request-encode-url", &RequestSettings::encode_url}};
  // If only verify_ssl was off its default, only that switch slides.
  for (const auto &[id, flag] : switches)
    if (before.*flag != r->settings.*flag)
      shell::animate_switch(app.shell, switch_animation_key(app, id), r->settings.*flag, now);
  changed(app, "Request settings reset");
}

void clear_all_cookies(SelvorApp &app) {
  // An empty jar returns before the status and the save.
  if (app.cookie_jar.empty())
    return;
  app.cookie_jar.clear();
  set_status(app, "Cleared all cookies");
  app.services.requests->save_cookie_jar(app);
}

} // namespace selvor::panels
