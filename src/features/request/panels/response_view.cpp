/*
 * Draws the response panel: a strip of five tabs, a status area beside it and the chosen tab's
 * content below. response_view builds one frame from PanelsState and the gathered inputs; Body and
 * Headers go to response_body, and the other three tabs are built here. Listeners and bounds
 * probes do not alter the drawn elements: they change the app through update or quiet, and a later
 * frame shows the result. The recorded panel width, for instance, decides what the status area has
 * room for. Only the visualizer cache is kept here between frames.
 */
#include "features/request/panels/response_view.h"

#include "components/chip.h"
#include "components/scrollbars/scrollbar.h"
#include "components/tab_marks.h"
#include "domain/response/response_size.h"
#include "domain/response/visualizer_model.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_view_edits.h"
#include "features/request/panels/tab_hover.h"
#include "features/request/rows/response_test_row.h"
#include "features/request/send/send_state.h"
#include "features/sidebar/sidebar_views.h"
#include "gui/element/animation.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/scene/image_data.h"
#include "gui/window/window.h"
#include "shell/animations.h"

#include <array>
#include <chrono>
#include <memory>

namespace selvor::ui {

namespace {

using namespace std::chrono_literals;

// A label's position is its tab's number: response_tab compares it with in.tab and passes it to
// select_response_tab. The order must therefore match ResponsePanelTab and tab_ids below.
constexpr std::array<const char *, 5> tab_labels{"Body", "Headers", "Tests", "Visualizer",
                                                 "Examples"};
constexpr std::array<const char *, 5> tab_ids{"response-tab-body", "response-tab-headers",
                                              "response-tab-tests", "response-tab-visualizer",
                                              "response-tab-examples"};

// The visualizer model of the shown response, built once per response. An image is decoded
// off the main thread; `image` is set once it is done.
struct VisualizerCache {
  // The tab and the response version together are the key that visualizer_for compares.
  std::string tab_id;
  std::uint64_t version = 0;
  std::shared_ptr<const VisualizerModel> model;
  // Null while decoding, and for good when the model is no image or its bytes exceed
  // max_image_bytes.
  std::shared_ptr<gui::ImageData> image;
  // Goes up by one with each rebuild, so that a decode started for an earlier response can be told
  // apart and dropped.
  std::uint64_t generation = 0;
};

// Images larger than this are not decoded; the decoder caps its allocation on its own too.
constexpr std::size_t max_image_bytes = 64u << 20;

VisualizerCache &visualizer_cache() {
  // One entry per thread, holding one response: showing another tab's response replaces the model
  // and the image, and coming back builds them again.
  static thread_local VisualizerCache cache;
  return cache;
}

// Takes quiet by value because the frame's inputs are gone by the time the decode ends. The cache
// is looked up again after the wait, as it may have been rebuilt meanwhile.
gui::Task<void> finish_image_decode(shell::ViewUpdate quiet, std::uint64_t generation,
                                    gui::Task<std::shared_ptr<gui::ImageData>> work) {
  auto image = co_await work;
  VisualizerCache &cache = visualizer_cache();
  // With a decode started as generation 4 and the cache now at 5, the picture belongs to a
  // response no longer shown and is thrown away.
  if (cache.generation != generation)
    co_return;
  cache.image = std::move(image);
  // Nothing else tells the app that the picture is ready; without this the panel would stay empty
  // until some other redraw.
  quiet([](SelvorApp &, gui::Context<SelvorApp> &cx) { cx.notify(); });
}

// Gives the cached entry for the shown response, rebuilding it when the tab or version differs.
// The reference is to the shared entry, which the next rebuild overwrites, so use it within the
// frame and copy the model's pointer for anything that runs later.
const VisualizerCache &visualizer_for(const ResponseViewInputs &in, gui::App &app) {
  // Stands in when there is no response. Its model is set, so callers can read the model without a
  // null check.
  static const VisualizerCache none{{}, 0, std::make_shared<const VisualizerModel>(), nullptr, 0};
  const ResponseRecord *r = in.response;
  if (!r)
    return none;
  VisualizerCache &cache = visualizer_cache();
  const std::string &tab = in.tab_id;
  // Version 0 never counts as a match, so such a response is built anew at each call.
  if (cache.model && cache.tab_id == tab && cache.version == r->version && r->version != 0)
    return cache;
  // The bytes as received are preferred; the body serves when no separate raw form is kept.
  const std::string_view bytes = r->raw ? r->raw->view() : r->body.view();
  auto model = std::make_shared<const VisualizerModel>(build_visualizer_model(r->headers, bytes));
  // Worked out before the model is moved into the cache below, after which this pointer is null.
  // An image of exactly 64 MiB is still decoded.
  const bool decode =
      model->kind == VisualizerModel::Kind::image && bytes.size() <= max_image_bytes;
  // The right side is built in full before the assignment, so the new generation is the old one
  // plus one. The image is cleared too, so the last response's picture is not shown with this
  // model.
  cache = {tab, r->version, std::move(model), nullptr, cache.generation + 1};
  if (decode) {
    // The platform's decoder only touches the image it is given (Qt's QImage is not bound to
    // the GUI thread), and nothing else holds this one yet.
    gui::Platform *platform = &app.platform();
    // The bytes are copied into the task, as the view points into the response, which may be
    // replaced before the decode ends.
    auto work = app.background().spawn([platform, bytes = std::string(bytes)]() mutable {
      auto image = gui::ImageData::from_bytes(std::move(bytes));
      platform->decode(*image);
      return image;
    });
    // Given the generation just stored, which it compares after the wait. Detached, as no caller
    // waits for it.
    finish_image_decode(in.quiet, cache.generation, std::move(work)).detach();
  }
  return cache;
}

// Changes the app from a listener, notifying it only when `fn` changed something, and redraws
// the window.
template <class F> void update_app(const shell::ViewUpdate &quiet, gui::Window &w, F fn) {
  quiet([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
    if (fn(a))
      x.notify();
  });
  // The window is refreshed even when fn changed nothing; only the app's notification depends on
  // the result.
  w.refresh();
}

// Eases out: the opacity rises fast and then slows, so halfway through the 180 ms it is 1 - 0.5 *
// 0.5 = 0.75. With animations off the element comes back as it was given.
gui::AnyElement fade_in(gui::AnyElement e, const char *id, bool animate) {
  if (!animate)
    return e;
  return gui::with_animation(
      std::move(e), id, gui::Animation{180ms}.ending_when_still(),
      [](gui::AnimatedStyle &s, float t, std::size_t) { s.opacity = 1 - (1 - t) * (1 - t); });
}

// Builds one tab. A press selects it through update, while hover and measuring go through quiet,
// which notifies only on a real change; otherwise each measured frame could ask for another one.
gui::AnyElement response_tab(const ResponseViewInputs &in, std::size_t index, const ShellColors &c,
                             const shell::ViewUpdate &update) {
  const bool selected = static_cast<std::size_t>(in.tab) == index;
  auto tab =
      gui::div()
          .id(tab_ids[index])
          .accessible({.role = gui::AccessRole::page_tab, .selected = selected})
          .relative()
          .flex_row()
          .items_center()
          .min_h(40)
          .py(8)
          .px(12)
          .gap(6)
          .text_size(12.5f)
          .font_weight(gui::FontWeight::medium)
          .cursor_pointer()
          .whitespace_nowrap()
          .text_color(selected ? c.text_accent : c.text_muted)
          .on_mouse_down(gui::MouseButton::left,
                         [update, index](const gui::MouseDownEvent &, gui::Window &w) {
                           update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                             panels::select_response_tab(a, index);
                           });
                           w.refresh();
                         })
          .on_hover([quiet = in.quiet, index](bool hovered, gui::Window &w) {
            // Only entering is handled here. Leaving is the whole strip's affair, so moving from
            // one tab to its neighbour is not reported as leaving the tabs.
            if (!hovered)
              return;
            update_app(quiet, w,
                       [&](SelvorApp &a) { return panels::hover_response_tab(a, index, w.now()); });
          })
          .child(shell::bounds_probe(in.quiet,
                                     [index](SelvorApp &a, gui::Bounds b) {
                                       // An absolute child of the tab's full size reports where
                                       // the tab lies and how wide it is, without taking room in
                                       // the row.
                                       return panels::record_response_tab_slot(a, index, b.left(),
                                                                               b.size.width);
                                     })
                     .absolute()
                     .top(0)
                     .left(0)
                     .size_full())
          .child(gui::text(tab_labels[index]));
  // The selected tab keeps its accent colour under the pointer.
  if (!selected)
    tab.hover([text = c.text](gui::Style &s) { s.text.color = text; });
  return tab;
}

