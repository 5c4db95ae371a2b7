/*
 * Draws the overlays of long-running work: importing, opening a collection folder, and syncing
 * before the window closes, along with the prompt that comes before that sync. The first two read
 * a flow record from the overlay state and share one layout. The sync pair asks the sync service
 * for its current view on each render instead. Button presses run later through the frame's
 * updater, which hands them the shell state, and they check that the root object is there before
 * they use it.
 */
#include "shell/flow_progress_view.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "components/button.h"
#include "features/import/import.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/sync.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"
#include "shell/progress_overlay.h"

#include <array>
#include <string_view>

namespace selvor::ui {
namespace {

// Indexed by the flow's stage number, so the order of the texts is the order of the stages.
constexpr std::array<std::string_view, 3> open_stages = {
    "Scanning for collections", "Reading collection folder", "Adding collection"};

// A stage past the end keeps the last label: with three labels, stages 2 and 7 both give the
// third. `labels` must not be empty, as N - 1 would wrap around for N = 0.
template <std::size_t N>
std::string stage_label(const std::array<std::string_view, N> &labels, std::uint8_t stage) {
  return std::string(labels[std::min<std::size_t>(stage, N - 1)]);
}

// A full-width row that acts as the Cancel button. `cancel` and `update` are copied into the
// listener, so callers may pass temporaries such as a lambda written in the call.
gui::AnyElement cancel_button(const std::string &id, const ShellColors &c,
                              const std::function<void(shell::ShellState &)> &cancel,
                              const ShellUpdate &update) {
  // A copy for the hover function, which can run after the reference `c` has gone.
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
                           // The cancel runs on the shell state before the refresh, so the next
                           // frame already shows its effect.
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

// Puts caption, loader and Cancel into one card near the top of the backdrop. The title and source
// come from `flow`; the caller supplies the loader row and the cancel action. `prefix` keeps the
// ids of the flows apart: "import" gives import-overlay, import-window and import-cancel.
gui::AnyElement flow_overlay(RootFrame &f, const shell::ProgressFlow &flow,
                             const std::string &prefix, gui::AnyElement loader,
                             const std::function<void(shell::ShellState &)> &cancel) {
  const ShellColors &c = f.colors;
  return progress_backdrop(prefix + "-overlay", c)
      .child(gui::div().w_full().flex_col().items_center().pt(80).child(
          progress_card(prefix + "-window", c)
              .child(progress_caption_row(flow.title, flow.source_path, c))
              .child(std::move(loader))
              .child(cancel_button(prefix + "-cancel", c, cancel, f.update))));
}

} // namespace

// Call this only while an import flow is set, since the record is dereferenced without a test.
gui::AnyElement render_import_progress(RootFrame &f, gui::Window &) {
  const auto &flow = *f.shell.overlays.import_flow;
  // Without a root object there are no settings to read, and the spinner is drawn with animations
  // off.
  const bool animations = f.shell.app && f.shell.app->settings.animations;
  // The flow's token keys the spinner, so each import starts it afresh.
  auto loader =
      progress_loader_row(progress_spinner("import-loader", flow.run, animations, f.colors),
                          std::string(import_stage_label(flow.stage)), f.colors);
  // The cancel action captures nothing. It finds the service through the state it is given at the
  // time of the press, so it does not depend on this frame or on the flow record still being
  // there.
  return flow_overlay(f, flow, "import", std::move(loader), [](shell::ShellState &s) {
    if (s.app && s.app->services.onboarding)
      s.app->services.onboarding->cancel_import(*s.app);
  });
}

// As with the import, the flow must be set before this is called. The stage text comes from the
// list above and is held at its last entry.
gui::AnyElement render_open_collection_progress(RootFrame &f, gui::Window &) {
  const auto &flow = *f.shell.overlays.open_collection_flow;
  const bool animations = f.shell.app && f.shell.app->settings.animations;
  return flow_overlay(
      f, flow, "open-collection",
      progress_loader_row(progress_spinner("import-loader", flow.run, animations, f.colors),
                          stage_label(open_stages, flow.stage), f.colors),
      [](shell::ShellState &s) {
        // If the sidebar service is missing, the press changes nothing and the overlay is simply
        // redrawn.
        if (s.app && s.app->services.sidebar)
          s.app->services.sidebar->cancel_open_collection(*s.app);
      });
}

// The view has three cases that decide both the box and the buttons. While the changes are being
// worked out, the box says so and only Exit is offered. After a failure it says that instead, and
// Confirm appears too. Once there are changes they are listed with both buttons, even if a failure
// is also set.
gui::AnyElement render_close_sync_prompt(RootFrame &f, gui::Window &) {
  // The sync owns what the prompt shows; without it there is nothing to ask.
  const SelvorApp *app = f.shell.app;
  if (!app || !app->services.git_sync)
    return {};
  const CloseSyncView v = app->services.git_sync->close_sync_view(*app);
  const ShellColors &c = f.colors;
  auto box = gui::div()
                 .id("close-sync-changes")
                 .flex_col()
                 .gap(4)
                 .p(10)
                 .rounded(8)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.background)
                 .text_size(12.5f);
  auto note = [&](std::string text) {
    return gui::div().text_color(c.text_placeholder).child(gui::text(std::move(text)));
  };
  if (!v.changes) {
    box.child(note(v.failure ? "Couldn't work out what changed." : "Checking what changed\u2026")
                  .id("close-sync-state"));
  } else {
    // Splits the changes into the rows to draw and an optional closing text for those left out,
    // which keeps the card from growing with a long list.
    const auto rows = shell::close_sync_rows(*v.changes);
    // The index, not the name, goes into each row's id, so two changes with the same name stay
    // distinct elements.
    for (std::size_t i = 0; i < rows.shown.size(); ++i) {
      const SyncChangeSummary &change = rows.shown[i];
      auto counts = gui::div().flex_row().gap(8).font_family("JetBrains Mono");
      // `colors` and `values` run in parallel: added, modified, deleted. The loop below relies on
      // both keeping that order.
      const gui::Hsla colors[] = {c.success, c.warning, c.error};
      const std::uint64_t values[] = {change.added, change.modified, change.deleted};
      const auto texts = shell::change_count_texts(change);
      // `texts` is read as holding one entry for each non-zero count, so `t` moves on only when a
      // count is drawn. With 2 added, 0 modified and 1 deleted, k = 0 takes texts[0] in the
      // success colour, k = 1 is skipped, and k = 2 takes texts[1] in the error colour. Indexing
      // by k would pair texts with the wrong colours or read past the end.
      for (std::size_t k = 0, t = 0; k < 3; ++k)
        if (values[k])
          counts.child(gui::div().text_color(colors[k]).child(gui::text(texts[t++])));
      box.child(gui::div()
                    .id("close-sync-change-" + std::to_string(i))
                    .flex_row()
                    .justify_between()
                    .child(gui::div().text_color(c.text).child(gui::text(change.name)))
                    .child(std::move(counts)));
    }
    if (rows.more)
      box.child(note(*rows.more).id("close-sync-more"));
  }
  // Sets only what both buttons share; each adds its own border, hover fill and listener below.
  auto button = [&](const char *id, const char *label) {
    auto look = dialog_look();
    look.text = c.text;
    return components::button(id, label, look);
  };
  // Worked out here as plain values so the hover functions can copy them instead of holding on to
  // `c`.
  const gui::Hsla hover = c.element_hover, confirm_hover = c.text_accent.towards(c.text, 0.14f);
  auto buttons = gui::div().flex_row().justify_end().gap(8).child(
      button("close-sync-exit", "Exit")
          .border_color(c.border)
          .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_mouse_down(gui::MouseButton::left,
                         [update = f.update](const gui::MouseDownEvent &, gui::Window &w) {
                           w.stop_propagation();
                           // The root object is told to leave without a sync before the
                           // application is asked to quit. The other way round, the quit could
                           // begin while the sync is still expected.
                           update([](shell::ShellState &s) {
                             if (s.app)
                               shell::exit_without_sync(*s.app);
                           });
                           // Outside the check for a root object, so Exit quits even when there is
                           // none.
                           w.app().quit();
                         }));
  // Confirm is held back while the changes are still being worked out. A failure to list them does
  // not block it, so the user can still choose to sync.
  if (v.changes || v.failure)
    buttons.child(
        button("close-sync-confirm", "Confirm")
            .border_color(c.text_accent.with_alpha(0.32f))
            .bg(c.background.towards(c.text_accent, 0.10f))
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(confirm_hover); })
            .on_mouse_down(gui::MouseButton::left,
                           [update = f.update](const gui::MouseDownEvent &, gui::Window &w) {
                             w.stop_propagation();
                             // Stays true when there is no root object to ask, so that case only
                             // redraws and does not quit.
                             bool started = true;
                             update([&](shell::ShellState &s) {
                               if (s.app)
                                 started = shell::confirm_close_sync(*s.app);
                             });
                             // False means that no sync was started, so there is nothing to wait
                             // for and the application quits at once. When one did start, the
                             // application stays open and the refresh shows the new state.
                             if (!started)
                               w.app().quit();
                             w.refresh();
                           }));
  auto card = render_modal_card(c)
                  .id("close-sync-card")
                  .w(360)
                  .p(18)
                  .flex_col()
                  .gap(14)
                  .child(gui::div()
                             .text_size(16)
                             .font_weight(gui::FontWeight::semibold)
                             .text_color(c.text)
                             .child(gui::text("Do you want to sync the changes?")))
                  .child(gui::div()
                             .id("close-sync-message")
                             .text_size(13)
                             .line_height(gui::LineHeight::px(19))
                             .text_color(c.text_placeholder)
                             .child(gui::text(shell::close_sync_message(v.repository_label))))
                  .child(std::move(box))
                  .child(std::move(buttons));
  // The null last argument gives the scrim no action, so pressing beside the card does not answer
  // the question.
  return render_modal_layer("close-sync-prompt", std::move(card), nullptr);
}

