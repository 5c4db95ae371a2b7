// selvor-probe app send: one request sent from a headless tab through the send action.
#include "probe.h"

#include "app/selvor_app.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/json/json.h"
#include "domain/records/request_json.h"
#include "features/request/send/local_files_ask.h"
#include "features/request/send/send_road.h"
#include "gui/testing/test_app.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"
#include "support/idle_services.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace selvor;
using Clock = std::chrono::steady_clock;

constexpr const char *app_send_usage =
    "usage: selvor-probe app send REQUEST.json [--plain|--stream] [--cancel-after MS] "
    "[--allow-local-files]\n";

// Saves are not this command's concern.
struct QuietStorage : IdleCollectionStorage {
  void save_profile_tree(SelvorApp &) override {}
};

// One change seen while sending, with milliseconds since the start. For a tick, `text` is the body
// size in decimal and `error` stays false.
struct Mark {
  std::uint64_t ms;
  std::string text;
  bool error;
};

// Reads the request file, puts it in a new tab of an app without a window, sends it and polls
// until the send is over. Changes seen on the way are collected as marks and printed with the
// response and the cookie jar as one JSON object. Wrong arguments return 2, an unreadable or
// invalid request 1.
int run_app_send(probe::Args args) {
  if (args.empty()) {
    std::fputs(app_send_usage, stderr);
    return 2;
  }
  // Streaming is the default; when both --plain and --stream are given, the last one wins.
  bool stream = true;
  std::optional<std::uint64_t> cancel_after;
  bool allow_local_files = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--plain")
      stream = false;
    else if (args[i] == "--stream")
      stream = true;
    else if (args[i] == "--allow-local-files")
      allow_local_files = true;
    else if (args[i] == "--cancel-after" && i + 1 < args.size())
      cancel_after = std::stoull(std::string(args[++i]));
    else {
      // Also reached by --cancel-after in last place, where no value follows it.
      std::fputs(app_send_usage, stderr);
      return 2;
    }
  }
  std::ifstream in{std::string(args[0]), std::ios::binary};
  if (!in) {
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  JsonReader reader(source);
  // Reading the request isn't enough: `finish` must succeed too, and its error takes the place of
  // the request that was read.
  auto request = read_request_state(reader);
  if (request)
    if (auto end = reader.finish(); !end)
      request = std::unexpected(end.error());
  if (!request) {
    std::fprintf(stderr, "%s\n", request.error().text().c_str());
    return 1;
  }

  gui::TestApp test;
  SelvorApp root;
  // Services and settings are filled in before `root` is moved into the entity, so the shell and
  // the send road are attached to an app that already has them.
  root.services = default_app_services();
  root.services.storage = std::make_shared<QuietStorage>();
  root.settings.stream_responses = stream;
  root.sends.local_files.read_without_asking = allow_local_files;
  auto entity = test.app().create<SelvorApp>(std::move(root));
  (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  send::attach_send_road(test.app(), entity);
  // A reference to the entity's live state, not a copy: the lambdas below look at it again after
  // each step and see what the send changed.
  auto &app = const_cast<SelvorApp &>(entity.read());
  shell::new_request_tab(app.shell);
  shell::active_request_tab_mut(app.shell)->request = std::move(*request);

  const auto start = Clock::now();
  // Real time since the start, which the test app's own clock doesn't affect.
  auto ms = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  std::vector<Mark> statuses, ticks;
  // Adds a mark only when something differs from the last one, so it can be called after every
  // step. It samples: a status that came and went between two calls isn't recorded.
  auto note = [&] {
    if (statuses.empty() || statuses.back().text != app.status_message ||
        statuses.back().error != app.status_is_error)
      statuses.push_back({ms(), app.status_message, app.status_is_error});
    const auto &r = app.shell.tabs.request_tabs.back().last_response;
    // Body sizes of 100, 100 and 250 during a send give two ticks, 100 and 250. The empty text of
    // a missing response is never stored, which the number conversion in the output relies on.
    // Once nothing is being sent, no tick is added.
    std::string size = r ? std::to_string(r->body.size()) : "";
    if (r && app.sends.sending.size() > 0 && (ticks.empty() || ticks.back().text != size))
      ticks.push_back({ms(), size, false});
  };
  (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) { send::send_request(a); });
  // Nobody is there to answer: files the request names are never read unless told.
  bool refused_files = false;
  if (const auto &ask = app.sends.local_files.ask) {
    std::fprintf(stderr, "%s; pass --allow-local-files to read local files\n",
                 send::local_files_refused_text(ask->refusal).c_str());
    (void)entity.update(
        [](SelvorApp &a, gui::Context<SelvorApp> &) { send::cancel_local_files(a); });
    // Remembered for the exit code, since cancelling the question leaves nothing else here to tell
    // the refusal by.
    refused_files = true;
  }
  note();
  bool cancelled = false;
  // A running OAuth step counts as busy too, even while the list of sends is empty.
  auto busy = [&] { return !app.sends.sending.empty() || app.sends.oauth_run; };
  // An idle app ends the loop at once unless a cancel is still due, and then it waits until 50 ms
  // have passed. After a send that took 5 ms, a cancel at 30 ms still happens, but one at 200 ms
  // doesn't.
  while (busy() || ms() < 50) {
    test.run_until_parked();
    note();
    if (cancel_after && !cancelled && ms() >= *cancel_after) {
      (void)entity.update(
          [](SelvorApp &a, gui::Context<SelvorApp> &) { send::cancel_active_request(a); });
      // Cancels once; later turns only wait for the send to wind down.
      cancelled = true;
      note();
    }
    if (!busy() && (!cancel_after || cancelled))
      break;
    // Both clocks move by 10 ms: timers on the test app's clock need the advance, and work outside
    // it needs real time to get on.
    test.advance_clock(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A cancelled send's late answer must not land: give it time to try.
  if (cancelled)
    for (int i = 0; i < 50; ++i) {
      // Fifty rounds of 40 ms give a late answer two seconds on both clocks, and each round notes
      // what changed.
      test.run_until_parked();
      test.advance_clock(std::chrono::milliseconds(40));
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      note();
    }

  JsonWriter w;
  w.begin_object();
  w.key("statuses");
  w.begin_array();
  for (const auto &s : statuses) {
    w.begin_object();
    w.key("ms");
    w.number(s.ms);
    w.key("text");
    w.string(s.text);
    w.key("error");
    w.boolean(s.error);
    w.end_object();
  }
  w.end_array();
  w.key("ticks");
  w.begin_array();
  for (const auto &t : ticks) {
    w.begin_object();
    w.key("ms");
    w.number(t.ms);
    w.key("body_bytes");
    // The text was made by `std::to_string` from a body size, so it converts back to the same
    // number.
    w.number(static_cast<std::uint64_t>(std::stoull(t.text)));
    w.end_object();
  }
  w.end_array();
  w.key("response");
  // Read again after the loop, as the response may have been set or replaced during it. None at
  // all is written as null.
  const auto &r = app.shell.tabs.request_tabs.back().last_response;
  if (!r) {
    w.null();
  } else {
    w.begin_object();
    w.key("status");
    // Status and error are each optional and are written as null when absent, so the keys are
    // there in every response object.
    if (r->status)
      w.number(*r->status);
    else
      w.null();
    w.key("status_text");
    w.string(r->status_text);
    w.key("error");
    if (r->error)
      w.string(*r->error);
    else
      w.null();
    w.key("headers");
    w.begin_array();
    // Name and value pairs in an array keep the order and repeated names, such as two Set-Cookie
    // headers, which keys of an object couldn't.
    for (const auto &h : r->headers) {
      w.begin_array();
      w.string(h.name);
      w.string(h.value);
      w.end_array();
    }
    w.end_array();
    w.key("body");
    w.string(r->body);
    w.key("size_bytes");
    w.number(r->size_bytes);
    w.key("duration_ms");
    w.number(r->duration_ms);
    // What the Tests tab lists, one line a row.
    w.key("tests");
    w.begin_array();
    // Skipped is looked at before passed, so a skipped test is never listed as PASS or FAIL. Only
    // a failed one carries its error text.
    for (const auto &t : r->test_results)
      w.string(t.skipped  ? "SKIP " + t.name
               : t.passed ? "PASS " + t.name
                          : "FAIL " + t.name + ": " + t.error.value_or(""));
    w.end_array();
    w.end_object();
  }
  w.key("jar");
  w.begin_array();
  for (const auto &line : jar_cookie_lines(app.cookie_jar, cookie_clock_now()))
    w.string(line);
  w.end_array();
  w.end_object();
  std::printf("%s\n", w.text().c_str());
  // The condition groups as (refused or response error) ? 1 : 0. Neither the HTTP status nor a
  // failed test is looked at here.
  return refused_files || (r && r->error) ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("app send",
                     "app send REQUEST.json [--plain|--stream] [--cancel-after MS] "
                     "[--allow-local-files]   send from a headless tab, print the statuses, "
                     "ticks, response and jar",
                     run_app_send);
