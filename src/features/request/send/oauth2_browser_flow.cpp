/*
 * Carries an OAuth sign-in through the browser, from the button press to the stored token.
 * start_oauth2_browser_flow checks the settings, binds the loopback port, registers the run and
 * hands its values to oauth_callback_task. That coroutine has loopback_listener open the browser
 * and poll for the redirect, then reads the token from it or trades its code for one, and reports
 * to store_oauth2_token. The run id marks late results as stale, and the shared cancel flag stops
 * the polling loop. The other functions parse request lines and build the pages sent back.
 */
#include "features/request/send/oauth2_browser_flow.h"

#include "app/selvor_app.h"
#include "core/transport/oauth2_token.h"
#include "domain/dynamic/random_source.h"
#include "domain/oauth2/oauth2_flow.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "features/request/send/oauth2_runs.h"
#include "features/request/send/response_actions.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "platform/loopback_listener.h"

#include <fmt/format.h>

namespace selvor::send {

namespace {

using namespace std::chrono_literals;

// A cancel is noticed at the next poll, so about 50 ms late at worst while the loop sleeps. The
// 180 s bound the whole wait, not one connection.
constexpr auto poll_interval = 50ms;
constexpr auto callback_wait = 180s;
// What a connection may take to send its request line, and the most read at once.
constexpr auto request_time = 5s;
constexpr std::size_t request_limit = 4096;
constexpr std::size_t connections_at_once = 16;
constexpr std::string_view page_head =
    "<!doctype html><meta charset=utf-8><title>Selvor</title><body style=\"font:15px "
    "system-ui;padding:3rem;color:#333\">";

using platform::LoopbackConnection;
using platform::LoopbackListener;

// The listen error either starts with "non-blocking: ", whose 14 characters are cut off, or is
// reported with the host and port that could not be taken.
std::expected<std::shared_ptr<LoopbackListener>, Error> listen_on(const OAuth2CallbackTarget &t) {
  auto listener = LoopbackListener::listen(t.host, t.port);
  if (listener)
    return std::shared_ptr<LoopbackListener>(std::move(*listener));
  const std::string &why = listener.error().message;
  if (why.starts_with("non-blocking: "))
    return std::unexpected("Callback listener: " + why.substr(14));
  return std::unexpected(
      fmt::format("Can't listen on {}:{} for the callback: {}", t.host, t.port, why));
}

constexpr std::string_view state_mismatch =
    "the callback's state didn't match this run — ignoring it";
constexpr std::string_view no_code = "the callback carried no authorization code";

// Why a callback on the right path does not belong to this run, or empty when it does. A
// stranger's request is only answered: the listener waits on for the real browser, so any local
// process that guesses the port cannot end the sign-in. So a callback without a code ends
// nothing either, and neither does the bridge page's answer to a redirect without a fragment,
// which carries no state.
std::string_view foreign_callback(std::string_view target, bool implicit,
                                  const std::string &state) {
  // The query is parsed for both grants: an implicit answer that holds no readable token, such as
  // a refusal, still has its state checked through q.state.
  auto q = parse_oauth2_callback_query(target);
  if (implicit) {
    auto got = parse_implicit_callback(target, unix_seconds_now());
    return (got ? got->state : q.state) == state ? "" : state_mismatch;
  }
  if (q.state != state)
    return state_mismatch;
  // An error with the right state does belong to the run and ends it, so a refusal at the provider
  // is reported at once instead of running into the timeout.
  if (q.error.empty() && q.code.empty())
    return no_code;
  return "";
}

// With both fields empty the connection got a 404 or the bridge page, and the wait goes on without
// a status message.
struct Served {
  std::optional<std::string> target; // set when the callback ends the wait
  std::string ignored;               // why a callback was answered and ignored
};

// One connection's request, read whole or cut short: answer it.
Served answer_connection(LoopbackConnection &conn, std::string_view bytes, const std::string &path,
                         bool implicit, const std::string &state) {
  auto target = request_target_of(bytes);
  if (!target) {
    conn.send_all(callback_response("404 Not Found", not_found_page()));
    return {};
  }
  // For "/cb?code=7&state=x" the path is "/cb" and the query "code=7&state=x". Without a '?', find
  // gives npos and substr keeps the whole target as the path.
  std::size_t q = target->find('?');
  std::string_view own_path = std::string_view(*target).substr(0, q);
  std::string_view query = q == std::string::npos ? "" : std::string_view(*target).substr(q + 1);
  if (own_path != path) {
    conn.send_all(callback_response("404 Not Found", not_found_page()));
    return {};
  }
  // Browsers keep the fragment to themselves, so an implicit redirect arrives with no query. The
  // bridge page moves the fragment into the query and loads the same path again, and that second
  // request is the one judged below.
  if (implicit && query.empty()) {
    conn.send_all(callback_response("200 OK", fragment_bridge_page()));
    return {};
  }
  if (auto why = foreign_callback(*target, implicit, state); !why.empty()) {
    conn.send_all(callback_response("400 Bad Request", ignored_callback_page(why)));
    return {std::nullopt, std::string(why)};
  }
  conn.send_all(callback_response("200 OK", signed_in_page()));
  return {std::move(target), {}};
}

bool is_web_url(std::string_view url) {
  return starts_with_iequals_ascii(url, "https://") || starts_with_iequals_ascii(url, "http://");
}

// The request blocks until the server answers, so it runs on the background executor; the lambda
// owns its request and needs nothing from the app.
gui::Task<std::expected<OAuth2Token, Error>> token_task(gui::App &cx, OAuth2TokenRequest request) {
  return cx.background().spawn(
      [request = std::move(request)] { return transport::request_oauth2_token(request); });
}

// What the run needs after the button press returns, copied out of the app so that later edits or
// a tab switch don't change a sign-in under way. The settings have their templates expanded
// already, and run holds the values that must be the same in the authorization URL, the state
// check and the code exchange.
struct FlowValues {
  std::uint64_t run_id = 0;
  std::string tab_id;
  OAuth2State settings;
  OAuth2FlowRun run;
  std::string path;
  bool implicit = false;
  std::shared_ptr<LoopbackListener> listener;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::string authorize_url;
};

// Returns the request target of the callback that belongs to this run, or why the wait ended. v is
// held by reference across suspensions, so the caller must keep it alive until this task is done,
// as oauth_callback_task does by awaiting it.
gui::Task<std::expected<std::string, Error>> loopback_listener(gui::WeakEntity<SelvorApp> weak,
                                                               gui::App &cx, FlowValues &v) {
  if (!cx.platform().open_url(v.authorize_url))
    co_return std::unexpected("Couldn't open a browser: no program took the address");
  auto &fg = cx.foreground();
  const auto deadline = fg.now() + callback_wait;
  // Connections are read side by side, each until its first line is in: one that sends nothing
  // holds only itself, so another local process cannot keep the browser's callback waiting.
  struct Reading {
    std::unique_ptr<LoopbackConnection> conn;
    std::string bytes;
    gui::Instant given_up_at;
  };
  std::vector<Reading> reading;
  while (true) {
    // Relaxed is enough: the flag publishes no other data.
    if (v.cancel->load(std::memory_order_relaxed))
      co_return std::unexpected("cancelled");
    if (fg.now() >= deadline)
      co_return std::unexpected("the browser never came back — the callback timed out");
    // Takes in all waiting connections before reading; a null connection means none is left, while
    // an accept error ends the run.
    while (true) {
      auto accepted = v.listener->accept();
      if (!accepted)
        co_return std::unexpected(fmt::format("callback listener: {}", accepted.error().message));
      if (!*accepted)
        break;
      // Bounded: the oldest silent one makes room, as a browser sends at once.
      if (reading.size() == connections_at_once)
        reading.erase(reading.begin());
      reading.push_back({std::move(*accepted), {}, fg.now() + request_time});
    }
    for (auto it = reading.begin(); it != reading.end();) {
      const bool open = it->conn->read_arrived(it->bytes, request_limit);
      // The first line is all that is needed, so the headers after "GET /cb?code=7 HTTP/1.1" need
      // not have arrived. A closed connection or 4096 bytes without a newline also counts as
      // finished, since waiting longer would bring nothing useful.
      const bool whole =
          !open || it->bytes.find('\n') != std::string::npos || it->bytes.size() >= request_limit;
      if (!whole && fg.now() < it->given_up_at) {
        ++it;
        continue;
      }
      // Reached with a finished request or after the 5 s are up; in the second case whatever has
      // arrived is answered. The entry is erased either way, and erase gives the iterator for the
      // next one.
      Served served = answer_connection(*it->conn, it->bytes, v.path, v.implicit, v.run.state);
      it = reading.erase(it);
      if (served.target)
        co_return std::move(*served.target);
      if (!served.ignored.empty())
        (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &c) {
          // The run may have been cancelled or replaced since the last poll; without the id check,
          // its message would overwrite the status of a newer run.
          if (app.sends.oauth_run && app.sends.oauth_run->run_id == v.run_id) {
            set_status(app, "OAuth: " + served.ignored, true);
            c.notify();
          }
        });
    }
    // The loop's only suspension point: without it the foreground would be held for the whole
    // wait.
    co_await fg.timer(poll_interval);
  }
}

gui::Task<void> oauth_callback_task(gui::WeakEntity<SelvorApp> weak, gui::App &cx, FlowValues v) {
  auto target = co_await loopback_listener(weak, cx, v);
  v.listener.reset(); // the port is free again
  // A starting value only: each branch below replaces it before the outcome is stored.
  OAuth2Outcome outcome{v.tab_id, std::unexpected(Error{"cancelled"})};
  if (!target) {
    outcome.result = std::unexpected(target.error());
  } else if (v.implicit) {
    // The listener let through only a callback with this run's state.
    auto got = parse_implicit_callback(*target, unix_seconds_now());
    if (!got)
      outcome.result = std::unexpected(got.error());
    else
      outcome.result = got->token;
  } else {
    auto q = parse_oauth2_callback_query(*target);
    if (!q.error.empty()) {
      // Gives "access_denied — User said no" when a description came along, and just
      // "access_denied" when not.
      outcome.result = std::unexpected(
          Error{q.error + (q.error_description.empty() ? "" : " — " + q.error_description)});
    } else {
      (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
        // Moves the phase on only while this run is still the current one. The exchange below goes
        // ahead regardless, and store_oauth2_token drops its result if the run is gone.
        if (app.sends.oauth_run && app.sends.oauth_run->run_id == v.run_id)
          app.sends.oauth_run->phase = OAuth2RunPhase::exchanging;
      });
      // Uses the same run values that went into the authorization URL; a freshly made run would
      // not match the code the provider issued.
      auto form = oauth2_code_form(v.settings, q.code, v.run);
      if (!form)
        outcome.result = std::unexpected(form.error());
      else {
        auto exchange = token_task(cx, std::move(*form));
        outcome.result = co_await std::move(exchange);
      }
    }
  }
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &c) {
    store_oauth2_token(app, v.run_id, std::move(outcome));
    c.notify();
  });
}

} // namespace

