/*
 * Draws the active runner tab as either its run order or its results, built anew from the tab, the
 * gathered inputs and the colours. The handlers change nothing here themselves: they go through
 * `update` to the app and call the runner's actions, and a later render shows the outcome. List
 * rows come from callbacks that outlive the render, so these hold copies, and the result rows
 * fetch the run again through `live_run`. Both pages use the same scrollbar opacity, drag and
 * hover inputs.
 */
#include "features/runner/runner_page.h"

#include "components/button.h"
#include "components/click.h"
#include "components/scrollbars/scrollbar.h"
#include "features/import/import_views.h"
#include "features/runner/run_inputs.h"
#include "features/runner/run_order.h"
#include "features/runner/run_results.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_open.h"
#include "features/runner/runner_press.h"
#include "features/runner/runner_rows.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "shell/dropdown.h"
#include "shell/scrollbar_fade.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace selvor::ui {
namespace {

using runner::RunnerResult;
using PressFn = std::function<void(SelvorApp &)>;

// `results` counts every result, while one with neither a skip reason nor an outcome goes into no
// other figure. The other three may therefore add up to less than `results`.
struct Counts {
  std::size_t results = 0, passed = 0, failed = 0, skipped = 0;
};

// The skip reason is tested before the outcome, so a skipped result is never also passed or
// failed. Five results, of which one is skipped, three pass and one does not, give 5, 3, 1 and 1.
Counts count_results(const runner::RunnerRun &run) {
  Counts n;
  n.results = run.results.size();
  for (const auto &r : run.results) {
    if (r.skip_reason)
      ++n.skipped;
    else if (r.outcome && send::outcome_passes(*r.outcome))
      ++n.passed;
    else if (r.outcome)
      ++n.failed;
  }
  return n;
}

// `spoken` names to a reader a button whose label is a sign.
gui::AnyElement toolbar_button(std::string id, std::string label, const ShellColors &c,
                               const shell::ViewUpdate &update, const PressFn &fn,
                               std::string spoken = {}) {
  const components::ButtonLook look{.padding_x = 8,
                                    .padding_y = 2,
                                    .radius = 5,
                                    .text = c.text_muted,
                                    .text_size = 12,
                                    .hover_fill = c.element_hover,
                                    .hover_text = c.text};
  auto b = components::button(std::move(id), std::move(label), look);
  // Set only when a name was given, so a button with a readable label is left as it was built.
  if (!spoken.empty())
    b.access_name(std::move(spoken));
  // The handler keeps its own copy of `fn`: the reference ends with this call, while the click
  // comes later.
  return std::move(b)
      .on_mouse_down(gui::MouseButton::left, components::stop_press)
      .on_click(
          components::as_click(runner::on_press(update, [fn](SelvorApp &a, auto &) { fn(a); })));
}

// Run, Rerun, or Stop while the run is in progress.
gui::AnyElement primary_button(std::string id, std::string label, bool enabled, bool icon,
                               bool running, const ShellColors &c, const shell::ViewUpdate &update,
                               PressFn fn) {
  // A run in progress overrides everything the caller passed, including `enabled`. Run may be
  // disabled because nothing is selected, yet the same spot must still be able to stop the run.
  if (running) {
    id = "runner-stop";
    label = "Stop";
    fn = runner::stop_run;
    enabled = true;
    icon = false;
  }
  // Hovered and held alike: the accent's hover colour, or the stop fill a little lighter.
  const gui::Hsla pressed =
      running ? c.text_placeholder.towards(c.text, 0.14f) : c.text_accent.towards(c.text, 0.14f);
  // The accent fill needs a button that is enabled and not running, so Stop takes the muted fill
  // although it can be pressed.
  const components::ButtonLook look{.height = 30,
                                    .gap = 6,
                                    .radius = 6,
                                    .fill =
                                        enabled && !running ? c.text_accent : c.text_placeholder,
                                    .text = c.background,
                                    .text_size = 12.5f,
                                    .weight = gui::FontWeight::semibold,
                                    .icon = icon ? "icons/play.svg" : nullptr,
                                    .icon_size = 14,
                                    .icon_color = c.background,
                                    .centred = true,
                                    .hover_fill = pressed,
                                    .active_fill = pressed};
  // The fixed width keeps the button the same size as its label changes between Run and Stop.
  auto b = components::button(std::move(id), std::move(label), look, enabled).w(78);
  // A disabled button leaves before the handlers are attached, so its action cannot be reached by
  // a click.
  if (!enabled)
    return b;
  return b.on_mouse_down(gui::MouseButton::left, components::stop_press)
      .on_click(
          components::as_click(runner::on_press(update, [fn](SelvorApp &a, auto &) { fn(a); })));
}

// The results page's Stop, in a spot of its own beside Rerun: a press meant for it that comes
// as the run ends lands on a Stop with nothing to stop, never on Rerun. While a run goes it is
// drawn live, in the error colour.
gui::AnyElement stop_button(bool running, const ShellColors &c, const shell::ViewUpdate &update) {
  const gui::Hsla pressed = c.error.towards(c.text, 0.14f);
  const components::ButtonLook look{.height = 30,
                                    .radius = 6,
                                    .fill = running ? c.error : c.text_placeholder,
                                    .text = c.background,
                                    .text_size = 12.5f,
                                    .weight = gui::FontWeight::semibold,
                                    .centred = true,
                                    .hover_fill = pressed,
                                    .active_fill = pressed};
  auto b = components::button("runner-stop", "Stop", look, running).w(78);
  // With no run in progress the button keeps its place and width but gets no click handler.
  if (!running)
    return b;
  return b.on_mouse_down(gui::MouseButton::left, components::stop_press)
      .on_click(components::as_click(
          runner::on_press(update, [](SelvorApp &a, auto &) { runner::stop_run(a); })));
}

gui::AnyElement divider(const ShellColors &c) {
  return gui::div().w(1).h(14).ml(2).mr(2).flex_none().bg(c.border_variant);
}

gui::AnyElement empty_message(const std::string &text, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .flex_row()
      .justify_center()
      .py(24)
      .text_size(12.5f)
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

// Returned as a Div, not as a finished element, so that each page can go on styling it: the run
// order lets its header wrap, the results page does not.
gui::Div header(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .py(12)
      .px(16)
      .gap(8)
      .flex_none()
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant);
}

// Holds what the two pages' scrollbars have in common. The caller must still bind the result to
// its own list's state before building the scrollbar, and may change its colours first.
components::ScrollbarProps runner_scrollbar(const RunnerPageInputs &in, std::string id,
                                            const ShellColors &c) {
  components::ScrollbarProps bar;
  bar.id = std::move(id);
  bar.thumb = c.border;
  bar.track = c.element_background;
  bar.opacity = in.scrollbar_opacity;
  bar.consume_press = true;
  // The drag is read from and written to the app, not kept in these props, because the props are
  // made again at each render and a drag lasts over several of them.
  bar.drag = in.scrollbar_drag;
  bar.set_drag = in.set_scrollbar_drag;
  // A drag let go outside the column starts the fade-out, as leaving the list does.
  bar.hide = [hover = in.scroll_area_hover](gui::Window &w) {
    if (hover)
      hover(false, w);
  };
  return bar;
}

// How many times the run goes through its requests: the count, or one time per data row.
gui::AnyElement run_inputs_row(const shell::RunnerTab &tab, const ShellColors &c,
                               const shell::ViewUpdate &update) {
  auto row = gui::div()
                 .id("runner-inputs")
                 .flex_row()
                 .items_center()
                 .py(6)
                 .px(16)
                 .gap(4)
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text_muted)
                 .border(gui::layout::Edges{0, 0, 1, 0})
                 .border_color(c.border_variant)
                 .child(gui::div().mr(4).child(gui::text("Iterations")));
  // The count looks the same with and without data rows. Its minimum width leaves room for a
  // second digit, so going from 9 to 10 need not move the buttons beside it.
  auto figure = [&](std::string text) {
    return gui::div()
        .id("runner-iterations")
        .min_w(28)
        .flex_row()
        .justify_center()
        .font_family("JetBrains Mono")
        .text_size(12)
        .text_color(c.text)
        .child(gui::text(std::move(text)));
  };
  // Without data rows the user sets the count and may pick a file. Once rows are loaded they
  // decide the count, so the stepper and the picker give way to the file's name and Clear.
  if (tab.data_rows.empty()) {
    row.child(toolbar_button(
        "runner-iterations-down", "−", c, update,
        [](SelvorApp &a) { runner::step_runner_iterations(a, -1); }, "Fewer iterations"));
    row.child(figure(std::to_string(tab.iterations)));
    row.child(toolbar_button(
        "runner-iterations-up", "+", c, update,
        [](SelvorApp &a) { runner::step_runner_iterations(a, 1); }, "More iterations"));
    row.child(divider(c));
    row.child(
        components::button(
            "runner-data-file", "Data file…",
            {.height = 24, .padding_x = 8, .fixed = false, .hover_fill = c.element_hover})
            .on_mouse_down(gui::MouseButton::left, components::stop_press)
            .on_click(components::as_click(runner::on_press(
                update, [](SelvorApp &a, auto &cx) { runner::pick_runner_data_file(a, cx); }))));
    return row;
  }
  // Twelve data rows show 12 here, whatever `tab.iterations` holds.
  row.child(figure(std::to_string(tab.data_rows.size())));
  row.child(divider(c));
  row.child(gui::div()
                .id("runner-data-name")
                .min_w(0)
                .overflow_hidden()
                .whitespace_nowrap()
                .text_ellipsis()
                .child(gui::text(fmt::format("one per row of {}", tab.data_file))));
  row.child(
      toolbar_button("runner-data-clear", "Clear", c, update, runner::clear_runner_data_file));
  return row;
}

