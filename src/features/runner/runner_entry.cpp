/*
 * Gathers from the app what the runner page needs and passes it on for drawing. Opacity, rows,
 * selection and title are read while rendering. The drag, hover and live-run inputs are closures
 * over a weak handle, so they look the app up again whenever they are called, possibly long after
 * this render.
 */
#include "features/runner/runner_entry.h"

#include "app/selvor_app.h"
#include "features/runner/run_order.h"
#include "features/runner/runner_page.h"
#include "features/runner/runner_tabs.h"
#include "gui/window/window.h"
#include "shell/scrollbar_fade.h"

namespace selvor::ui {
namespace {

constexpr auto runner_fade_slot = static_cast<std::size_t>(layout::ScrollbarFadeSlot::runner);

// Both scroll areas retarget one fade, so entering either shows both scrollbars.
auto track_scroll_area_hover(const gui::WeakEntity<SelvorApp> &weak, bool animations) {
  return [weak, animations](bool inside, gui::Window &w) {
    bool changed = false;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      changed = layout::set_scrollbar_visible(a.shell.animations.scrollbar_fades[runner_fade_slot],
                                              inside, w.now(), animations);
      if (changed)
        cx.notify();
    });
    if (changed)
      w.refresh();
  };
}

} // namespace

gui::AnyElement render_runner_view(const SelvorApp &app, const ShellColors &c, gui::Window &window,
                                   gui::Context<SelvorApp> &cx) {
  const auto *tab = runner::active_runner_tab(app);
  if (!tab)
    return render_runner_page(nullptr, {}, c, window, shell::view_update_of(cx));
  const auto weak = cx.weak_self();
  RunnerPageInputs in;
  // Only the page about to be drawn gets its inputs. The results page takes its heading from the
  // run's own label, so a title is built just for a tab without a run.
  if (!tab->show_results) {
    in.order = app.services.runner->runner_tree_rows(app);
    in.selected = app.services.runner->selected_runner_requests(app);
  } else if (!tab->run) {
    in.title = runner::runner_tab_title(app);
  }
  in.scrollbar_opacity = layout::scrollbar_fade_value(
      app.shell.animations.scrollbar_fades[runner_fade_slot], window.now());
  in.scrollbar_drag = [weak]() -> std::optional<float> {
    auto e = weak.upgrade();
    return e ? e->read().layout.runner_scrollbar_drag : std::nullopt;
  };
  in.set_scrollbar_drag = [weak](std::optional<float> grab) {
    (void)weak.update(
        [&](SelvorApp &a, gui::Context<SelvorApp> &) { a.layout.runner_scrollbar_drag = grab; });
  };
  in.scroll_area_hover = track_scroll_area_hover(weak, app.settings.animations);
  // The tab and its run are looked up at each call, never remembered here. The returned pointer is
  // good only while the app keeps that run, so callers must fetch it anew.
  in.live_run = [weak]() -> const send::RunnerRun * {
    auto e = weak.upgrade();
    const auto *t = e ? runner::active_runner_tab(e->read()) : nullptr;
    return t && t->run ? &*t->run : nullptr;
  };
  return render_runner_page(tab, in, c, window, shell::view_update_of(cx));
}

} // namespace selvor::ui
