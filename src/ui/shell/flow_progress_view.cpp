/*
 * Shows a blocking progress window for two long tasks, importing a file and opening a collection.
 * Each render function picks its flow from the shell overlays, turns the stage number into a label
 * and supplies its own cancel action; flow_overlay builds the common layout from the
 * progress_overlay pieces. A press on Cancel runs that action through the frame's update function,
 * then refreshes the window.
 */
#include "ui/shell/flow_progress_view.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "app/services/sidebar_services.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "ui/shell/progress_overlay.h"

#include <array>
#include <string_view>

namespace selvor::ui {
namespace {

// The stage number of the import flow is the index into this list, so the order must match the
// numbering of the stages.
constexpr std::array<std::string_view, 6> import_stages = {"Reading file",
                                                           "Parsing collection",
                                                           "Parsing OpenAPI specification",
                                                           "Reading project files",
                                                           "Reading Bruno collection files",
                                                           "Synthesizing requests"};
constexpr std::array<std::string_view, 3> open_stages = {
    "Scanning for collections", "Reading collection folder", "Adding collection"};

// A stage past the end shows the last label instead of reading outside the array: with three
// labels, stage 7 becomes index 2, "Adding collection".
template <std::size_t N>
std::string stage_label(const std::array<std::string_view, N> &labels, std::uint8_t stage) {
  return std::string(labels[std::min<std::size_t>(stage, N - 1)]);
}

// Draws the full-width cancel row. Its transparent border takes up one pixel on each side without
// showing. The "Esc" caption is plain text; the row itself reacts to the left mouse button.
gui::AnyElement cancel_button(const std::string &id, const ShellColors &c,
                              std::function<void(shell::ShellState &)> cancel, ShellUpdate update) {
  gui::Hsla hover = c.element_hover;
  return gui::div().w_full().py(4).child(
      gui::div()
          .id(id)
          .w_full()
          .flex_row()
          .items_center()
          .justify_between()
          .gap(4)
          .py(4)
          .px(6)
          .border(1)
          .border_color(gui::hsla(0, 0, 0, 0))
          .rounded(2)
          .cursor_pointer()
          .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_mouse_down(gui::MouseButton::left,
                         [update, cancel](const gui::MouseDownEvent &, gui::Window &w) {
                           w.stop_propagation();
                           // Passes the stored action without moving it, so a second press before
                           // the overlay goes away still has something to run. The refresh comes
                           // after it, so the redraw follows the state change.
                           update(cancel);
                           w.refresh();
                         })
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(4)
                     .child(gui::svg("icons/generic_close.svg")
                                .size(16)
                                .flex_none()
                                .color(c.text_placeholder))
                     .child(gui::div()
                                .text_size(0.825f * 16)
                                .line_height(gui::LineHeight::px(0.825f * 16))
                                .text_color(c.text)
                                .child(gui::text("Cancel"))))
          .child(gui::div()
                     .flex_none()
                     .py(2)
                     .text_size(12)
                     .line_height(gui::LineHeight::px(12))
                     .text_color(c.text_placeholder)
                     .child(gui::text("Esc"))));
}

// The prefix keeps the element ids of the two flows apart: "import" gives import-overlay,
// import-window and import-cancel. The flow is only read while the elements are built; the cancel
// action is moved on to the button.
gui::AnyElement flow_overlay(RootFrame &f, const shell::ProgressFlow &flow,
                             const std::string &prefix, const std::string &label,
                             std::function<void(shell::ShellState &)> cancel) {
  const ShellColors &c = f.colors;
  // The 24 px indent puts the path under the title, past the 16 px icon and the 8 px gap of
  // progress_caption_row.
  auto caption = gui::div()
                     .flex_col()
                     .gap(2)
                     .child(progress_caption_row(flow.title, c))
                     .child(gui::div()
                                .pl(24)
                                .text_size(11)
                                .text_color(c.text_placeholder)
                                .child(gui::text(flow.source_path)));
  return progress_backdrop(prefix + "-overlay", c)
      .child(gui::div().w_full().flex_col().items_center().pt(80).child(
          progress_card(prefix + "-window", c)
              .child(std::move(caption))
              .child(progress_loader_row(label, c))
              .child(cancel_button(prefix + "-cancel", c, std::move(cancel), f.update))));
}

} // namespace

// Call this only while an import flow is set, because the overlay is dereferenced without a test.
// The label follows the stage at the time of the render.
gui::AnyElement render_import_progress(RootFrame &f, gui::Window &) {
  const auto &flow = *f.shell.overlays.import_flow;
  return flow_overlay(f, flow, "import", stage_label(import_stages, flow.stage),
                      [](shell::ShellState &s) {
                        // Without an app or an onboarding service the cancel does nothing, though
                        // the press is still consumed and the window still refreshed.
                        if (s.app && s.app->services.onboarding)
                          s.app->services.onboarding->cancel_import(*s.app);
                      });
}

// Has the same precondition for open_collection_flow. Its stages are numbered separately, so it
// needs its own label list.
gui::AnyElement render_open_collection_progress(RootFrame &f, gui::Window &) {
  const auto &flow = *f.shell.overlays.open_collection_flow;
  return flow_overlay(f, flow, "open-collection", stage_label(open_stages, flow.stage),
                      [](shell::ShellState &s) {
                        // The sidebar service does the cancelling here, and it is looked up at
                        // press time, not when the button is drawn.
                        if (s.app && s.app->services.sidebar)
                          s.app->services.sidebar->cancel_open_collection(*s.app);
                      });
}

} // namespace selvor::ui