gui::AnyElement run_order_page(const shell::RunnerTab &tab, const RunnerPageInputs &in,
                               const ShellColors &c, const shell::ViewUpdate &update) {
  // Static because the list's callback below also falls back to it, after this function has
  // returned; an ordinary local would be gone by then.
  static const RunnerTree no_rows;
  const RunnerTree &tree = in.order ? *in.order : no_rows;
  const std::size_t total = tree.request_ids.size();
  // The tab stores what is left out, not what is chosen. With ten requests and three of them
  // deselected this gives 7, and a request added to the collection later starts out selected.
  const std::size_t selected = send::count_requests_outside_set(tree.request_ids, tab.deselected);
  const bool running = tab.run && tab.run->running();
  // A stopped run keeps the button enabled even with nothing selected, since its action,
  // run_or_resume, covers going on with that run as well as starting one.
  const bool can_run = selected > 0 || (tab.run && tab.run->stopped);

  // Beside a side panel the page may be narrower than its buttons: they go onto a line of
  // their own, and wrap there, rather than run under the panel with Run among them.
  auto right = gui::div().flex_row().flex_wrap().items_center().justify_end().grow().gap(4);
  // The folder buttons and their divider appear only where there are folders. One expanded folder
  // is enough to offer Collapse all; Expand all comes when none is expanded.
  if (tree.has_folders) {
    if (tree.any_expanded)
      right.child(toolbar_button("runner-collapse-all", "Collapse all", c, update,
                                 runner::collapse_all_folders));
    else
      right.child(
          toolbar_button("runner-expand-all", "Expand all", c, update, runner::expand_all_folders));
    right.child(divider(c));
  }
  right.child(
      toolbar_button("runner-select-all", "Select all", c, update, runner::select_all_requests));
  right.child(toolbar_button("runner-deselect-all", "Deselect all", c, update,
                             runner::deselect_all_requests));
  right.child(divider(c));
  // `can_run` matters only while no run is going: with `running` true the button turns into an
  // enabled Stop.
  right.child(primary_button("runner-start", "Run", can_run, true, running, c, update,
                             runner::run_or_resume));

  auto head = header(c).justify_between().flex_wrap().gap_y(8);
  head.child(gui::div()
                 .flex_row()
                 .flex_none()
                 .whitespace_nowrap()
                 .items_center()
                 .gap(6)
                 .text_size(13)
                 .font_weight(gui::FontWeight::semibold)
                 .child(gui::text("Run order"))
                 .child(gui::div()
                            .text_size(12)
                            .font_weight(gui::FontWeight::normal)
                            .text_color(c.text_placeholder)
                            .child(gui::text(fmt::format("{} of {} selected", selected, total)))));
  head.child(std::move(right));

  // The hover handler sits on the area around both the list and its scrollbar, so moving from the
  // rows onto the scrollbar does not count as leaving.
  auto area = gui::div()
                  .id("runner-request-select-scroll-area")
                  .flex_col()
                  .grow()
                  .min_h(0)
                  .py(6)
                  .relative()
                  .on_hover(in.scroll_area_hover);
  // This looks at the requests, not at `tree.rows`. The list below is added either way, so its
  // state stays attached.
  if (total == 0)
    area.child(empty_message("Nothing to run — the collection has no requests.", c));
  // The palette is copied because `c` is a reference and the list asks for rows after this
  // function has returned. The captured order may be null just as above, which is why the callback
  // repeats the fallback.
  const ShellColors colours = c;
  area.child(gui::uniform_list("runner-setup-list", tree.rows.size(),
                               [rows = in.order, selected = in.selected, update,
                                colours](std::size_t start, std::size_t end, gui::Window &) {
                                 return build_runner_request_rows(rows ? *rows : no_rows, selected,
                                                                  start, end, update, colours);
                               })
                 .item_height(32)
                 .track_scroll(tab.order_list_state)
                 .grow()
                 .min_h(0));
  // The scrollbar is given the same state object that the list tracks; with any other it would not
  // follow the rows.
  auto bar = runner_scrollbar(in, "runner-request-select-scrollbar", c);
  components::use_scroll_handle(bar, tab.order_list_state);
  area.child(components::scrollbar(std::move(bar)));
  return gui::div()
      .flex_col()
      .grow()
      .min_h(0)
      .child(std::move(head))
      .child(run_inputs_row(tab, c, update))
      .child(std::move(area));
}

