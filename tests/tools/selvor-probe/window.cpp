/*
 * Runs the real application window and drives it from the command line, then saves a picture,
 * lists its elements, checks its layout, or measures how busy it is at rest. Arguments are parsed
 * first; the window-opened callback then prepares the app's state and posts the input. Input waits
 * while git or sync work is pending, and once the window settles the chosen mode reports.
 * Everything after launch happens in callbacks posted to the main thread, which share the locals
 * of one function and end by setting the exit status and quitting.
 */
#include "modal_samples.h"
#include "probe.h"
#include "sidebar_walkthrough.h"

#include "app/asset_source.h"
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/run_startup.h"
#include "core/storage/data_root.h"
#include "domain/git/git_tools.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/request/send/apply_response.h"
#include "features/sync/app_git_sync.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/exec/foreground_executor.h"
#include "gui/keymap/keystroke.h"
#include "gui/qt/qt_platform.h"
#include "gui/qt/qt_renderer.h"
#include "gui/window/window.h"
#include "keymap/app_actions.h"
#include "response_fixture.h"
#include "shell/tabs.h"
#include "window_common.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A drag starts at the centre of the element and ends dx and dy away from it.
struct Drag {
  std::string id;
  float dx = 0, dy = 0;
};

// An empty string stands for an option that was not given; clicks and drags keep the order of the
// command line.
struct WindowArgs {
  std::optional<gui::Size> size;
  std::string data;
  std::string collection;
  std::vector<std::string> clicks;
  std::string keys;
  std::vector<Drag> drags;
  std::string request;
  std::string response;
  bool onboarded = false;
  // A sample modal of a subsystem not built yet (modal_samples.h).
  std::string modal;
  std::string out;
  // How long the idle measurement lasts.
  double seconds = 2;
  // Times the frames after the last input until one holds this element.
  std::string until;
  // "PORT:CA.pem": the avatars come from a local TLS peer on that port, the hosting sites'
  // names under ".localhost", its authority trusted.
  std::string avatar_peer;
  // Elements: the layout faults of the settled frame instead, failing when there is any.
  bool check_layout = false;
};

constexpr const char *usage_text =
    "usage: selvor-probe window screenshot|elements|idle [--size WxH] [--data DIR] "
    "[--onboarded] [--collection DIR] [--request FILE.yml] [--response FILE.json] "
    "[--click [hover:][right:]ID[*]]... [--keys TEXT] [--drag ID DX,DY] [--seconds N] [--modal "
    "NAME] "
    "[--until ID] [--avatar-peer PORT:CA.pem] [--check-layout] [OUT.png]\n";

// Nothing is returned for an unknown word, a missing or malformed value, or a missing output path
// where one is wanted; the caller then prints the usage.
std::optional<WindowArgs> parse(probe::Args args, bool wants_out) {
  WindowArgs w;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    // Steps the loop's index onto the value, so the loop goes on behind it.
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size())
        return std::nullopt;
      return std::string(args[++i]);
    };
    if (a == "--size") {
      auto v = next();
      float width = 0, height = 0;
      // Both numbers must convert and be positive: "640x480" gives two conversions, "640" gives
      // one and is rejected.
      if (!v || std::sscanf(v->c_str(), "%fx%f", &width, &height) != 2 || width <= 0 || height <= 0)
        return std::nullopt;
      w.size = gui::Size{width, height};
    } else if (a == "--data" || a == "--collection" || a == "--click" || a == "--keys" ||
               a == "--seconds" || a == "--request" || a == "--response" || a == "--modal" ||
               a == "--until" || a == "--avatar-peer") {
      // The options that take one plain value share this check. The last branch below has no test
      // of its own and stands for --seconds, so an option added to the condition needs its own
      // branch before it.
      auto v = next();
      if (!v)
        return std::nullopt;
      if (a == "--data")
        w.data = *v;
      else if (a == "--collection")
        w.collection = *v;
      else if (a == "--click")
        w.clicks.push_back(*v);
      else if (a == "--keys")
        w.keys = *v;
      else if (a == "--request")
        w.request = *v;
      else if (a == "--response")
        w.response = *v;
      else if (a == "--modal")
        w.modal = *v;
      else if (a == "--until")
        w.until = *v;
      else if (a == "--avatar-peer")
        w.avatar_peer = *v;
      else
        w.seconds = std::atof(v->c_str());
    } else if (a == "--onboarded") {
      w.onboarded = true;
    } else if (a == "--check-layout") {
      w.check_layout = true;
    } else if (a == "--drag") {
      // Declarators are evaluated from left to right, so the id is the first word taken and the
      // offset the second.
      auto id = next(), delta = next();
      Drag d;
      if (!id || !delta || std::sscanf(delta->c_str(), "%f,%f", &d.dx, &d.dy) != 2)
        return std::nullopt;
      d.id = *id;
      w.drags.push_back(d);
    } else if (wants_out && w.out.empty() && !a.starts_with("--")) {
      // The first word without leading dashes is the output path; a second one falls through to
      // the error below.
      w.out = std::string(a);
    } else {
      return std::nullopt;
    }
  }
  if (wants_out && w.out.empty())
    return std::nullopt;
  return w;
}

