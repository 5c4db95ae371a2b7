#include "features/import/report_rows.h"

#include "components/chip.h"
#include "components/click.h"
#include "features/import/import_dialogs.h"
#include "features/runner/runner.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <fmt/format.h>

namespace selvor::ui {

namespace {

bool shows(ImportReportKind mode, const ImportReportEntry &e) {
  switch (mode) {
  case ImportReportKind::all:
    return true;
  case ImportReportKind::skipped:
    return e.skipped;
  case ImportReportKind::warnings:
    return !e.skipped;
  case ImportReportKind::scripts:
    break;
  }
  return false;
}

} // namespace

std::vector<ImportReportTab> import_report_tabs(const std::vector<ImportReportEntry> &entries,
                                                std::size_t scripts) {
  std::size_t skipped = 0;
  for (const auto &e : entries)
    skipped += e.skipped;
  return {{fmt::format("All {}", entries.size() + scripts), ImportReportKind::all},
          {fmt::format("Skipped {}", skipped), ImportReportKind::skipped},
          {fmt::format("Warnings {}", entries.size() - skipped), ImportReportKind::warnings},
          {fmt::format("Scripts {}", scripts), ImportReportKind::scripts}};
}

gui::AnyElement render_import_report_tab(const shell::ViewUpdate &update, std::size_t position,
                                         const ImportReportTab &tab, ImportReportKind selected,
                                         const ShellColors &c) {
  const bool chosen = tab.kind == selected;
  return components::chip(gui::ElementId("import-report-tab", position), tab.label,
                          components::choice_chip_look(chosen, c))
      .on_mouse_down(gui::MouseButton::left,
                     [update, kind = tab.kind](const gui::MouseDownEvent &, gui::Window &w) {
                       update([&](SelvorApp &a, auto &) {
                         shell::choose_import_report_filter(a, static_cast<std::uint8_t>(kind));
                         w.stop_propagation();
                       });
                     });
}

std::vector<gui::AnyElement> import_report_rows(const std::vector<ImportReportEntry> &entries,
                                                ImportReportKind mode, const ShellColors &c) {
  std::vector<gui::AnyElement> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ImportReportEntry &e = entries[i];
    if (!shows(mode, e))
      continue;
    out.push_back(gui::div()
                      .id(gui::ElementId("import-report-row", i))
                      .flex_row()
                      .items_start()
                      .gap(8)
                      .child(gui::div()
                                 .w(12)
                                 .flex_none()
                                 .text_size(11)
                                 .line_height(gui::LineHeight::px(17))
                                 .text_color(e.skipped ? c.error : c.warning)
                                 .child(gui::text(e.skipped ? "\u25cf" : "\u25cb")))
                      .child(gui::div()
                                 .flex_col()
                                 .grow()
                                 .min_w(0)
                                 .gap(2)
                                 .child(gui::div()
                                            .font_family("JetBrains Mono")
                                            .text_size(11.5f)
                                            .line_height(gui::LineHeight::px(17))
                                            .text_color(c.text_placeholder)
                                            .child(gui::text(e.first)))
                                 .child(gui::div()
                                            .text_size(13)
                                            .line_height(gui::LineHeight::px(19))
                                            .text_color(c.text)
                                            .child(gui::text(e.second)))));
  }
  return out;
}

gui::AnyElement render_runner_filter_tab(const shell::ViewUpdate &update,
                                         const RunnerFilterItem &item, std::uint8_t current,
                                         const ShellColors &c) {
  const bool chosen = item.kind == current;
  const gui::Hsla hover_text = c.text;
  auto tab =
      gui::div()
          .id(gui::ElementId("runner-filter-" + item.label))
          .accessible({.role = gui::AccessRole::page_tab,
                       .name = item.label,
                       .description = std::to_string(item.count),
                       .selected = chosen})
          .h_full()
          .px(8)
          .gap(6)
          .flex_row()
          .items_center()
          .cursor_pointer()
          .border(gui::layout::Edges{0, 0, 2, 0})
          .border_color(chosen ? c.text_accent : gui::transparent_black())
          .text_color(chosen ? c.text : c.text_muted)
          .on_click(components::as_click(
              [update, kind = item.kind](const gui::MouseDownEvent &, gui::Window &) {
                update([&](SelvorApp &a, auto &) { runner::show_filtered_results(a, kind); });
              }))
          .child(gui::div()
                     .text_size(12.5f)
                     .font_weight(chosen ? gui::FontWeight::semibold : gui::FontWeight::normal)
                     .child(gui::text(item.label)))
          .child(gui::div()
                     .font_family("JetBrains Mono")
                     .text_size(11.5f)
                     .text_color(c.text_placeholder)
                     .child(gui::text(std::to_string(item.count))));
  if (!chosen)
    tab.hover([=](gui::Style &s) { s.text.color = hover_text; });
  return tab;
}

} // namespace selvor::ui