// Steps are powers of 1024 and each limit belongs to the larger unit: 1023 gives "1023 B", 1024
// gives "1.0 KB", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". MB is the largest unit, so 3 GB
// reads "3072.0 MB".
std::string size_text(std::uint64_t bytes) {
  if (bytes >= 1048576)
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
  if (bytes >= 1024)
    return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
  return fmt::format("{} B", bytes);
}

gui::AnyElement pill(std::string text, gui::Hsla fg, gui::Hsla bg) {
  return gui::div()
      .py(2)
      .px(8)
      .rounded(12)
      .flex_none()
      .font_family("JetBrains Mono")
      .text_size(11.5f)
      .font_weight(gui::FontWeight::semibold)
      .text_color(fg)
      .bg(bg)
      .child(gui::text(std::move(text)));
}

// The status colours' low-opacity fills under pills and badges.
gui::Hsla runner_success_tint(const ShellColors &c) { return c.success.with_alpha(0.10f); }
gui::Hsla runner_warning_tint(const ShellColors &c) { return c.warning.with_alpha(0.12f); }
gui::Hsla runner_error_tint(const ShellColors &c) { return c.error.with_alpha(0.10f); }

// A verdict or note badge before a check line's text.
gui::Div line_badge(const char *label, gui::Hsla fg, gui::Hsla bg) {
  // The fixed width makes PASS, FAIL and NOTE equally wide, so the texts after them start in one
  // column.
  return gui::div()
      .flex_row()
      .justify_center()
      .w(38)
      .py(1)
      .rounded(4)
      .flex_none()
      .font_family("JetBrains Mono")
      .text_size(10)
      .font_weight(gui::FontWeight::semibold)
      .text_color(fg)
      .bg(bg)
      .child(gui::text(label));
}