// Processor time of the whole process, with all its threads, in milliseconds: 1 s and 500,000,000
// ns give 1500.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Waiting tells the caller to try again later from the same click; the other two are final.
enum class Input { done, waiting, failed };

// Applies the input in order from click `next`; waits while `busy` says the window is still
// reading what the next click needs; fails with a message when an element is missing.
Input apply_input(gui::Window &w, const WindowArgs &a, std::size_t &next,
                  const std::function<bool()> &busy) {
  // The index belongs to the caller, so after a wait the clicks already made are not repeated.
  for (; next < a.clicks.size(); ++next) {
    // Asked before each click, because the one before may have started a read. Drags and keys do
    // not wait.
    if (busy())
      return Input::waiting;
    const auto &click = a.clicks[next];
    // Elements are looked up in the last drawn frame, so what the previous click changed has to be
    // drawn first.
    w.draw();
    // "right:ID" presses the right button, "hover:ID" rests the pointer there; "ID*" takes
    // the first element whose id starts so.
    std::string id = click;
    auto button = gui::MouseButton::left;
    // The hover prefix is stripped before the right one is tested. With both, as in
    // "hover:right:x", the element is x and hovering wins, since no button is pressed.
    const bool hover = id.starts_with("hover:");
    if (hover)
      id.erase(0, 6);
    if (id.starts_with("right:")) {
      button = gui::MouseButton::right;
      id.erase(0, 6);
    }
    const gui::ElementRecord *r = nullptr;
    // Invisible elements are passed over: for "row-*" with row-1 hidden and row-2 visible, row-2
    // is taken.
    if (id.ends_with('*')) {
      std::string prefix = id.substr(0, id.size() - 1);
      for (auto &e : w.elements())
        if (e.id.starts_with(prefix) && e.visible) {
          r = &e;
          break;
        }
    } else {
      r = probe::find_element(w, id);
    }
    // A missing element ends the whole input; later clicks, drags and keys are not tried.
    if (!r) {
      std::fprintf(stderr, "No element with id %s\n", id.c_str());
      return Input::failed;
    }
    if (hover)
      w.dispatch(gui::MouseMoveEvent{r->bounds.center(), std::nullopt, {}});
    else
      probe::click_at(w, r->bounds.center(), button);
  }
  for (auto &d : a.drags) {
    w.draw();
    auto *r = probe::find_element(w, d.id);
    if (!r) {
      std::fprintf(stderr, "No element with id %s\n", d.id.c_str());
      return Input::failed;
    }
    // With the centre at 100,40 and an offset of 30,-10, the button goes down at 100,40, and the
    // move and the release happen at 130,30.
    gui::Point c = r->bounds.center();
    gui::Point end{c.x + d.dx, c.y + d.dy};
    w.dispatch(gui::MouseDownEvent{gui::MouseButton::left, c, {}, 1});
    w.dispatch(gui::MouseMoveEvent{end, gui::MouseButton::left, {}});
    w.dispatch(gui::MouseUpEvent{gui::MouseButton::left, end, {}, 1});
  }
  if (!a.keys.empty()) {
    // The whole text is parsed before the first key is sent, so a mistake in it sends no keys at
    // all.
    auto parsed = gui::parse_keystrokes(a.keys);
    if (!parsed) {
      std::fprintf(stderr, "Could not read the keys: %s\n", parsed.error().message.c_str());
      return Input::failed;
    }
    for (auto &k : *parsed)
      w.dispatch(gui::KeyDownEvent{k, false});
  }
  return Input::done;
}

