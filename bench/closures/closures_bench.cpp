// One frame (build, layout, paint, raster) of the main window's long lists of row closures at
// 1280 x 800, with only the rows in view built: the Cookies panel of 2,000 cookies in 200
// domains, the Multipart panel of 1,000 parts, the environment and workspace switchers of
// 1,000 entries and the template completion popup over 5,000 variables.
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "domain/cookie/cookie_jar.h"
#include "features/environments/env_switcher.h"
#include "features/request/rows/cookie_manager_view.h"
#include "features/request/rows/multipart_row.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/uniform_list.h"
#include "gui/qt/qt_renderer.h"
#include "gui/testing/test_app.h"
#include "input/field_id.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "shell/switchers.h"
#include "shell/tabs.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

namespace {

using namespace selvor;

// Times how long one window frame takes, with data filled in before the clock starts. The two
// panel benchmarks make an app with make_app and show a small view defined here through
// run_frames; the switcher and completion benchmarks go through run_window_frames, which builds
// the whole main window and opens a popup in it. Both routes end in time_frames, which holds the
// one timed loop, so the figures compare. The clock value is a constant, so that cookie expiry
// looks the same on each run.
constexpr std::uint64_t now_ms = 1'800'000'000'000;

// Makes ten cookies for each of 200 hosts. Values number the cookies across the jar: d = 3, i = 4
// gives "value-34" with path "/api/v4", while an odd i gets "/". Cookies 0, 3, 6 and 9 of a host
// are secure.
CookieList big_jar() {
  CookieList jar;
  for (int d = 0; d < 200; ++d)
    for (int i = 0; i < 10; ++i) {
      Cookie c;
      c.name = "cookie" + std::to_string(i);
      c.value = "value-" + std::to_string(d * 10 + i);
      c.domain = "host" + std::to_string(d) + ".example.com";
      c.path = i % 2 ? "/" : "/api/v" + std::to_string(i);
      c.secure = i % 3 == 0;
      // Steps of one hour in milliseconds: cookie 0 expires exactly at now_ms, cookie 9 nine hours
      // later at 1'800'032'400'000.
      c.expires_at = now_ms + static_cast<std::uint64_t>(i) * 3'600'000;
      jar.push_back(std::move(c));
    }
  return jar;
}

// The panel as its host draws it: the groups in a virtual list.
struct CookiesPanel {
  gui::Entity<SelvorApp> app;
  gui::ListState list;
  // Members rather than locals of render, because the row closure captures `this` and indexes them
  // when the list asks for a row.
  std::vector<ui::CookieGroup> groups;
  // Running totals: starts[g] is the number of cookies in the groups before g. Ten cookies to a
  // group give 0, 10, 20 and so on up to 2,000, one entry more than there are groups.
  std::vector<std::size_t> starts;