gui::AnyElement check_line(bool passed, const std::vector<std::string> &via,
                           const std::string &name, const std::optional<std::string> &detail,
                           const ShellColors &c) {
  auto line = gui::div()
                  .accessible({.role = gui::AccessRole::label})
                  .flex_row()
                  .items_center()
                  .gap(8)
                  .text_size(12)
                  .child(passed ? line_badge("PASS", c.success, runner_success_tint(c))
                                : line_badge("FAIL", c.error, runner_error_tint(c)));
  // The names in `via` are joined outermost first and the path ends in a sign of its own: {"Auth",
  // "Login"} reads "Auth › Login ›" before the check's name. An empty `via` adds no element, and
  // so no gap either.
  if (!via.empty()) {
    std::string path = via.front();
    for (std::size_t i = 1; i < via.size(); ++i)
      path += " › " + via[i];
    line.child(gui::div()
                   .flex_none()
                   .whitespace_nowrap()
                   .text_color(c.text_placeholder)
                   .child(gui::text(path + " ›")));
  }
  // The zero minimum width lets the name shrink below its text's width, which the ellipsis needs.
  // The path before it is flex_none and keeps its full width.
  line.child(gui::div()
                 .min_w(0)
                 .overflow_hidden()
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .text_color(c.text)
                 .child(gui::text(name)));
  // The bar and the detail come together or not at all. The test is for presence, so a detail that
  // is an empty string still draws the bar.
  if (detail)
    line.child(gui::div().flex_none().text_color(c.text_placeholder).child(gui::text("|")))
        .child(gui::div()
                   .grow()
                   .min_w(0)
                   .overflow_hidden()
                   .whitespace_nowrap()
                   .text_ellipsis()
                   .text_color(c.text_muted)
                   .child(gui::text(*detail)));
  return line;
}

