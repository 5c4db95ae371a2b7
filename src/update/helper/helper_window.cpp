/*
 * Shows the progress and the failure of an update while the swap itself runs on the background
 * executor. show_update_helper prepares the job, opens the progress window and hands the running
 * work to follow_update, which redraws the bar until the result arrives and then quits or puts up
 * the error box. Worker and view share one atomic step counter; a second atomic flag tells the
 * redraw loop to stop. The window has to be open before the work is spawned.
 */
#include "update/helper/helper_window.h"

#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/element/view.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/window/window.h"
#include "update/apply/helper_run.h"
#include "update/apply/update_plan.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace selvor::update {
namespace fs = std::filesystem;
namespace {

const gui::Hsla face = gui::hsla(0, 0, 0.96f, 1);
const gui::Hsla ink = gui::hsla(0, 0, 0.1f, 1);
const gui::Hsla track = gui::hsla(0, 0, 0.86f, 1);
const gui::Hsla bar = gui::hsla(0.33f, 0.6f, 0.42f, 1);

// The progress window's view: one unit of the bar per completed plan step.
struct HelperProgress {
  // Shared with the worker's callback, which counts up while render reads; hence atomic, and kept
  // alive by whichever side lasts longer.
  std::shared_ptr<std::atomic<int>> steps;
  // Used as a divisor in render, so it must not be 0.
  int total = 6;
  gui::AnyElement render(gui::Window &, gui::Context<HelperProgress> &) {
    // Capped at total so that the bar cannot outgrow its 340 wide frame. With 3 of 6 steps done,
    // filled is 340 * 3 / 6 = 170.
    const int done = std::min(steps->load(), total);
    const float filled = 340.0f * static_cast<float>(done) / static_cast<float>(total);
    return gui::div()
        .id("update-helper")
        .relative()
        .size_full()
        .bg(face)
        .text_color(ink)
        .child(gui::div().absolute().left(20).top(15).text_size(24).child(
            gui::text("Updating Selvor...")))
        .child(gui::div()
                   .id("update-helper-progress")
                   .absolute()
                   .left(20)
                   .top(50)
                   .w(340)
                   .h(35)
                   .border(1)
                   .border_color(track)
                   .bg(gui::hsla(0, 0, 1, 1))
                   .child(gui::div().h_full().w(filled).bg(bar)));
  }
};

// The error box: the failure and an OK button that ends the helper.
struct HelperErrorBox {
  std::string text;
  // Not owned; the app must outlive the box, since the OK button calls quit through this pointer.
  gui::App *app = nullptr;
  gui::AnyElement render(gui::Window &, gui::Context<HelperErrorBox> &) {
    return gui::div()
        .id("update-helper-error")
        .size_full()
        .flex_col()
        .gap(16)
        .p(20)
        .bg(face)
        .text_color(ink)
        .text_size(13)
        .child(gui::div()
                   .id("update-helper-error-text")
                   .grow()
                   .min_h(0)
                   .overflow_hidden()
                   .child(gui::text(text)))
        .child(gui::div().flex_row().justify_end().child(
            gui::div()
                .id("update-helper-ok")
                .h(28)
                .px(18)
                .flex_row()
                .items_center()
                .rounded(4)
                .border(1)
                .border_color(track)
                .bg(gui::hsla(0, 0, 1, 1))
                .cursor_pointer()
                .on_mouse_down(gui::MouseButton::left, [app = app](const gui::MouseDownEvent &,
                                                                   gui::Window &) { app->quit(); })
                .child(gui::text("OK"))));
  }
};

gui::WindowOptions fixed_window(std::string title, gui::Size size) {
  gui::WindowOptions options;
  options.title = std::move(title);
  options.app_id = "selvor-update-helper";
  options.size = size;
  // The minimum equals the starting size, so the layout, placed with fixed offsets, is not
  // squeezed.
  options.min_size = size;
  options.client_decorations = false;
  return options;
}

// A coroutine that outlives its caller: view, work and flag are taken by value and live in its
// frame, while app is a reference and must stay valid until the end. An empty string from `work`
// means success.
gui::Task<void> follow_update(gui::App &app, gui::Entity<HelperProgress> view, gui::WindowId window,
                              gui::Task<std::string> work,
                              std::shared_ptr<std::atomic<bool>> finished) {
  // The bar follows the worker until its result is in.
  auto poller = [](gui::App &a, gui::Entity<HelperProgress> v,
                   std::shared_ptr<std::atomic<bool>> over) -> gui::Task<void> {
    // The counter does not announce its changes, so the view is marked for redrawing every 50 ms.
    while (!over->load()) {
      co_await a.foreground().timer(std::chrono::milliseconds(50));
      (void)v.update([](HelperProgress &, gui::Context<HelperProgress> &cx) { cx.notify(); });
    }
  };
  // Detached, the loop may still be asleep when follow_update has returned. It therefore gets what
  // it needs as parameters, which are kept in its own frame; captures would die with the local
  // lambda.
  poller(app, view, finished).detach();
  std::string failure = co_await work;
  // Ends the loop at its next wake-up; the update below draws the last count without waiting for
  // that.
  finished->store(true);
  (void)view.update([](HelperProgress &, gui::Context<HelperProgress> &cx) { cx.notify(); });
  if (failure.empty()) {
    app.quit();
    co_return;
  }
  // The box takes the progress window's place; opened first, so the app never has no window.
  show_helper_error(app, failure);
  app.close_window(window);
}

} // namespace

void show_helper_error(gui::App &app, const std::string &failure) {
  auto view = app.create<HelperErrorBox>(HelperErrorBox{helper_error_text(failure), &app});
  auto opened = app.open_window(fixed_window("Error: Selvor update failed.", {460, 200}),
                                [view](gui::Window &) { return gui::AnyView::of(view); });
  // Without a box there is no OK button to end the app, so it quits here.
  if (!opened)
    app.quit();
}

void show_update_helper(gui::App &app, const fs::path &self, const std::vector<std::string> &args) {
  // Runs before any window exists; a failure here leads straight to the error box.
  auto job = start_helper_job(self, args);
  if (!job)
    return show_helper_error(app, job.error().message);
  auto steps = std::make_shared<std::atomic<int>>(0);
  // The bar's total is taken from the plan itself, so adding or dropping a step keeps the two in
  // line.
  auto view =
      app.create<HelperProgress>(HelperProgress{steps, static_cast<int>(update_plan().size())});
  auto options = fixed_window("Selvor", {400, 150});
  options.always_on_top = true;
  // Closed only by the helper itself once the work is over, never by the user mid-swap.
  auto opened = app.open_window(options, [view](gui::Window &window) {
    window.on_should_close([](gui::Window &) { return false; });
    return gui::AnyView::of(view);
  });
  // Nothing of the installation is touched when the window cannot be shown.
  if (!opened)
    return show_helper_error(app, "could not create the update window: " + opened.error().message);
  // The job is copied into the task because this function returns while the work is still running.
  // The inner callback adds one to the counter for each completed step.
  auto work = app.background().spawn(
      [job = *job, steps] { return apply_helper_job(job, [steps] { ++*steps; }); });
  follow_update(app, view, *opened, std::move(work), std::make_shared<std::atomic<bool>>(false))
      .detach();
}

} // namespace selvor::update
