/*
 * Draws the row of tabs that picks the tier shown in the environment panel. A fixed table gives
 * the tabs' labels and order; the inputs say which is selected and which tiers have variables in
 * force. A press passes the tab to choose_env_panel_tab through the update function and then
 * refreshes the window.
 */
#include "features/environments/env_panel.h"

#include "components/segmented_control.h"
#include "features/environments/env_editing.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui {

namespace {

struct TierTab {
  const char *label;
  EnvPanelTab tab;
};

// The order must match EnvTierTabsInputs::in_use, which is read with the same index: 0 Folder, 1
// Collection, 2 Global.
constexpr TierTab tier_tabs[] = {
    {"Folder", EnvPanelTab::folder},
    {"Collection", EnvPanelTab::collection},
    {"Global", EnvPanelTab::global},
};

} // namespace

gui::AnyElement env_tier_tabs_view(const EnvTierTabsInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update) {
  auto row = components::segmented_frame(c).w_full().accessible(
      {.role = gui::AccessRole::page_tab_list, .name = "Environment scope"});
  const gui::Hsla hover = c.element_hover;
  for (std::size_t i = 0; i < std::size(tier_tabs); ++i) {
    const TierTab &t = tier_tabs[i];
    const bool selected = in.selected == t.tab;
    // Growing from a basis of 0 gives the tabs equal widths whatever the length of their labels.
    auto tab = gui::div()
                   .id(gui::ElementId("env-tab", i))
                   .accessible({.role = gui::AccessRole::page_tab, .selected = selected})
                   .grow()
                   .shrink()
                   .basis(0)
                   .h(24)
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .gap(4)
                   .rounded(4)
                   .text_size(11.5f)
                   .text_color(selected ? c.text_accent : c.text_muted)
                   .cursor_pointer()
                   .child(gui::text(t.label))
                   // The press goes on to the elements below.
                   .on_mouse_down(gui::MouseButton::left, [update,
                                                           tab = t.tab](const gui::MouseDownEvent &,
                                                                        gui::Window &w) {
                     update([&](SelvorApp &a, auto &) { sidebar::choose_env_panel_tab(a, tab); });
                     w.refresh();
                   });
    // The dot does not depend on the selection, only its colour does, so a tier in use can be seen
    // from another tab.
    if (in.in_use[i])
      tab.child(gui::div()
                    .id(gui::ElementId("env-tab-dot", i))
                    .size(5)
                    .flex_none()
                    .rounded(9999)
                    .bg(selected ? c.text_accent : c.text_placeholder));
    // The selected tab has a fixed tint, a tenth of the way from the background to the accent
    // colour, and gets no hover colour.
    if (selected)
      tab.bg(c.background.towards(c.text_accent, 0.1f));
    else
      tab.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
    row.child(std::move(tab));
  }
  return row;
}

} // namespace selvor::ui