gui::AnyElement render_close_sync_progress(RootFrame &f, gui::Window &) {
  // The sync owns what the prompt shows; without it there is nothing to ask.
  const SelvorApp *app = f.shell.app;
  if (!app || !app->services.git_sync)
    return {};
  // Read again on each render, so the loader text follows the workspace being pushed.
  const CloseSyncView v = app->services.git_sync->close_sync_view(*app);
  const ShellColors &c = f.colors;
  // There is no flow record for this sync, so the layout of the other overlays is put together
  // here from the view. The spinner's key is a constant 0, which keeps it the same spinner from
  // frame to frame. If no workspace is named yet, the text reads "Pushing your workspace".
  return progress_backdrop("close-sync-overlay", c)
      .child(gui::div().w_full().flex_col().items_center().pt(80).child(
          progress_card("close-sync-window", c)
              .child(progress_caption_row("Syncing before closing", v.repository_label, c))
              .child(progress_loader_row(
                  progress_spinner("import-loader", 0, app->settings.animations, c),
                  "Pushing " + v.pushing_workspace.value_or("your workspace"), c))
              .child(cancel_button(
                  "close-sync-cancel", c,
                  [](shell::ShellState &s) {
                    // Cancelling needs the root object; without it the press only redraws.
                    if (s.app)
                      shell::cancel_close_sync(*s.app);
                  },
                  f.update))));
}

} // namespace selvor::ui