// What a result row shows of its outcome, as a reader hears it after the request's name.
std::string outcome_said(const RunnerResult &r, bool several) {
  // Follows the same choices as result_row, so a change to what the row shows belongs in both. An
  // outcome with three passed checks, 120 ms and 1536 bytes gives "Passed · 3/3 checks · 120ms ·
  // 1.5 KB" and then the URL.
  std::vector<std::string> parts;
  const auto &tests = r.outcome ? r.outcome->test_results : r.tests;
  if (r.skip_reason) {
    parts.push_back("Skipped — " + *r.skip_reason);
  } else if (r.outcome) {
    const auto &o = *r.outcome;
    // A verdict needs something to judge: an error or at least one check. Otherwise the status
    // stands in its place, so a 404 without checks is read as its code and text, not as "Failed".
    if (o.error || !tests.empty()) {
      // An error reads "Failed" whatever outcome_passes says of the checks.
      parts.emplace_back(send::outcome_passes(o) && !o.error ? "Passed" : "Failed");
      if (!tests.empty())
        parts.push_back(
            fmt::format("{}/{} checks",
                        std::ranges::count_if(tests, [](const TestResult &t) { return t.passed; }),
                        tests.size()));
    } else {
      parts.push_back(fmt::format("{} {}", o.status.value_or(0), o.status_text));
    }
    parts.push_back(fmt::format("{}ms", o.duration_ms));
    // After an error the duration is still given but the size is left out.
    if (!o.error)
      parts.push_back(size_text(o.size_bytes));
  }
  // Iterations are stored from zero and shown from one, so a stored 0 reads "Iteration 1".
  parts.push_back(several ? fmt::format("Iteration {} · {}", r.iteration + 1, r.url) : r.url);
  std::string out;
  // The separator goes in front of a part only when text already stands before it, so the result
  // neither starts nor ends with one.
  for (const auto &p : parts)
    out += (out.empty() ? "" : " · ") + p;
  return out;
}

