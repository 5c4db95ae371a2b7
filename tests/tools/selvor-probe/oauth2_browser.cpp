// selvor-probe oauth2 browser: the browser sign-in of an auth record, from a headless tab.
#include "probe.h"

#include "app/selvor_app.h"
#include "domain/json/json.h"
#include "domain/oauth2/oauth2_flow.h"
#include "domain/records/auth_json.h"
#include "features/request/send/oauth2_browser_flow.h"
#include "features/request/send/send_road.h"
#include "gui/testing/test_app.h"
#include "platform/program_runs.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"
#include "support/idle_services.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace selvor;

constexpr const char *usage = "usage: selvor-probe oauth2 browser AUTH.json [--open]\n";

// Saving the profile tree does nothing here, so a save during the sign-in leaves no profile
// behind.
struct QuietStorage : IdleCollectionStorage {
  void save_profile_tree(SelvorApp &) override {}
};

// Puts the auth record in a request tab of a headless app, starts the sign-in there and polls
// until the run is over. The URL is printed as soon as it is known, the status and token at the
// end.
int run_oauth2_browser(probe::Args args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--open")) {
    std::fputs(usage, stderr);
    return 2;
  }
  const bool open = args.size() == 2;
  std::ifstream in{std::string(args[0]), std::ios::binary};
  if (!in) {
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  JsonReader reader(source);
  auto auth = read_auth_state(reader);
  // finish is asked only after a good read, and its error replaces the record, so text left over
  // after the JSON fails the same way as bad JSON.
  if (auth)
    if (auto end = reader.finish(); !end)
      auth = std::unexpected(end.error());
  if (!auth) {
    std::fprintf(stderr, "%s\n", auth.error().text().c_str());
    return 1;
  }

  gui::TestApp test;
  SelvorApp root;
  root.services = default_app_services();
  root.services.storage = std::make_shared<QuietStorage>();
  // The shell and then the send road are attached before the tab is made and the flow starts.
  auto entity = test.app().create<SelvorApp>(std::move(root));
  (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  send::attach_send_road(test.app(), entity);
  // read gives a const view, but the tab has to be set up in place. The same reference shows the
  // loops below what the flow has changed.
  auto &app = const_cast<SelvorApp &>(entity.read());
  shell::new_request_tab(app.shell);
  auto &tab = *shell::active_request_tab_mut(app.shell);
  tab.request.auth = *auth;
  // Copied so that the tab can be found again by id after the run, without relying on the
  // reference above staying valid.
  const std::string tab_id = tab.id;

  (void)entity.update(
      [](SelvorApp &a, gui::Context<SelvorApp> &) { send::start_oauth2_browser_flow(a); });
  auto &opened = test.platform().opened_urls;
  // Ends when a URL is asked for, or when the run stops before getting that far, in which case no
  // URL is printed.
  while (app.sends.oauth_run && opened.empty()) {
    test.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!opened.empty()) {
    // The listening address is worked out from the record's redirect URI, not asked from a socket;
    // if the URI doesn't pass the check, the line is left out.
    auto target = check_oauth2_callback_url(auth->oauth2.redirect_uri);
    std::printf("authorization URL: %s\n", opened.front().c_str());
    if (target)
      std::printf("listening on: http://%s:%u%s\n", target->host.c_str(), target->port,
                  target->path.empty() ? "/" : target->path.c_str());
    // Output to a pipe is buffered, and the wait below lasts until the user has signed in, so the
    // URL has to go out now.
    std::fflush(stdout);
    // The headless window opens nothing; asked to, the desktop's opener gets the URL.
    if (open && !platform::program_runs("xdg-open", {opened.front()}))
      std::fputs("xdg-open could not open the URL\n", stderr);
  }
  using Clock = std::chrono::steady_clock;
  // Taken after the URL is out, so time spent waiting for it isn't counted below.
  auto last = Clock::now();
  while (app.sends.oauth_run) {
    test.run_until_parked();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto now = Clock::now();
    // The test clock moves only when told to. Passing on the real time since the last round, 20 ms
    // or a little more, lets the flow's timers run at normal speed.
    test.advance_clock(std::chrono::duration_cast<gui::Duration>(now - last));
    last = now;
  }
  std::printf("status: %s%s\n", app.status_message.c_str(), app.status_is_error ? " (error)" : "");
  // Printed after a failed run too, with whatever token fields the tab holds; a token without an
  // expiry gets null.
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == tab_id) {
      const auto &token = t.request.auth.oauth2.token;
      JsonWriter w;
      w.begin_object();
      w.key("access_token");
      w.string(token.access_token);
      w.key("token_type");
      w.string(token.token_type);
      w.key("refresh_token");
      w.string(token.refresh_token);
      w.key("expires_at");
      if (token.expires_at)
        w.number(*token.expires_at);
      else
        w.null();
      w.key("scope");
      w.string(token.scope);
      w.end_object();
      std::printf("token: %s\n", w.text().c_str());
    }
  return app.status_is_error ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("oauth2 browser",
                     "oauth2 browser AUTH.json [--open]   run the browser sign-in of an auth "
                     "record, print the URL, the listening address, the status and the token",
                     run_oauth2_browser);