// The git panel is open on a repository whose status it has not read yet, git runs for it, the
// project diff is still being read or an avatar is on its way.
bool git_busy(const selvor::SelvorApp &app) {
  // Without the git program no status would ever arrive, so its absence must not count as reading;
  // the same goes for a folder known to be no repository.
  const auto &git = selvor::collection_git::panel(app);
  const bool reading = git.panel_open && selvor::collection_git::current_git_target(app) &&
                       !git.status && !git.not_a_repository && selvor::git::git_cli_available();
  // The history is waited for once the status is in; an error ends the wait just as a loaded list
  // does.
  const bool history =
      git.panel_open && git.history_tab && git.status && !git.history_loaded && !git.history_error;
  // An open diff with neither files nor an error has not had its first answer yet.
  const bool diff = git.project_diff &&
                    (git.project_diff->diff_loading || git.project_diff->staged_read_running ||
                     (!git.project_diff->files && !git.project_diff->load_error));
  // The graph counts when its page is both open and shown.
  const auto &tabs = app.shell.tabs;
  const bool graph = tabs.git_graph_page_shown && tabs.git_graph_tab_open && git.status &&
                     !git.graph_loaded && !git.graph.graph_error;
  // The refresh waits while the collections are still being installed.
  const bool held = git.panel_open && app.collections_loading;
  return reading || history || diff || graph || held || git.graph.detail_loading ||
         git.graph_read_running || git.refresh_running || git.operation || git.staging_running ||
         git.default_branch_base_loading || (git.avatars && git.avatars->in_flight() > 0);
}

// The sync panel is open on a repository whose pending list is not counted yet, or a job of the
// sync has not handed back.
bool sync_busy(const selvor::SelvorApp &app) {
  // With another sync service in place, or with the panel closed, there is nothing to wait for.
  auto running = std::dynamic_pointer_cast<selvor::sync::AppGitSync>(app.services.git_sync);
  if (!running || !app.layout.sync_panel_open)
    return false;
  const auto pending = running->pending_sync_changes(app);
  // A count is expected only with a connected repository, and an error ends the wait too.
  const bool uncounted =
      running->sync_settings_view(app).remote_url && !pending.entries && !pending.error;
  return uncounted || running->jobs_running();
}

// Opens a tab with the request of a request file and applies a response fixture to it, as a
// finished send would.
std::optional<std::string> open_fixture_tab(const gui::Entity<selvor::SelvorApp> &entity,
                                            gui::App &app, const std::string &request,
                                            const std::string &response) {
  // Both files are read and checked before the app is touched, so a bad one opens no tab. The
  // returned text is the error; nothing returned means success.
  std::optional<selvor::RequestState> state;
  if (!request.empty()) {
    std::ifstream in(request, std::ios::binary);
    if (!in)
      return "Couldn't read " + request;
    std::string text(std::istreambuf_iterator<char>(in), {});
    auto file = selvor::opencollection::request_file_from_text(text);
    if (!file)
      return request + ": " + file.error().message;
    // A file can parse and still hold no HTTP request, which is reported as its own error.
    state = selvor::opencollection::request_state_from_lone_file(*file);
    if (!state)
      return request + " holds no HTTP request";
  }
  std::optional<selvor::ResponseRecord> record;
  if (!response.empty()) {
    auto r = probe::read_response_fixture(response);
    if (!r)
      return r.error().message;
    record = std::move(*r);
  }
  (void)entity.update([&](selvor::SelvorApp &s, gui::Context<selvor::SelvorApp> &cx) {
    selvor::shell::new_request_tab(s.shell);
    // The tab just made is the last in the list.
    auto &tab = s.shell.tabs.request_tabs.back();
    if (state)
      tab.request = std::move(*state);
    // Applied after the request is in place, because the response goes to the tab by its id. With
    // no request file, the tab keeps the request it was made with.
    if (record)
      selvor::send::apply_response_to_tab(s, tab.id, std::move(*record), app);
    cx.notify();
  });
  return std::nullopt;
}

enum class Mode { screenshot, elements, idle };