// `several`: the run has more than one iteration, so each row says which one it came from.
gui::AnyElement result_row(const RunnerResult &r, std::size_t index, bool several,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  auto head = gui::div().flex_row().items_center().gap(8).child(method_label(r.method, c));
  // A request at the collection's top level has an empty path and gets no element here. {"Users",
  // "Admin"} reads "Users › Admin ›".
  if (!r.folder_path.empty()) {
    std::string path = r.folder_path.front();
    for (std::size_t i = 1; i < r.folder_path.size(); ++i)
      path += " › " + r.folder_path[i];
    head.child(gui::div()
                   .min_w(0)
                   .overflow_hidden()
                   .whitespace_nowrap()
                   .text_size(12)
                   .text_color(c.text_placeholder)
                   .child(gui::text(path + " ›")));
  }
  head.child(gui::div()
                 .grow()
                 .min_w(0)
                 .overflow_hidden()
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .text_size(12.5f)
                 .font_weight(gui::FontWeight::semibold)
                 .child(gui::text(r.request_name)));
  // An outcome brings its own checks; without one the checks stored on the result itself are used.
  // A skipped request can therefore still list the checks that ran for it.
  const auto &tests = r.outcome ? r.outcome->test_results : r.tests;
  if (r.skip_reason) {
    head.child(gui::div()
                   .flex_none()
                   .text_size(11.5f)
                   .text_color(c.text_placeholder)
                   .child(gui::text("Skipped — " + *r.skip_reason)));
  } else if (r.outcome) {
    const auto &o = *r.outcome;
    auto group = gui::div()
                     .flex_row()
                     .items_center()
                     .gap(8)
                     .flex_none()
                     .font_family("JetBrains Mono")
                     .text_size(11.5f);
    const bool passes = send::outcome_passes(o);
    // The same split as in outcome_said: a verdict when there is an error or a check, else the
    // status.
    if (o.error || !tests.empty()) {
      group.child(passes && !o.error ? pill("Passed", c.success, runner_success_tint(c))
                                     : pill("Failed", c.error, runner_error_tint(c)));
      if (!tests.empty())
        group.child(gui::text(
            fmt::format("{}/{} checks",
                        std::ranges::count_if(tests, [](const TestResult &t) { return t.passed; }),
                        tests.size())));
    } else {
      const std::uint16_t code = o.status.value_or(0);
      // The cases are tried in order, so each limit only needs its upper end: 204 takes the
      // success colour, 302 the warning colour, 404 and 500 the error colour. A missing status is
      // caught first; its code of 0 would otherwise pass as below 300.
      const gui::Hsla fg = !o.status    ? c.text_muted
                           : code < 300 ? c.success
                           : code < 400 ? c.warning
                                        : c.error;
      // The cases must stay in step with those of `fg`, or text and fill would belong to different
      // statuses.
      const gui::Hsla bg = !o.status    ? c.elevated_surface_background
                           : code < 300 ? runner_success_tint(c)
                           : code < 400 ? runner_warning_tint(c)
                                        : runner_error_tint(c);
      group.child(pill(fmt::format("{} {}", code, o.status_text), fg, bg));
    }
    group.child(
        gui::div().text_color(c.text_muted).child(gui::text(fmt::format("{}ms", o.duration_ms))));
    if (!o.error)
      group.child(
          gui::div().text_color(c.text_placeholder).child(gui::text(size_text(o.size_bytes))));
    head.child(std::move(group));
  }
  auto checks = gui::div().flex_col().pt(6).gap(4);
  // Tells whether the column got a line. An empty one is not added to the row, where its top
  // padding and the row's gap would still take up space.
  bool any = false;
  // A request that failed has no check to carry its error, so the error is drawn as a failed check
  // of its own, ahead of the real ones. It is not part of the "n/m checks" figure, which counts
  // `tests` alone.
  if (r.outcome && r.outcome->error) {
    checks.child(check_line(false, {}, "Request failed", r.outcome->error, c));
    any = true;
  }
  for (const auto &t : tests) {
    checks.child(check_line(t.passed, t.via, t.name, t.error, c));
    any = true;
  }
  // A note says nothing about passing or failing, so it has a neutral badge and comes after the
  // checks.
  if (r.note) {
    checks.child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(8)
                     .child(line_badge("NOTE", c.text_muted, c.elevated_surface_background))
                     .child(gui::div()
                                .grow()
                                .min_w(0)
                                .overflow_hidden()
                                .whitespace_nowrap()
                                .text_ellipsis()
                                .text_size(12)
                                .text_color(c.text_muted)
                                .child(gui::text(*r.note))));
    any = true;
  }
  // Taken out of the palette so that the `[=]` below copies this one colour and not all of `c`.
  const gui::Hsla hover = c.element_hover;
  // `index` is the position in the run's full result list, not in the filtered one, because
  // open_runner_result looks it up there. The description gives a reader the facts that are
  // otherwise spread over the row's parts.
  auto row =
      gui::div()
          .id("runner-result-" + r.request_id)
          .accessible({.role = gui::AccessRole::list_item,
                       .name = r.method + " " + r.request_name,
                       .description = outcome_said(r, several)})
          .flex_col()
          .w_full()
          .py(12)
          .px(16)
          .gap(4)
          .flex_none()
          .border(gui::layout::Edges{0, 0, 1, 0})
          .border_color(c.border_variant)
          .cursor_pointer()
          .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_mouse_down(gui::MouseButton::left, components::stop_press)
          .on_click(components::as_click(runner::on_press(
              update, [index](SelvorApp &a, auto &) { runner::open_runner_result(a, index); })))
          .child(std::move(head))
          .child(gui::div()
                     .overflow_hidden()
                     .whitespace_nowrap()
                     .text_ellipsis()
                     .text_size(11.5f)
                     .text_color(c.text_placeholder)
                     .child(gui::text(several
                                          ? fmt::format("Iteration {} · {}", r.iteration + 1, r.url)
                                          : r.url)));
  if (any)
    row.child(std::move(checks));
  return row;
}

} // namespace

// Averages only results that have a status and no error; an answer such as a 500 still counts.
// Durations of 100 and 101 ms beside a failed request give 201 / 2, shown as "100 ms" since the
// division drops the remainder. With no such result the dash is returned, which also keeps the
// division from a zero count. The unnamed namespace is closed around this function so that other
// sources can link to it.
std::string average_response_text(std::span<const send::RunnerResult> results) {
  std::uint64_t answered = 0, total_ms = 0;
  for (const auto &r : results)
    if (r.outcome && r.outcome->status && !r.outcome->error) {
      ++answered;
      total_ms += r.outcome->duration_ms;
    }
  return answered ? fmt::format("{} ms", total_ms / answered) : "–";
}