gui::AnyElement tab_strip(const panels::PanelsState &panels, const ResponseViewInputs &in,
                          gui::Window &window, const ShellColors &c,
                          const shell::ViewUpdate &update) {
  const gui::Instant now = window.now();
  // The pill and the underline are each drawn from three eased numbers. The third is replaced by 0
  // below as long as the record has not been set.
  const auto hover = panels::tab_hover_value(panels.response_tab_hover, now);
  // tab_indicator is read without a check, so the caller must have set it.
  const auto &ind = *in.tab_indicator;
  const auto under = shell::eased_record_value(ind, now, shell::indicator_duration);
  // A moving pill needs a new frame each time; once the move is over no more are asked for here.
  if (panels::tab_hover_running(panels.response_tab_hover, now))
    window.request_animation_frame();
  auto strip =
      gui::div()
          .id("response-tabs-scroll")
          .accessible({.role = gui::AccessRole::page_tab_list, .name = "Response"})
          .flex_row()
          .items_center()
          .min_w(0)
          .overflow_x_scroll()
          .track_scroll(panels.response_tab_scroll)
          .relative()
          .on_hover([quiet = in.quiet](bool hovered, gui::Window &w) {
            // The pointer has left all the tabs, the counterpart of each tab's own entering.
            if (hovered)
              return;
            update_app(quiet, w,
                       [&](SelvorApp &a) { return panels::leave_response_tabs(a, w.now()); });
          })
          // The row's left edge, reported before the headers are measured against it.
          .child(shell::bounds_probe(in.quiet,
                                     [](SelvorApp &a, gui::Bounds b) {
                                       return panels::record_response_tab_row(a, b.left());
                                     })
                     .absolute()
                     .top(0)
                     .left(0)
                     .size(0))
          .child(components::tab_hover_pill(
              "response-tab-hover",
              {hover[0], hover[1], panels.response_tab_hover.set ? hover[2] : 0}, c.element_hover))
          .child(components::tab_underline("response-tab-underline",
                                           {under[0], under[1], ind.set ? under[2] : 0},
                                           c.text_accent));
  // Added in index order after the strip's first children, which the tabs' positions among its
  // children depend on.
  for (std::size_t i = 0; i < tab_labels.size(); ++i)
    strip.child(response_tab(in, i, c, update));
  // Tabs cut off by a narrow panel are signalled at the edge they are hidden behind.
  auto box = gui::div().relative().flex_row().min_w(0).child(std::move(strip));
  // The tabs follow the row probe, the hover pill and the underline.
  for (auto &hint : components::scroll_edge_hints("response-tabs-more", panels.response_tab_scroll,
                                                  c.background, c.text_muted, 3))
    box.child(std::move(hint));
  return box;
}