std::string callback_response(std::string_view status, std::string_view body) {
  // Content-Length counts bytes, which is what body.size() gives for UTF-8 text, so a character
  // such as "…" counts as three.
  return fmt::format("HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                     "{}\r\nConnection: close\r\n\r\n{}",
                     status, body.size(), body);
}

std::string_view not_found_page() {
  return "<!doctype html><meta charset=utf-8><title>Selvor</title><body>Not found.";
}

std::string ignored_callback_page(std::string_view why) {
  return fmt::format("{}<p>Selvor got a sign-in answer that isn't its own: {}.</p><p>It is "
                     "still waiting for the right one.</p>",
                     page_head, why);
}

std::string_view signed_in_page() {
  // Static because the function returns a view: a local string would be gone by the time the
  // caller reads it. The bridge page does the same.
  static const std::string page =
      std::string(page_head) +
      "<h2>Signed in</h2><p>You can close this tab and go back to Selvor.</p>";
  return page;
}

// The page reads its own path: nothing of the callback URL is written into the script.
std::string_view fragment_bridge_page() {
  static const std::string page =
      std::string(page_head) +
      "<p>Finishing sign-in…</p><script>var f=location.hash.slice(1);"
      "location.replace(location.pathname+'?'+(f||'error=invalid_request&error_description="
      "The+provider+redirected+without+a+token+fragment'));</script>";
  return page;
}