// Points the avatar lookup at a local server by changing the host table and giving the git panel a
// cache whose fetcher uses a client that trusts the given authority.
bool use_avatar_peer(const gui::Entity<selvor::SelvorApp> &entity, const std::string &spec) {
  namespace cg = selvor::collection_git;
  // Split at the first colon, so the path may hold further ones: "8443:ca.pem" gives the suffix
  // ":8443" and the file ca.pem. An empty port is rejected.
  const auto colon = spec.find(':');
  if (colon == std::string::npos || colon == 0) {
    std::fprintf(stderr, "--avatar-peer wants PORT:CA.pem\n");
    return false;
  }
  selvor::RequestSettings settings;
  settings.follow_redirects = false;
  auto client = selvor::transport::HttpClient::build(settings, nullptr, spec.substr(colon + 1));
  if (!client) {
    std::fprintf(stderr, "%s\n", client.error().message.c_str());
    return false;
  }
  // A reference to shared settings, so the change reaches everything that reads this table
  // afterwards.
  auto &h = cg::avatar_hosts();
  h.sites = {"github.localhost",   "gitlab.localhost", "bitbucket.localhost",
             "codeberg.localhost", "gitea.localhost",  "gitee.localhost"};
  h.github_avatar_service = "avatars.github.localhost";
  h.github_noreply_domain = "users.noreply.github.localhost";
  h.trusted = {"github.localhost"};
  h.port_suffix = ":" + spec.substr(0, colon);
  (void)entity.update([&](selvor::SelvorApp &s, gui::Context<selvor::SelvorApp> &) {
    cg::panel(s).avatars = std::make_shared<cg::AvatarCache>(cg::avatar_fetcher_with(*client));
  });
  return true;
}