// Below this width (an 800 px window with a side panel) the time, size and test count give
// their room to the tabs, which would otherwise have none for the first; from a 1040 px window
// with a side panel (about 380 px) up they stay, as the status area never shrinks.
constexpr float narrow_response_view_below = 340;

// Builds the right end of the header: duration, size and test chip, then the status pill. The
// first three show only for a finished response in a wide enough panel, while the pill is drawn in
// every state.
gui::AnyElement status_area(const panels::PanelsState &panels, const ResponseViewInputs &in,
                            const ShellColors &c, gui::Instant now) {
  const ResponseRecord *r = in.response;
  const bool sending = in.sending;
  const bool animate = in.animate;
  auto meta = gui::div()
                  .flex_row()
                  .items_center()
                  .gap(8)
                  .font_family("JetBrains Mono")
                  .text_size(12.5f)
                  .text_color(c.text_muted);
  // Uses the bounds recorded by the probe in response_view. Before the first measurement there are
  // none, and the panel counts as wide.
  const bool narrow = panels.response_view_bounds &&
                      panels.response_view_bounds->size.width < narrow_response_view_below;
  if (!sending && r && !narrow) {
    meta.child(fade_in(
        gui::div().id("response-meta-time").child(gui::text(std::to_string(r->duration_ms) + "ms")),
        "response-meta-time", animate));
    // A failed request has a duration but shows no size.
    if (!r->error)
      meta.child(fade_in(
          gui::div().id("response-meta-size").child(gui::text(response_size_text(r->size_bytes))),
          "response-meta-size", animate));
    // Skipped tests count neither way. Five results with one skipped and one failed give counted =
    // 4 and failed = 1, and the chip says "1 failed"; without the failure it says "4 passed".
    std::size_t counted = 0, failed = 0;
    for (const TestResult &t : r->test_results) {
      if (t.skipped)
        continue;
      ++counted;
      failed += t.passed ? 0 : 1;
    }
    // When every test was skipped, or there was none, the chip is left out instead of saying "0
    // passed".
    if (counted > 0) {
      const gui::Hsla tone = failed ? c.error : c.success;
      meta.child(components::chip("response-tests-chip",
                                  failed ? std::to_string(failed) + " failed"
                                         : std::to_string(counted) + " passed",
                                  {.height = std::nullopt,
                                   .padding_x = 8,
                                   .padding_y = 3,
                                   .radius = 12,
                                   .weight = gui::FontWeight::semibold,
                                   .text = tone,
                                   .fill = tone.with_alpha(0.1f),
                                   .live = false,
                                   .fixed = true}));
    }
  }
  // started_at tells the two legs of a running request apart: without it the request is still
  // going out, with it the response is arriving.
  StatusPill pill = response_status_pill(r, sending, in.started_at.has_value(), c);
  // A response's arrival is its status read out once ("200 OK"), not the clock while it runs.
  auto pill_box = gui::div()
                      .id("response-pill")
                      .accessible({.role = gui::AccessRole::status_bar,
                                   .name = sending ? "Sending" : pill.text})
                      .flex_row()
                      .items_center()
                      .py(3)
                      .px(8)
                      .gap(5)
                      .rounded(12)
                      .font_weight(gui::FontWeight::semibold)
                      .text_color(pill.color)
                      .bg(pill.background);
  // The id is empty only while the request is going out; the pill then holds just the arrow icon.
  if (!pill.id.empty()) {
    gui::AnyElement label =
        gui::div().id(pill.id).overflow_hidden().whitespace_nowrap().child(gui::text(pill.text));
    // The animation's name is built from the label's id, so the size label and the status label
    // each have a pop of their own.
    if (animate)
      label = gui::with_animation(std::move(label), gui::ElementId(pill.id + "-pop"),
                                  gui::Animation{450ms}.ending_when_still(),
                                  [](gui::AnimatedStyle &s, float t, std::size_t) {
                                    // The width overshoots and settles. At t = 0, b is -1 and the
                                    // factor is 1 - 3.2 + 2.2 = 0; at t = 0.5 it is 1 - 0.4 + 0.55
                                    // = 1.15, a limit of 276 px; at t = 1 it is 1, or 240 px. The
                                    // outer max keeps the limit from going below zero.
                                    const float b = t - 1;
                                    s.max_width =
                                        std::max(0.f, 1 + 3.2f * b * b * b + 2.2f * b * b) * 240;
                                    // Fully opaque after the first third of the animation.
                                    s.opacity = std::min(3 * t, 1.f);
                                  });
    pill_box.child(std::move(label));
  }
  // The in-flight content leaves the pill for 220 ms after the response arrived.
  if (animate && !sending && in.pulse) {
    const send::ResponsePulse &pulse = *in.pulse;
    // An arrival stamped later than this frame's time counts as just now, which keeps the elapsed
    // time from going negative.
    const auto since = now < pulse.arrived_at ? gui::Duration{} : now - pulse.arrived_at;
    if (since < 220ms) {
      auto leaving = gui::div().flex_row().items_center().gap(5);
      // Kind 1 repeats what the pill shows while a response arrives, size and down arrow; other
      // kinds leave with the up arrow alone. The content must look like the sending state it
      // replaces, or it would jump before it fades.
      if (pulse.kind == 1)
        leaving.child(gui::text(response_size_text(pulse.size_bytes)));
      leaving.child(gui::svg(pulse.kind == 1 ? "icons/arrow-down.svg" : "icons/arrow-up.svg")
                        .size(12)
                        .flex_none()
                        .color(c.text_muted));
      pill_box.child(gui::with_animation(gui::div()
                                             .id("response-pill-exit-content")
                                             .overflow_hidden()
                                             .whitespace_nowrap()
                                             .text_color(c.text_muted)
                                             .child(std::move(leaving)),
                                         gui::ElementId("response-pill-exit"),
                                         gui::Animation{220ms},
                                         [](gui::AnimatedStyle &st, float t, std::size_t) {
                                           // Smoothstep: slow at both ends. At t = 0.5, s is 0.5,
                                           // so the content has moved 2.5 px left and down, its
                                           // width limit is 50 px and its opacity 0.1. It is
                                           // invisible from s of about 0.56, before the width has
                                           // closed.
                                           const float s = t * t * (3 - 2 * t);
                                           // The offsets are drawn as a move: 5·s down and 5·s to
                                           // the left.
                                           st.transform = gui::Transform::translate(-5 * s, 5 * s);
                                           st.max_width = (1 - s) * 100;
                                           st.opacity = 1 - std::min(1.8f * s, 1.f);
                                         }));
    }
  }
  // The arrow follows the same test as the pill's label: up while sending, down once the response
  // has started to arrive.
  if (sending) {
    const bool down = in.started_at.has_value();
    gui::AnyElement icon = gui::svg(down ? "icons/arrow-down.svg" : "icons/arrow-up.svg")
                               .size(12)
                               .flex_none()
                               .color(c.text_muted);
    if (animate)
      icon = gui::with_animations(std::move(icon), "response-leg-icon",
                                  {gui::Animation{450ms}, gui::Animation{900ms}.repeating()},
                                  [](gui::AnimatedStyle &s, float t, std::size_t part) {
                                    // part tells the two animations apart: 0 is the single 450 ms
                                    // one, 1 the 900 ms one that repeats for as long as the
                                    // request runs.
                                    response_icon_style(s, t, part == 1, IconTurn::none);
                                  });
    pill_box.child(gui::div().id("response-leg-icon").child(std::move(icon)));
  }
  meta.child(std::move(pill_box));
  // flex_none keeps this area at its full width, so in a tight header the tab strip gives way and
  // scrolls.
  return gui::div().flex_row().items_center().flex_none().child(std::move(meta));
}