// Turns "GET /cb?code=7 HTTP/1.1\r\n" into "/cb?code=7". Only the first line is looked at, words
// may be split by several spaces or tabs, and the method must be "GET" in capitals. The words are
// views into text, so the result is copied before text goes away.
std::optional<std::string> request_target_of(std::string_view bytes) {
  std::string text = url::utf8_lossy(bytes);
  std::string_view line = text;
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i]))
      ++i;
    std::size_t start = i;
    while (i < line.size() && !space(line[i]))
      ++i;
    if (i > start)
      words.push_back(line.substr(start, i - start));
  }
  if (words.size() < 2 || words[0] != "GET" || words[1].empty())
    return std::nullopt;
  return std::string(words[1]);
}

void start_oauth2_browser_flow(SelvorApp &app) {
  // Must come before the checks below: fail_oauth2_run clears the current run, so a failure here
  // would otherwise end somebody else's.
  if (app.sends.oauth_run) {
    set_status(app, "An OAuth run is already in flight");
    return;
  }
  FlowValues v;
  v.settings = expanded_active_request(app).oauth2;
  v.run = make_oauth2_flow_run(v.settings, system_random_fill);
  v.implicit = v.settings.grant_type == OAuth2GrantType::implicit;
  auto url = oauth2_authorize_url(v.settings, v.run);
  if (!url) {
    fail_oauth2_run(app, url.error().message);
    return;
  }
  // The browser is handed web addresses only.
  if (!is_web_url(*url)) {
    fail_oauth2_run(app, "Authorization URL: only http and https addresses open in the browser");
    return;
  }
  auto target = check_oauth2_callback_url(v.settings.redirect_uri);
  if (!target) {
    fail_oauth2_run(app, target.error().message);
    return;
  }
  // The port is bound before the browser opens, so a quick redirect finds the listener already
  // there.
  auto listener = listen_on(*target);
  if (!listener) {
    fail_oauth2_run(app, listener.error().message);
    return;
  }
  v.authorize_url = std::move(*url);
  // A browser asks for "/" when the URL has no path, and answer_connection compares paths exactly.
  v.path = target->path.empty() ? "/" : target->path;
  v.listener = std::move(*listener);
  v.cancel = std::make_shared<std::atomic<bool>>(false);
  v.tab_id = app.shell.tabs.active_request_tab_id;
  // From here the app and the task share the cancel flag. The id has to be in v before v is moved
  // into the task, as every later update compares it.
  v.run_id = begin_oauth2_run(app, v.cancel);
  show_browser_wait_status(app);
  oauth_callback_task(app.sends.self, *app.sends.gui_app, std::move(v)).detach();
}

} // namespace selvor::send