// Returns 2 for arguments it rejects before launch; after that the result is the status left by
// the callback that ended the run.
int run_window(Mode mode, probe::Args args) {
  auto parsed = parse(args, mode == Mode::screenshot);
  if (!parsed) {
    std::fputs(usage_text, stderr);
    return 2;
  }
  WindowArgs a = *parsed;
  // Opening writes into the folder, so the window opens a copy.
  std::optional<probe::FolderCopy> collection_copy;
  if (!a.collection.empty()) {
    auto copy = probe::copy_to_temporary_folder(a.collection);
    if (!copy) {
      std::fprintf(stderr, "%s\n", copy.error().message.c_str());
      return 1;
    }
    // Held in a local of this function, so the copy lasts until the event loop has ended and the
    // window no longer needs it.
    collection_copy = std::move(*copy);
  }

  gui::QtPlatform platform;
  platform.set_asset_source(std::make_shared<selvor::EmbeddedAssetSource>());
  selvor::register_selvor_actions();
  gui::App app(platform);
  selvor::StartupOptions options;
  options.services = selvor::default_app_services();
  // The sample is installed into the services before startup takes them over.
  if (!a.modal.empty() && !probe::install_modal_sample(options.services, a.modal)) {
    std::fprintf(stderr, "unknown modal: %s\n", a.modal.c_str());
    return 2;
  }
  // Without --data the window runs on the program's usual data folder.
  options.data_folder = a.data.empty() ? selvor::data_root() : std::filesystem::path(a.data);
  int status = 0;
  // The program's own quit, which saves: a later run on the same data folder starts where
  // this one ended.
  auto finish = [&](int code) {
    // The status is stored first because the event loop, not this call, leads back to the return
    // at the end.
    status = code;
    app.quit();
  };

  // Waits until the window has drawn and asks for no further frame, then runs `then`.
  std::function<void(gui::WindowId, int, std::function<void()>)> settle;
  // Not busy until a window exists. The settling code holds a reference to this variable, so it
  // sees the real test once that is assigned.
  std::function<bool()> busy = [] { return false; };
  settle = [&app, &settle, &finish, &busy](gui::WindowId id, int tries,
                                           const std::function<void()> &then) {
    // Looks every 50 ms. After the try numbered 100, about 5 s in, it goes on even if the window
    // is still asking for frames, so an endless animation cannot hang the run.
    app.foreground().post_at(
        app.foreground().now() + 50ms, [&app, &settle, &finish, &busy, id, tries, then] {
          // Looked up by id in every callback, since the window may have closed in between; a
          // missing one ends the run with 1.
          auto w = app.window(id);
          if (!w)
            return finish(1);
          bool pending = (*w)->frame_requested() || (*w)->frame_count() == 0 || busy();
          if (pending && tries < 100)
            return settle(id, tries + 1, then);
          then();
        });
  };

  // Kept outside the function below so that the position survives its repeated calls.
  std::size_t next_click = 0;
  std::function<void(gui::WindowId, int)> apply;
  // Sets up the state before any input: avatars first, then onboarding, modal, collection, fixture
  // tab and size. A failing step ends the run before anything is clicked.
  options.on_window_opened = [&](gui::WindowId id, const gui::Entity<selvor::SelvorApp> &entity) {
    auto w = app.window(id);
    if (!w)
      return finish(1);
    busy = [entity] { return git_busy(entity.read()) || sync_busy(entity.read()); };
    if (!a.avatar_peer.empty() && !use_avatar_peer(entity, a.avatar_peer))
      return finish(2);
    if (a.onboarded)
      (void)entity.update([](selvor::SelvorApp &s, gui::Context<selvor::SelvorApp> &cx) {
        s.settings.onboarding_done = true;
        cx.notify();
      });
    if (!a.modal.empty())
      (void)entity.update([&](selvor::SelvorApp &s, gui::Context<selvor::SelvorApp> &cx) {
        probe::open_modal_sample(s, a.modal);
        cx.notify();
      });
    if (collection_copy)
      (void)entity.update([&](selvor::SelvorApp &s, gui::Context<selvor::SelvorApp> &cx) {
        // The folder is opened right here, so the loading flag is cleared; left set, it would keep
        // the window busy whenever the git panel is open.
        s.collections_loading = false;
        probe::open_folder_with_every_candidate(s, collection_copy->path, true);
        cx.notify();
      });
    // Either file alone is enough: a response without a request goes to a new tab as it is.
    if (!a.request.empty() || !a.response.empty()) {
      if (auto error = open_fixture_tab(entity, app, a.request, a.response)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return finish(1);
      }
    }
    if (a.size)
      (*w)->platform_window().request_size(*a.size);
    // Give the window time to be mapped and drawn at its size.
    app.foreground().post_at(app.foreground().now() + 400ms, [&, id] {
      auto w = app.window(id);
      if (!w)
        return finish(1);
      apply(id, 0);
    });
  };
  // After the input: the first frame drawn, then the first frame holding the element.
  std::function<void(gui::WindowId, std::chrono::steady_clock::time_point, std::uint64_t, bool,
                     double)>
      watch_until;
  // Calls itself every millisecond and carries its state in the arguments: the last frame count
  // seen, whether a new frame has been drawn, and when that happened.
  watch_until = [&](gui::WindowId id, std::chrono::steady_clock::time_point start,
                    std::uint64_t frames, bool drawn, double first_ms) {
    auto w = app.window(id);
    if (!w)
      return finish(1);
    // Measured from the moment the last input had been sent.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    gui::Window &win = **w;
    // Only a new frame can hold the element: each frame's records are read once, so the
    // watch itself keeps the main thread nearly idle while git works.
    if (const std::uint64_t count = win.frame_count(); count > frames) {
      // The time of the first new frame is fixed once and passed along, so later frames do not
      // overwrite it.
      if (!drawn) {
        drawn = true;
        first_ms = ms;
      }
      for (auto &r : win.elements())
        if (r.id == a.until && r.visible) {
          std::printf("{\"until\": \"%s\", \"first_frame_ms\": %.1f, \"element_ms\": %.1f}\n",
                      probe::json_escape(a.until).c_str(), first_ms, ms);
          return finish(0);
        }
      // Remembered so that this frame's records are not searched again on the next round.
      frames = count;
    }
    // Gives up after two minutes, so an id that never appears cannot keep the run alive.
    if (ms > 120'000) {
      std::fprintf(stderr, "No frame held %s within 120 s\n", a.until.c_str());
      return finish(1);
    }
    // The arguments are captured by value because this call has returned by the time the next one
    // runs.
    app.foreground().post_at(app.foreground().now() + 1ms, [&, id, start, frames, drawn, first_ms] {
      watch_until(id, start, frames, drawn, first_ms);
    });
  };
  // Input waits, 100 ms at a time for up to 20 s, while git reads what a click needs.
  apply = [&](gui::WindowId id, int tries) {
    auto w = app.window(id);
    if (!w)
      return finish(1);
    (*w)->draw();
    // Continues from the click stored outside, so a retry sends what is still left.
    const Input got = apply_input(**w, a, next_click, busy);
    if (got == Input::failed)
      return finish(1);
    if (got == Input::waiting) {
      // 200 tries at 100 ms make the 20 s.
      if (tries >= 200) {
        std::fputs("git did not finish reading the repository\n", stderr);
        return finish(1);
      }
      app.foreground().post_at(app.foreground().now() + 100ms,
                               [&, id, tries] { apply(id, tries + 1); });
      return;
    }
    // The frame count is taken right after the input, so a frame drawn earlier cannot pass for a
    // result. With --until the timing replaces the output of the mode.
    if (!a.until.empty())
      return watch_until(id, std::chrono::steady_clock::now(), (*w)->frame_count(), false, 0);
    // A hover's tooltip shows once the pointer has rested.
    const bool hovered = !a.clicks.empty() && a.clicks.back().starts_with("hover:");
    // Slightly longer than the tooltip's delay, so that it is part of the frame reported. Without
    // a hover the delay is zero.
    const auto rest = hovered ? gui::Div::tooltip_delay + 100ms : gui::Duration{};
    app.foreground().post_at(app.foreground().now() + rest, [&, id] {
      auto w = app.window(id);
      if (!w)
        return finish(1);
      (*w)->refresh();
      // Waits for the refresh just requested, so the report describes a frame drawn after all
      // input.
      settle(id, 0, [&, id] {
        auto w = app.window(id);
        if (!w)
          return finish(1);
        gui::Window &win = **w;
        // Any fault makes the exit code 1, so a test can rely on the code without reading the
        // lines.
        if (mode == Mode::elements && a.check_layout) {
          auto faults = probe::layout_faults(win);
          for (auto &f : faults)
            std::printf("%s\n", f.c_str());
          return finish(faults.empty() ? 0 : 1);
        }
        if (mode == Mode::elements) {
          for (auto &r : win.elements()) {
            // Elements without an id cannot be addressed by a click or a drag and would only
            // lengthen the list.
            if (r.id.empty())
              continue;
            std::printf("{\"id_path\": \"%s\", \"bounds\": [%g, %g, %g, %g], \"text\": \"%s\"}\n",
                        probe::json_escape(r.id_path).c_str(), r.bounds.origin.x, r.bounds.origin.y,
                        r.bounds.size.width, r.bounds.size.height,
                        probe::json_escape(r.text).c_str());
          }
          return finish(0);
        }
        if (mode == Mode::screenshot) {
          if (!probe::save_window_png(win, platform, a.out)) {
            std::fprintf(stderr, "Could not write %s\n", a.out.c_str());
            return finish(1);
          }
          std::printf("%s\n", a.out.c_str());
          return finish(0);
        }
        // Idle: frames drawn and processor time spent while nothing happens. The pointer rests
        // where the last click left it, so that element's tooltip comes first.
        const auto hover = a.clicks.empty() ? gui::Duration{} : gui::Div::tooltip_delay + 100ms;
        app.foreground().post_at(app.foreground().now() + hover, [&, id] {
          // Settles a second time so that the frames which bring up the tooltip fall before the
          // measurement.
          settle(id, 0, [&, id] {
            auto w = app.window(id);
            if (!w)
              return finish(1);
            // Starting values; the report is the difference, so a count that stays at 12 prints 0
            // frames.
            auto frames = (*w)->frame_count();
            double cpu = cpu_ms();
            // Fractions count: 0.25 seconds become 250 ms.
            auto wait = std::chrono::milliseconds(static_cast<long long>(a.seconds * 1000));
            app.foreground().post_at(app.foreground().now() + wait, [&, id, frames, cpu] {
              auto w = app.window(id);
              if (!w)
                return finish(1);
              std::printf("{\"frames\": %llu, \"cpu_ms\": %.0f}\n",
                          static_cast<unsigned long long>((*w)->frame_count() - frames),
                          cpu_ms() - cpu);
              finish(0);
            });
          });
        });
      });
    });
  };
  // Blocks until the app quits. The callbacks hold references to the locals above, which therefore
  // have to outlive this call.
  platform.run([&] { selvor::on_app_launched(app, std::move(options)); });
  return status;
}

int screenshot(probe::Args args) { return run_window(Mode::screenshot, args); }

} // namespace

namespace probe {
// The same run as the command's own function, but with external linkage, so code outside this unit
// can call it.
int window_screenshot(Args args) { return run_window(Mode::screenshot, args); }
} // namespace probe

namespace {
int elements(probe::Args args) { return run_window(Mode::elements, args); }
int idle(probe::Args args) { return run_window(Mode::idle, args); }

} // namespace

SELVOR_PROBE_COMMAND(
    "window screenshot",
    "window screenshot [--size WxH] [--data DIR] [--onboarded] [--collection DIR] "
    "[--click ID]... [--keys TEXT] [--drag ID DX,DY] OUT.png   selvor's window, saved as "
    "the display shows it (under Xvfb: xvfb-run)",
    screenshot);
SELVOR_PROBE_COMMAND("window elements",
                     "window elements [same options] [--until ID]   the settled frame's elements "
                     "as JSON lines; with --until, the milliseconds from the last input to the "
                     "first frame and to the first frame holding ID",
                     elements);
SELVOR_PROBE_COMMAND("window idle",
                     "window idle [same options] [--seconds N]   frames and CPU time of a settled "
                     "window",
                     idle);