// The shared frame of the Tests and Examples lists. It takes the height left in the column, and
// min_h(0) lets it become smaller than its rows, which is what makes it scroll instead of pushing
// the panel taller.
gui::Div list_panel(const char *id) {
  return gui::div()
      .id(id)
      .flex_col()
      .grow()
      .min_h(0)
      .overflow_y_scroll()
      .pt(12)
      .pr(20)
      .pb(20)
      .pl(20)
      .gap(6);
}

// Grows to fill its parent and centres the text in it, so the parent has to be a flex container
// with height to give.
gui::AnyElement empty_state(const char *text, const ShellColors &c) {
  return gui::div()
      .accessible({.role = gui::AccessRole::label})
      .flex_col()
      .grow()
      .items_center()
      .justify_center()
      .text_size(13)
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

// Shows test rows, then console output, or one message when there is neither. Console lines alone
// are enough to show the panel, as a script may print without testing anything.
gui::AnyElement tests_panel(const ResponseRecord *r, bool has_checks, const ShellColors &c) {
  auto panel = list_panel("response-tests-panel");
  if (r && !r->test_results.empty())
    panel.accessible({.role = gui::AccessRole::list, .name = "Test results"});
  // The message about a failed request needs both an error and checks on the request; a request
  // without checks gets the plain message even when it failed.
  if (!r || (r->test_results.empty() && r->console_lines.empty()))
    return panel.child(empty_state(r && r->error && has_checks
                                       ? "The request failed, so its tests did not run."
                                       : "No assertions or tests on this request.",
                                   c));
  for (std::size_t i = 0; i < r->test_results.size(); ++i)
    panel.child(response_test_row(i, r->test_results[i], c));
  // What the scripts printed shows under their tests: the run's other results are here.
  if (!r->console_lines.empty()) {
    auto lines = gui::div()
                     .id("response-console")
                     .flex_col()
                     .pt(6)
                     .gap(2)
                     .font_family("JetBrains Mono")
                     .text_size(12)
                     .text_color(c.text)
                     .child(gui::div()
                                .accessible({.role = gui::AccessRole::heading})
                                .text_size(11)
                                .font_weight(gui::FontWeight::semibold)
                                .text_color(c.text_muted)
                                .child(gui::text("Console")));
    // Ids come from the position, as scripts may print the same line more than once.
    for (std::size_t i = 0; i < r->console_lines.size(); ++i)
      lines.child(gui::div()
                      .id(gui::ElementId("response-console-line", i))
                      .child(gui::text(r->console_lines[i])));
    panel.child(std::move(lines));
  }
  return panel;
}

// Reads in.examples and in.rows without a check, so both must be set when this tab is shown; an
// empty list of examples is fine. Each row is also told whether it is the only one.
gui::AnyElement examples_panel(const panels::PanelsState &panels, const ResponseViewInputs &in,
                               const ShellColors &c, const shell::ViewUpdate &update,
                               gui::Instant now) {
  const auto &examples = *in.examples;
  auto panel = list_panel("response-examples-panel");
  if (examples.empty())
    return panel.child(empty_state("No saved response examples on this request.", c));
  for (std::size_t i = 0; i < examples.size(); ++i)
    panel.child(response_example_row(*in.rows, update, i, examples[i], examples.size() == 1,
                                     panels.copied_example, now, c, copy_response_example));
  return panel;
}

// Draws the cached model by its kind. Each message or view is added to the same root, so the
// background and the id stay the same whatever is shown.
gui::AnyElement visualizer(const ResponseViewInputs &in, gui::App &app, const ShellColors &c) {
  const VisualizerCache &v = visualizer_for(in, app);
  auto root =
      gui::div().id("response-visualizer").flex_col().grow().min_h(0).size_full().bg(c.background);
  auto message = [&](const char *text) { return root.child(empty_state(text, c)); };
  using K = VisualizerModel::Kind;
  const VisualizerModel &m = *v.model;
  switch (m.kind) {
  case K::none:
    return message("No response to visualize.");
  case K::no_body:
    return message("No response body to visualize.");
  case K::not_available:
    return message("No visualizer available for this content type.");
  case K::image: {
    // The empty panel is replaced once finish_image_decode stores the picture and notifies the
    // app. For an image over the size limit it stays empty.
    if (!v.image) // still decoding, or too large to decode
      return root;
    // At its own size, centred; only a larger image is scaled down, whole, to the panel.
    auto picture = gui::div()
                       .id("visualizer-picture")
                       .child(gui::img(v.image).object_fit(gui::ObjectFit::contain).size_full());
    const gui::Size natural = v.image->size;
    // A 200 x 100 image in an 800 px wide panel is drawn at 200 x 100; a 2000 px wide one is held
    // to the panel by the 100% limits, and contain keeps its proportions. An image without a
    // usable size fills the panel instead.
    if (natural.width > 0 && natural.height > 0)
      picture.w(natural.width)
          .h(natural.height)
          .max_w(gui::layout::Length::percent(100))
          .max_h(gui::layout::Length::percent(100))
          .min_w(0)
          .min_h(0);
    else
      picture.size_full();
    return root.child(gui::div()
                          .id("visualizer-image")
                          .flex_row()
                          .items_center()
                          .justify_center()
                          .grow()
                          .min_h(0)
                          .p(16)
                          .overflow_hidden()
                          .child(std::move(picture)));
  }
  // The text states keep the body view's 16 px padding, so switching from Body does not move
  // the text to the panel's edge.
  case K::html_text:
    // The model's text is drawn as plain text in a box that scrolls by itself, so the heading
    // stays in place.
    return root.p(16)
        .child(gui::div().text_color(c.text_accent).child(gui::text("HTML preview")))
        .child(gui::div().grow().min_h(0).mt(8).overflow_y_scroll().text_color(c.text).child(
            gui::text(m.text)));
  case K::json_table: {
    // One row element per table line, built only for the lines in view: a large array's table
    // as one text would be laid out whole on every frame.
    auto model = v.model;
    // The list calls the row builder after this function has returned, so the builder holds its
    // own share of the model; the cache may be rebuilt for another response meanwhile.
    auto rows = gui::uniform_list(
                    "response-visualizer-rows", m.rows.size(),
                    [model, c](std::size_t a, std::size_t b, gui::Window &) {
                      std::vector<gui::AnyElement> out;
                      for (std::size_t i = a; i < b; ++i)
                        out.push_back(gui::div().h(23).whitespace_nowrap().text_color(c.text).child(
                            gui::text(model->rows[i])));
                      return out;
                    })
                    .item_height(23)
                    .size_full();
    // The heading uses the model's row_count, which is kept apart from the number of text lines in
    // rows that the list draws.
    return root.p(16)
        .child(gui::div()
                   .text_color(c.text_accent)
                   .child(gui::text("JSON table (" + std::to_string(m.row_count) + " rows)")))
        .child(gui::div()
                   .grow()
                   .min_h(0)
                   .mt(8)
                   .font_family("JetBrains Mono")
                   .text_size(13)
                   .child(std::move(rows)));
  }
  }
  // Every kind listed above returns by itself; this serves a value outside them.
  return root;
}

} // namespace

