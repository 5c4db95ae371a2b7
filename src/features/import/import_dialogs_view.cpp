/*
 * Lays out two import dialogs as element trees: the report of a finished import and the prompt for
 * Yaak workspace keys. The report's counts, title, tab labels and clipboard text come from the
 * plain functions of the shell namespace; the code here arranges them and wires the presses. No
 * state is kept here between frames: the chosen tab and the focused field arrive with the
 * arguments. A press changes shell or app state through an update callback, and the next frame is
 * built from the changed state.
 */
#include "features/import/import_dialogs_view.h"

#include <utility>

#include "components/button.h"
#include "features/git/git_views.h"
#include "features/import/import_dialogs.h"
#include "features/import/report_rows.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"

namespace selvor::ui {
namespace {

// Returns a Div and not a finished element, so that a caller can still give the line its own id,
// as the scripts and source lines do.
gui::Div placeholder_text(std::string text, const ShellColors &c) {
  return gui::div()
      .text_size(12.5f)
      .text_color(c.text_placeholder)
      .child(gui::text(std::move(text)));
}

// One row of the report's list: a marker, then two lines.
gui::Div report_row(const std::string &marker, gui::Hsla marker_color, const std::string &label,
                    const std::string &text, gui::Hsla text_color, const ShellColors &c) {
  // The marker keeps its 12 px while the text column takes the rest; min_w(0) lets that column
  // become narrower than a long label instead of widening the row. Marker and label have different
  // font sizes, 11 and 11.5, but the same line height of 17, which keeps the dot level with the
  // label.
  return gui::div()
      .flex_row()
      .gap(8)
      .items_start()
      .child(gui::div()
                 .w(12)
                 .flex_none()
                 .text_size(11)
                 .line_height(gui::LineHeight::px(17))
                 .text_color(marker_color)
                 .child(gui::text(marker)))
      .child(gui::div()
                 .grow()
                 .min_w(0)
                 .flex_col()
                 .gap(2)
                 .child(gui::div()
                            .font_family("JetBrains Mono")
                            .text_size(11.5f)
                            .line_height(gui::LineHeight::px(17))
                            .text_color(c.text_placeholder)
                            .child(gui::text(label)))
                 .child(gui::div()
                            .text_size(13)
                            .line_height(gui::LineHeight::px(19))
                            .text_color(text_color)
                            .child(gui::text(text))));
}

// "Done" only closes the report: the accent's confirming look, not the look of a deletion.
components::ButtonLook done_look(const ShellColors &c) {
  // Starting from the neutral look keeps whatever is not set below equal to the "Copy report"
  // button beside it.
  auto look = neutral_dialog_look(c);
  look.fill = c.text_accent.with_alpha(0.10f);
  look.border_color = c.text_accent.with_alpha(0.28f);
  look.text = c.text_accent;
  look.hover_fill = c.text_accent.with_alpha(0.18f);
  // Has to follow the new border color: copied earlier, it would bring back the neutral border on
  // hover.
  look.hover_border = look.border_color;
  return look;
}

} // namespace

// Children are added in the order they appear on the card: title, scripts line, source, tabs,
// list, buttons. Tab presses go through `tab_update`, which reaches the app, and button presses
// through `update`, which reaches the shell state.
gui::AnyElement render_import_report_card(const ImportReport &report, std::uint8_t chosen_filter,
                                          const ShellColors &c, const ShellUpdate &update,
                                          const shell::ViewUpdate &tab_update) {
  const auto counts = shell::import_report_counts_shown(report);
  // A number above 3 counts as 3, the Scripts tab. Without the limit a 7 would enter the issues
  // branch below with a kind that none of the tabs stands for.
  const std::uint8_t filter = std::min<std::uint8_t>(chosen_filter, 3);

  auto panel = render_modal_card(c)
                   .id("import-report-card")
                   .w(560)
                   .p(18)
                   .flex_col()
                   .gap(12)
                   .child(gui::div()
                              .id("import-report-title")
                              .text_size(16)
                              .font_weight(gui::FontWeight::semibold)
                              .text_color(c.text)
                              .child(gui::text(shell::import_report_title(counts))));
  // Without scripts the child is left out altogether; an empty one would still cost the column a
  // gap of 12.
  if (auto line = shell::import_scripts_line(counts))
    panel.child(placeholder_text(*line, c).id("import-report-scripts"));
  panel.child(placeholder_text(report.source_label, c).id("import-report-source"));

  auto tabs = gui::div()
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .p(2)
                  .gap(2)
                  .rounded(6)
                  .border(1)
                  .border_color(c.border.with_alpha(c.border.a * 0.6f))
                  .bg(c.element_background);
  // A label's place is both its filter number and its ImportReportKind: place 3 is Scripts, the
  // number the branches below test for. A change to the order of the labels must be made in the
  // kinds and in those tests too.
  const auto labels = shell::import_report_tab_labels(counts);
  const auto selected = static_cast<ImportReportKind>(filter);
  for (std::size_t i = 0; i < labels.size(); ++i)
    tabs.child(render_import_report_tab(
        tab_update, i, {labels[i], static_cast<ImportReportKind>(i)}, selected, c));
  // The row around the strip lets it be as wide as its tabs, where a direct child of the column
  // could be stretched across the card.
  panel.child(gui::div().flex_row().child(std::move(tabs)));

  // Grows with its rows up to 384 px and scrolls from there, so a long report does not push the
  // buttons out of the card.
  auto list =
      gui::div().id("import-report-list").flex_col().gap(8).min_w(0).max_h(384).overflow_y_scroll();
  // Counts the rows of both groups, issues and scripts, to decide whether the empty text is
  // needed.
  std::size_t shown = 0;
  // Tabs 0 to 2 draw on the issues. All entries are handed over together with the selected kind,
  // so there can be fewer rows than entries, and it is the rows that count as shown.
  if (filter != 3) {
    std::vector<ImportReportEntry> entries;
    entries.reserve(report.issues.size());
    for (const auto &issue : report.issues)
      entries.push_back({issue.label, issue.message, issue.skipped});
    auto rows = import_report_rows(entries, selected, c);
    // Read before the move below, after which the size of `rows` can no longer be relied on.
    shown = rows.size();
    list.children(std::move(rows));
  }
  // All lists the script rows too, after the issues.
  if (filter == 0 || filter == 3) {
    // Numbers the scripts apart from `shown`, so a script has the same id on both tabs. With 5
    // issue rows and 2 scripts, All ends with `shown` at 7, yet the scripts' ids end in 0 and 1 as
    // they do on the Scripts tab.
    std::size_t n = 0;
    for (const auto &t : report.scripts) {
      // A single line needing attention is enough for the hollow warning dot; the shape changes
      // along with the color.
      const bool clean = t.attention_lines == 0;
      const gui::Hsla color = clean ? c.success : c.warning;
      list.child(report_row(clean ? "\u25CF" : "\u25CB", color, t.label,
                            shell::script_translation_text(t), color, c)
                     .id("import-report-script-" + std::to_string(n++)));
      ++shown;
    }
  }
  // On All this takes a report with neither issue rows nor scripts; one script is enough to keep
  // the text away.
  if (shown == 0)
    list.child(gui::div()
                   .id("import-report-empty")
                   .py(12)
                   .text_size(13)
                   .text_color(c.text_placeholder)
                   .child(gui::text(shell::import_report_empty_text(filter))));
  panel.child(std::move(list));

  // The clipboard text is made now and held by the handler, so a press copies the report this card
  // was built from. It is the whole report whichever tab is chosen, since the filter is not passed
  // on.
  panel.child(
      gui::div()
          .flex_row()
          .justify_end()
          .gap(8)
          .child(components::button("import-report-copy", "Copy report", neutral_dialog_look(c))
                     .on_mouse_down(gui::MouseButton::left,
                                    [update, text = shell::import_summary_text(report)](
                                        const gui::MouseDownEvent &, gui::Window &w) {
                                      w.stop_propagation();
                                      w.app().platform().write_to_clipboard(text);
                                      // The text is on the clipboard by now; a shell state without
                                      // an app merely goes without the status message.
                                      update([](shell::ShellState &s) {
                                        if (s.app)
                                          shell::say_import_report_copied(*s.app);
                                      });
                                      w.refresh();
                                    }))
          .child(components::button("import-report-done", "Done", done_look(c))
                     .on_mouse_down(gui::MouseButton::left, [update](const gui::MouseDownEvent &,
                                                                     gui::Window &w) {
                       w.stop_propagation();
                       // Lowers the open flag and nothing else: the chosen filter and the report
                       // itself are not touched here.
                       update([](shell::ShellState &s) { s.overlays.import_report_open = false; });
                       w.refresh();
                     })));
  // Only "Done" closes the report.
  return render_modal_layer("import-report", std::move(panel), nullptr);
}

gui::AnyElement render_yaak_key_card(RootFrame &f, const YaakImportChoice &choice) {
  const ShellColors &c = f.colors;
  // These are places in `choice.workspaces`, not positions within the prompt.
  const auto rows = shell::yaak_key_prompt_rows(choice);
  auto list = gui::div().id("yaak-key-rows").flex_col().gap(10);
  const FieldId focused = f.shell.focus.focused_field;
  for (std::size_t i : rows) {
    // The field's row is the workspace's place in the scan. If workspaces 0 and 2 are asked about,
    // their keys are kept at 0 and 2 of yaak_workspace_keys; numbering the fields by prompt
    // position would give workspace 2's key to workspace 1.
    const FieldId key = FieldId::at_row(FieldKind::YaakWorkspaceKey, i);
    list.child(
        gui::div()
            .flex_col()
            .gap(4)
            .child(gui::div()
                       .id("yaak-key-name-" + std::to_string(i))
                       .text_size(12)
                       .font_weight(gui::FontWeight::medium)
                       .text_color(c.text)
                       .child(gui::text(choice.workspaces[i].name)))
            .child(gui::div()
                       .id("yaak-key-box-" + std::to_string(i))
                       .h(28)
                       // Inset like the other boxed fields: the key's first letter would
                       // touch the border.
                       .px(8)
                       .flex_row()
                       .items_center()
                       .rounded(5)
                       .border(1)
                       .border_color(focused == key ? c.border_focused : c.border)
                       .bg(c.background)
                       .text_size(12)
                       .on_mouse_down(gui::MouseButton::left,
                                      [](const gui::MouseDownEvent &, gui::Window &w) {
                                        // Ends the press at the box, so that one on its padding
                                        // does not travel on to the elements around it.
                                        w.stop_propagation();
                                      })
                       .child(modal_field(f, key, "Workspace key (optional) \u2014 YK\u2026"))));
  }
  // Turns a plain app function into a press handler. It holds a copy of `update` instead of a
  // reference to the frame, because the press comes after this function has returned.
  auto run = [update = f.update](void (*op)(SelvorApp &)) { return app_press(update, op); };
  auto card =
      render_modal_card(c)
          .id("yaak-key-card")
          .w(480)
          .p(18)
          .flex_col()
          .gap(14)
          .child(gui::div()
                     .id("yaak-key-title")
                     .text_size(16)
                     .font_weight(gui::FontWeight::semibold)
                     .text_color(c.text)
                     .child(gui::text(rows.size() == 1 ? "Encrypted Yaak workspace"
                                                       : "Encrypted Yaak workspaces")))
          .child(gui::div()
                     .text_size(12.5f)
                     .line_height(gui::LineHeight::px(18))
                     .text_color(c.text_placeholder)
                     .child(gui::text(
                         "This workspace uses encryption in Yaak. Paste the workspace key (Yaak: "
                         "Workspace Settings \u2192 Encryption \u2192 Reveal Key) to decrypt "
                         "secure(\u2026) values on import. Leave the key blank to import them "
                         "as-is.")))
          .child(std::move(list))
          .child(gui::div()
                     .flex_row()
                     .justify_end()
                     .gap(8)
                     .child(components::button("yaak-key-cancel", "Cancel", neutral_dialog_look(c))
                                .on_mouse_down(gui::MouseButton::left,
                                               run(shell::cancel_yaak_key_prompt)))
                     .child(components::button("yaak-key-import", "Import", neutral_dialog_look(c))
                                .on_mouse_down(gui::MouseButton::left,
                                               run(shell::confirm_yaak_key_prompt))));
  // A press beside the card changes nothing.
  return render_modal_layer("yaak-key-prompt", std::move(card), nullptr);
}

} // namespace selvor::ui