namespace {

gui::AnyElement stat(const char *label, std::string value, gui::Hsla colour, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .flex_col()
      .gap(2)
      .flex_none()
      .whitespace_nowrap()
      .child(gui::div().text_size(11).text_color(c.text_placeholder).child(gui::text(label)))
      .child(gui::div()
                 .font_family("JetBrains Mono")
                 .text_size(13)
                 .font_weight(gui::FontWeight::semibold)
                 .text_color(colour)
                 .child(gui::text(std::move(value))));
}

gui::AnyElement results_page(const shell::RunnerTab &tab, const RunnerPageInputs &in,
                             const ShellColors &c, const shell::ViewUpdate &update) {
  const auto &run = tab.run;
  // Without a run this is false, which leaves Stop idle and Rerun enabled.
  const bool running = run && run->running();
  auto head = header(c);
  head.child(gui::div()
                 .accessible({.role = gui::AccessRole::heading})
                 .min_w(0)
                 .overflow_hidden()
                 .whitespace_nowrap()
                 .text_ellipsis()
                 .text_size(13.5f)
                 .font_weight(gui::FontWeight::semibold)
                 .child(gui::text(run ? run->label : in.title)));
  auto pill_box = gui::div().min_w(116).flex_row().items_center();
  Counts n;
  // The first case that holds decides: a stopped run with two failures says "Stopped", and the
  // failures appear only in the figures below. "Passed" is what remains once the run has ended
  // with no failure; skipped requests do not prevent it.
  if (run) {
    pill_box.accessible({.role = gui::AccessRole::label});
    n = count_results(*run);
    if (running)
      pill_box.child(pill("Running " + send::runner_count_label(*run), c.text_muted,
                          c.elevated_surface_background));
    else if (run->stopped)
      pill_box.child(pill("Stopped " + send::runner_count_label(*run), c.text_muted,
                          c.elevated_surface_background));
    else if (n.failed > 0)
      pill_box.child(pill(fmt::format("{} failed", n.failed), c.error, runner_error_tint(c)));
    else
      pill_box.child(pill("Passed", c.success, runner_success_tint(c)));
  }
  head.child(std::move(pill_box));
  // An empty element that takes the free width and so pushes the buttons to the right edge.
  head.child(gui::div().grow());
  components::ButtonLook new_run;
  new_run.height = 28;
  new_run.padding_x = 12;
  new_run.radius = 6;
  new_run.border = 1;
  new_run.border_color = c.border;
  new_run.text = c.text_muted;
  new_run.text_size = 12;
  new_run.hover_fill = c.element_hover;
  new_run.hover_text = c.text;
  head.child(components::button("runner-new-run", "New run", new_run)
                 .on_mouse_down(gui::MouseButton::left, components::stop_press)
                 .on_click(components::as_click(runner::on_press(
                     update, [](SelvorApp &a, auto &) { runner::show_run_order(a); }))));
  head.child(stop_button(running, c, update));
  // `running` is passed as false on purpose, so this button never turns into Stop: that has its
  // own button beside it. During a run Rerun is merely disabled.
  head.child(primary_button("runner-run-again", "Rerun", !running, false, false, c, update,
                            runner::press_rerun));
  auto page = gui::div().id("runner-results").flex_col().grow().min_h(0).child(std::move(head));
  // Everything below reads `run` without testing it, so a tab that has none must leave here.
  if (!run)
    return page.child(empty_message("No run yet — start one from the run order.", c));

  // The dash stands for a run with no elapsed time set. The cast cuts off fractions, so 1.9 ms is
  // shown as "1ms".
  const std::string duration =
      run->elapsed
          ? fmt::format(
                "{}ms",
                std::chrono::duration_cast<std::chrono::milliseconds>(*run->elapsed).count())
          : "–";
  // A narrow page wraps whole figures onto a second line.
  page.child(gui::div()
                 .accessible({.role = gui::AccessRole::region, .name = "Summary"})
                 .flex_row()
                 .flex_wrap()
                 .items_center()
                 .py(12)
                 .px(16)
                 .gap(24)
                 .flex_none()
                 .border(gui::layout::Edges{0, 0, 1, 0})
                 .border_color(c.border_variant)
                 .child(stat("Requests", std::to_string(run->planned_total), c.text, c))
                 .child(stat("Passed", std::to_string(n.passed), c.success, c))
                 .child(stat("Failed", std::to_string(n.failed), n.failed ? c.error : c.text, c))
                 .child(stat("Skipped", std::to_string(n.skipped), c.text, c))
                 .child(stat("Duration", duration, c.text, c))
                 .child(stat("Avg. resp.", average_response_text(run->results), c.text, c)));

  auto filters = gui::div()
                     .accessible({.role = gui::AccessRole::page_tab_list, .name = "Results"})
                     .flex_row()
                     .items_center()
                     .h(38)
                     .px(12)
                     .gap(4)
                     .flex_none()
                     .border(gui::layout::Edges{0, 0, 1, 0})
                     .border_color(c.border_variant);
  // These figures cover the results so far, while "Requests" above is the planned total: with four
  // of ten done it says 10 and "All" says 4.
  const std::pair<const char *, std::size_t> chips[] = {
      {"All", n.results}, {"Passed", n.passed}, {"Failed", n.failed}, {"Skipped", n.skipped}};
  // The position is passed on as the filter's number, so the order of `chips` must agree with the
  // numbers that filter_selects goes by.
  for (std::uint8_t i = 0; i < 4; ++i)
    filters.child(render_runner_filter_tab(update, {chips[i].first, chips[i].second, i},
                                           tab.result_filter, c));
  page.child(std::move(filters));

  // Holds positions in `run->results`, not results. For pass, fail, fail under the Failed filter
  // it is {1, 2}: list row 0 draws result 1, and a click on it opens result 1.
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < run->results.size(); ++i)
    if (runner::filter_selects(tab.result_filter, run->results[i]))
      shown.push_back(i);
  auto area = gui::div()
                  .id("runner-results-scroll-area")
                  .accessible({.role = gui::AccessRole::list, .name = "Run results"})
                  .flex_col()
                  .grow()
                  .min_h(0)
                  .relative()
                  .on_hover(in.scroll_area_hover);
  // Leaves before the list and the scrollbar are made. A run without results yet gets other words
  // than a filter that nothing matches.
  if (shown.empty())
    return page.child(area.child(empty_message(
        run->results.empty() ? "Waiting for the first result…" : "No requests match this filter.",
        c)));
  gui::ListState state = tab.results_list_state;
  // The list must know as many rows as `shown` has, and this changes as results arrive or the
  // filter is switched. With an equal count the state is left alone, so a mere redraw does not
  // start the list afresh.
  if (state.item_count() != shown.size())
    state.reset(shown.size());
  const ShellColors colours = c;
  // Either source of repetition is enough. A single pass leaves the iteration number out of the
  // rows, where it would always be 1.
  const bool several = tab.iterations > 1 || tab.data_rows.size() > 1;
  // `shown` is captured by value, being local to this call. The run is reached through `live_run`
  // and not by a pointer, since it may have been replaced by the time a row is asked for.
  area.child(gui::list("runner-results-list", state,
                       [live = in.live_run, update, colours, shown,
                        several](std::size_t n, gui::Window &) -> gui::AnyElement {
                         const send::RunnerRun *r = live ? live() : nullptr;
                         // `shown` dates from this render and the run from now, so both positions
                         // are checked. If `shown` holds 7 and a new run has three results, the
                         // row is drawn as an empty element.
                         if (!r || n >= shown.size() || shown[n] >= r->results.size())
                           return gui::div();
                         return result_row(r->results[shown[n]], shown[n], several, colours,
                                           update);
                       })
                 .grow()
                 .min_h(0));
  auto bar = runner_scrollbar(in, "runner-results-scrollbar", c);
  // The results' column paints its thumb alone, in the elements' fill.
  bar.thumb = c.element_background;
  bar.track.reset();
  // Binds the scrollbar to the state the list was given above, after any reset, so both work with
  // the same row count.
  components::use_list_state(bar, state);
  area.child(components::scrollbar(std::move(bar)));
  return page.child(std::move(area));
}

} // namespace

gui::AnyElement render_runner_page(const shell::RunnerTab *tab, const RunnerPageInputs &in,
                                   const ShellColors &c, gui::Window &,
                                   const shell::ViewUpdate &update) {
  // The zero minimum sizes let the page become smaller than its content, so the lists inside
  // scroll and long texts are cut instead of stretching the page. Without a tab this empty element
  // is the whole page.
  auto root = gui::div().id("runner-area").flex_col().grow().min_w(0).min_h(0);
  if (!tab)
    return root;
  // The flag decides, not the presence of a run: the results page can be open before any run, and
  // the run order can be shown while one is in progress.
  if (tab->show_results)
    return root.child(results_page(*tab, in, c, update));
  return root.child(run_order_page(*tab, in, c, update));
}

} // namespace selvor::ui