// Chooses the pill's text, label id and colours. The order of the tests is the rule: a running
// request hides the last response's outcome, and an error is shown before any status is looked at.
StatusPill response_status_pill(const ResponseRecord *r, bool sending, bool arriving,
                                const ShellColors &c) {
  if (sending) {
    // The empty id makes status_area leave out the label.
    if (!arriving)
      return {"", "", c.text_muted, c.elevated_surface_background};
    // The size received so far, or zero while there is no record yet.
    return {response_size_text(r ? r->size_bytes : 0), "response-pill-size", c.text_muted,
            c.elevated_surface_background};
  }
  if (!r)
    return {"-", "response-pill-status", c.text_muted, c.elevated_surface_background};
  if (r->error)
    return {"Failed", "response-pill-status", c.error, c.error.with_alpha(0.1f)};
  // A response without a status code shows as 0 in the muted colour, as neither a success nor a
  // failure.
  if (!r->status)
    return {"0 " + r->status_text, "response-pill-status", c.text_muted,
            c.elevated_surface_background};
  const std::uint16_t code = *r->status;
  std::string text = std::to_string(code) + " " + r->status_text;
  // 204 is coloured as success, 301 as a warning and 404 as an error. Codes below 200 fall in the
  // success group too.
  if (code < 300)
    return {text, "response-pill-status", c.success, c.success.with_alpha(0.1f)};
  if (code < 400)
    return {text, "response-pill-status", c.warning, c.warning.with_alpha(0.12f)};
  return {text, "response-pill-status", c.error, c.error.with_alpha(0.1f)};
}