  // Groups the whole jar again on each call, so that work is part of the frame cost, although rows
  // are built on demand.
  gui::AnyElement render(gui::Window &, gui::Context<CookiesPanel> &) {
    const SelvorApp &a = app.read();
    groups = cookies_by_domain(a.cookie_jar);
    // Back to a single zero, since the loop below appends; without this the totals of the last
    // render would stay in front.
    starts.assign(1, 0);
    for (const auto &g : groups)
      starts.push_back(starts.back() + g.second.size());
    // The state starts with 0 items, so the first render resets it to the 200 groups; later
    // renders find the count equal and leave it alone.
    if (list.item_count() != groups.size())
      list.reset(groups.size());
    // The rows get a weak handle; the panel's own `app` is the strong one.
    auto weak = app.downgrade();
    return gui::div().size_full().flex_col().p(12).child(
        gui::list("cookies", list, [this, weak](std::size_t i, gui::Window &) {
          return gui::div().pb(12).child(ui::cookie_domain_group(groups[i], starts[i], now_ms,
                                                                 ui::default_shell_colors(), weak));
        }).grow());
  }
};

struct PartsPanel {
  gui::Entity<SelvorApp> app;
  gui::AnyElement render(gui::Window &, gui::Context<PartsPanel> &) {
    const SelvorApp &a = app.read();
    auto weak = app.downgrade();
    std::size_t count = shell::active_request_tab(a.shell).request.multipart_params.size();
    return gui::div().size_full().flex_col().p(12).child(
        gui::uniform_list("parts", count,
                          [&a, weak](std::size_t start, std::size_t end, gui::Window &) {
                            // Looked up again when rows are asked for; the closure captures `a` by
                            // reference, so the app must still be in place at that time.
                            const auto &rows =
                                shell::active_request_tab(a.shell).request.multipart_params;
                            std::vector<gui::AnyElement> out;
                            // The range is half open: start 10, end 25 builds the fifteen rows 10
                            // to 24, all of the same height of 44.
                            for (std::size_t i = start; i < end; ++i)
                              out.push_back(gui::div().h(44).child(ui::multipart_row(
                                  a, weak, i, rows[i], ui::default_shell_colors())));
                            return out;
                          })
            .grow());
  }
};

gui::Entity<SelvorApp> make_app(gui::TestApp &t) {
  register_selvor_actions();
  SelvorApp built;
  built.services = default_app_services();
  // The app is moved into its entity first, and the shell is attached to it there, not to the
  // local that is left moved from.
  auto app = t.app().create<SelvorApp>(std::move(built));
  (void)app.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  return app;
}

// `state.range(0)`: 1 rasterises each frame, 0 stops after painting the scene.
void time_frames(benchmark::State &state, gui::TestWindow &w) {
  // Made once ahead of the loop, so that allocating the image is not counted in a frame.
  gui::OffscreenImage image(1280, 800);
  const bool raster = state.range(0) != 0;
  for (auto _ : state) {
    // Asks for a new frame before drawing, as nothing in the app changes between rounds.
    w.window().refresh();
    w.window().draw();
    if (raster) {
      image.render(w.window().scene());
      // Reading a pixel back makes the raster's result used, so the compiler cannot drop it.
      benchmark::DoNotOptimize(image.pixel(0, 0));
    }
  }
  // Both counters describe the last frame drawn and are read after the timing has ended.
  state.counters["primitives"] = static_cast<double>(w.window().scene().commands().size());
  state.counters["elements"] = static_cast<double>(w.window().elements().size());
}

template <class View> void run_frames(benchmark::State &state, gui::TestApp &t, View view) {
  auto w = t.open(view, {1280, 800});
  time_frames(state, w);
}

void BM_Frame_CookiesPanel2000CookiesIn200Domains(benchmark::State &state) {
  gui::TestApp t;
  auto app = make_app(t);
  (void)app.update([](SelvorApp &a, gui::Context<SelvorApp> &) { a.cookie_jar = big_jar(); });
  // The list state and both vectors start empty; the first render fills them from the jar, which
  // must be set by then.
  run_frames(state, t, t.app().create<CookiesPanel>(CookiesPanel{app, gui::ListState(0), {}, {}}));
}
BENCHMARK(BM_Frame_CookiesPanel2000CookiesIn200Domains)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_Frame_MultipartPanel1000Parts(benchmark::State &state) {
  gui::TestApp t;
  auto app = make_app(t);
  (void)app.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    // The parts belong to the request of the active tab, so a tab is opened before its rows are
    // filled.
    shell::new_request_tab(a.shell);
    auto &rows = shell::active_request_tab_mut(a.shell)->request.multipart_params;
    // Odd parts are files and even ones text; the last field is false for every fifth, so part 5
    // is a file with false and part 10 a text with false, 200 such rows in all.
    for (int i = 0; i < 1000; ++i)
      rows.push_back({"part" + std::to_string(i), "value " + std::to_string(i),
                      i % 2 ? MultipartKind::file : MultipartKind::text, "", "", i % 5 != 0});
  });
  run_frames(state, t, t.app().create<PartsPanel>(PartsPanel{app}));
}
BENCHMARK(BM_Frame_MultipartPanel1000Parts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole main window with `fill` applied, then `open` run once before the frames; `shown`
// is the element that `open` brings up.
template <class Fill, class Open>
void run_window_frames(benchmark::State &state, const char *shown, Fill fill, Open open) {
  register_selvor_actions();
  // Declared before the test app and so destroyed after it: the folder outlives the app that was
  // given its path.
  support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  gui::TestApp t;
  SelvorApp built =
      build_selvor_app(t.app(), {}, default_app_services(), AppFiles{dir.path() / "data"});
  built.settings.onboarding_done = true;
  // Runs on the plain value, before it moves into an entity, so `fill` needs no update call.
  fill(built);
  auto app = t.app().create<SelvorApp>(std::move(built));
  auto w = t.open(app, {1280, 800});
  (void)app.update(
      [](SelvorApp &a, gui::Context<SelvorApp> &) { shell::new_request_tab(a.shell); });
  // A first frame comes before `open`, which may click an element and so needs one on screen.
  w.window().refresh();
  w.draw();
  open(app, w);
  w.window().refresh();
  w.draw();
  // Without this check a popup that failed to open would yield the time of the bare window.
  if (!w.find(shown)) {
    state.SkipWithError((std::string(shown) + " did not open").c_str());
    return;
  }
  time_frames(state, w);
}

void BM_Frame_EnvironmentSwitcher1000(benchmark::State &state) {
  run_window_frames(
      state, "env-switcher-list",
      [](SelvorApp &a) {
        for (int i = 0; i < 1000; ++i)
          a.environments.push_back({"env-" + std::to_string(i), "Stage " + std::to_string(i), {}});
      },
      [](gui::Entity<SelvorApp> &app, gui::TestWindow &) {
        (void)app.update(
            [](SelvorApp &a, gui::Context<SelvorApp> &) { sidebar::open_environment_switcher(a); });
      });
}
BENCHMARK(BM_Frame_EnvironmentSwitcher1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame_WorkspaceSwitcher1000(benchmark::State &state) {
  run_window_frames(
      state, "workspace-switcher-list",
      [](SelvorApp &a) {
        for (int i = 0; i < 1000; ++i)
          a.workspaces.push_back({"ws-" + std::to_string(i), "Workspace " + std::to_string(i)});
      },
      [](gui::Entity<SelvorApp> &app, gui::TestWindow &) {
        (void)app.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
          shell::open_workspace_switcher(a.shell);
        });
      });
}
BENCHMARK(BM_Frame_WorkspaceSwitcher1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "{{" typed in the URL opens the variable list of the active environment.
void BM_Frame_TemplateCompletions5000(benchmark::State &state) {
  run_window_frames(
      state, "template-completions",
      [](SelvorApp &a) {
        Environment env{"env-big", "Big", {}};
        for (int i = 0; i < 5000; ++i) {
          EnvVar v;
          v.key = "var_" + std::to_string(i);
          v.value = "value " + std::to_string(i);
          env.variables.push_back(std::move(v));
        }
        a.environments.push_back(std::move(env));
        // Must equal the id given to the environment above, or its variables are not those of the
        // active one.
        a.active_environment_id = "env-big";
      },
      [](gui::Entity<SelvorApp> &, gui::TestWindow &w) {
        (void)w.click("url-field");
        // Lets work queued by the click finish before the keys arrive.
        w.run_until_parked();
        // All 5,000 names begin with "var_", so the typed prefix rules none of them out.
        w.type_text("{{var_");
      });
}
BENCHMARK(BM_Frame_TemplateCompletions5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