// Puts the frame together: the chosen tab's content is built first, then placed under the header
// row. panel_size is only the starting size, as the panel may shrink below it when its parent is
// short of room.
gui::AnyElement response_view(const panels::PanelsState &panels, const ResponseViewInputs &in,
                              gui::Window &window, const ShellColors &c,
                              const shell::ViewUpdate &update, gui::layout::Length panel_size) {
  gui::AnyElement content;
  switch (in.tab) {
  case ResponsePanelTab::body:
  case ResponsePanelTab::headers:
    // The caller fills in.body for these two tabs only; response_body tells them apart by its
    // headers flag.
    content = response_body(panels, in.body, window, c, update);
    break;
  case ResponsePanelTab::tests:
    content = tests_panel(in.response, in.has_checks, c);
    break;
  case ResponsePanelTab::visualizer:
    content = visualizer(in, window.app(), c);
    break;
  case ResponsePanelTab::examples:
    content = examples_panel(panels, in, c, update, window.now());
    break;
  }
  // The probe covers the whole panel and records its bounds, which status_area reads on a later
  // frame to decide whether the panel is narrow. It is positioned against this box, hence
  // relative, and takes no room in the column.
  return gui::div()
      .id("response-view")
      .flex_col()
      .basis(panel_size)
      .shrink()
      .min_h(0)
      .overflow_hidden()
      .relative()
      .bg(c.background)
      .child(shell::bounds_probe(in.quiet, panels::record_response_view_bounds)
                 .absolute()
                 .top(0)
                 .left(0)
                 .size_full())
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .min_h(41)
                 .px(20)
                 .border(gui::layout::Edges{0, 0, 1, 0})
                 .border_color(c.border_variant)
                 .bg(c.background)
                 .child(tab_strip(panels, in, window, c, update))
                 .child(status_area(panels, in, c, window.now())))
      .child(std::move(content));
}

} // namespace selvor::ui
