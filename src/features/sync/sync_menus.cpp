// The push split button with its menu, and the Scope tab's view options menu.
#include "components/menu_card.h"
#include "components/spinner_icon.h"
#include "components/text_lines.h"
#include "features/sync/sync_panel_frame.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"

#include <functional>
#include <numbers>

namespace selvor::ui::sync_panel {
namespace {

using Action = std::function<void(SelvorApp &)>;

// One menu row as data. `danger` comes last with a default, so ordinary entries leave it out and
// only Disconnect sets it.
struct Entry {
  const char *id;
  const char *label;
  const char *icon;
  Action action;
  bool danger = false;
};

gui::AnyElement separator(const ShellColors &c) {
  return gui::div().w_full().h(1).mt(2).mb(2).flex_none().bg(c.border_variant);
}

// Takes the entry by value so that its action can be moved into the handler, which outlives this
// call. The id serves twice, for the row element and for the menu keys' item, so it must be unique
// across both menus.
gui::AnyElement menu_entry(const PanelFrame &f, Entry e) {
  const ShellColors &c = f.c;
  const gui::Hsla icon = e.danger ? c.error : c.text_placeholder;
  const gui::Hsla label = e.danger ? c.error : c.text;
  // The menu closes first: the operation may open a card or a prompt of its own.
  return menu_nav_item(f, menu_entry_row(e.id), e.id,
                       [action = std::move(e.action)](SelvorApp &a) {
                         // `a` is the app passed in at the time of the click, so the handler holds
                         // no reference from the render that built it.
                         sync::close_menus(a);
                         // Nothing here tests the sync step; an entry can be chosen while a sync
                         // runs, and the action has to deal with that.
                         action(a);
                       })
      .child(gui::div().size(12).flex_none().flex_row().items_center().justify_center().child(
          components::svg_icon(e.icon, icon, 12)))
      .child(cut_text(e.label, 11.5f, label).grow().shrink().basis(0));
}

// Pull and Pull Settings stand in both menus; sharing the actions keeps the two from drifting
// apart.
const Action push = sync::push_now;
const Action pull = sync::pull_now;
const Action pull_settings = sync::pull_settings_now;

} // namespace

// Builds only the card and does not look at whether it is open: the caller decides when to add it.
// It hangs below its button, 26 from the top and flush right.
gui::AnyElement view_options_menu(const PanelFrame &f) {
  const ShellColors &c = f.c;
  // Copied out as a string because the click comes after this frame's view is gone. Without a
  // remote it is empty.
  const std::string url = f.v.remote ? f.v.remote->url : std::string();
  return components::menu_card(c)
      .id("sync-view-options-menu")
      .top(26)
      .right(0)
      .child(menu_entry(f, {"sync-menu-pull", "Pull", "icons/arrow-down.svg", pull}))
      .child(menu_entry(
          f, {"sync-menu-pull-settings", "Pull Settings", "icons/arrow-down.svg", pull_settings}))
      .child(separator(c))
      // From the keys too the menu closes, as every entry the menu keys confirm does.
      .child(menu_entry(f, {"sync-menu-open-url", "Copy Repo URL", "icons/copy.svg",
                            [url](SelvorApp &a) { sync::copy_repo_url(a, url); }}))
      .child(menu_entry(f, {"sync-menu-refresh", "Refresh Branches", "icons/refresh-sync.svg",
                            sync::refresh_branches}))
      .child(separator(c))
      .child(menu_entry(
          f, {"sync-menu-disconnect", "Disconnect Repo", "icons/x.svg", sync::disconnect, true}));
}

// Two buttons in one frame: the left part pushes at once, the right part opens the menu. The look
// follows the sync step in three ways: idle is bright with a hover, connecting or transfer shows a
// spinner and "Syncing…", and another step shows a dimmed "Push".
gui::AnyElement push_split_button(const PanelFrame &f) {
  const ShellColors &c = f.c;
  const bool idle = f.v.step == sync_step::idle;
  // Not the opposite of `idle`: a step that is neither keeps the arrow and the "Push" label but in
  // the dimmed ink.
  const bool busy = f.v.step == sync_step::connecting || f.v.step == sync_step::transfer;
  const bool open = f.push_menu_open;
  // Only the colour changes here. The press handler stays attached in each state, so push_now is
  // called even when the button looks dimmed.
  const gui::Hsla ink = idle ? c.text : c.text_placeholder;
  const gui::Hsla hover = c.element_hover;
  auto main =
      gui::div()
          .id("sync-push")
          .h_full()
          .px(6)
          .gap(4)
          .flex_row()
          .items_center()
          .rounded(gui::Corners<float>{4, 0, 0, 4})
          .cursor_pointer()
          .tooltip(tip("Push this workspace to its own branch", c))
          .on_mouse_down(gui::MouseButton::left,
                         press(f, [](SelvorApp &a, auto &, gui::Window &) { sync::push_now(a); }));
  // The hover is left out unless idle, so a button that is waiting doesn't light up as if ready.
  if (idle)
    main.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  if (busy)
    main.child(components::spinner_icon("sync-push-spinner", f.animations, c));
  else
    main.child(components::svg_icon("icons/arrow-up.svg", ink, 12));
  main.child(gui::div()
                 .id("sync-push-label")
                 .text_size(11.5f)
                 .font_weight(gui::FontWeight::medium)
                 .text_color(ink)
                 .child(gui::text(busy ? "Syncing…" : "Push")));
  auto chevron = gui::svg("icons/chevron-down.svg").size(12).color(c.text_placeholder);
  // Half a turn makes the down chevron point up while the menu is open, without a second icon.
  if (open)
    chevron.transform(gui::Transform::rotate(std::numbers::pi_v<float>));
  // Unlike the push half it does not depend on the step: the menu can be opened and closed during
  // a sync. Its rounded corners mirror those of the left half, so the two meet in a straight edge
  // at the divider.
  auto menu_button = gui::div()
                         .id("sync-push-menu")
                         .w(20)
                         .h_full()
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .rounded(gui::Corners<float>{0, 4, 4, 0})
                         .cursor_pointer()
                         .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                         .on_mouse_down(gui::MouseButton::left,
                                        press(f, [](SelvorApp &a, auto &,
                                                    gui::Window &) { sync::toggle_push_menu(a); }))
                         .child(std::move(chevron));
  // Keeps the hover colour while the menu is open, even after the pointer has moved into the card.
  if (open)
    menu_button.bg(c.element_hover);
  auto frame = gui::div()
                   .id("sync-push-split")
                   .relative()
                   .flex_none()
                   .flex_row()
                   .items_center()
                   .h(22)
                   .rounded(5)
                   .border(1)
                   .border_color(c.border.with_alpha(0.8f))
                   .bg(c.element_background)
                   .child(std::move(main))
                   .child(gui::div().w(1).h_full().flex_none().bg(c.border.with_alpha(0.8f)))
                   .child(std::move(menu_button));
  // The card opens upward: its bottom edge is set 26 above that of the frame, which is 22 high, so
  // the card clears the button. It is a child of the frame, whose `relative` makes it the origin
  // for these offsets.
  if (open)
    frame.child(gui::deferred(
        components::menu_card(c)
            .id("sync-push-menu-card")
            .right(0)
            .bottom(26)
            .child(menu_entry(f, {"sync-push-menu-push", "Push", "icons/arrow-up.svg", push}))
            .child(menu_entry(f, {"sync-push-menu-pull", "Pull", "icons/arrow-down.svg", pull}))
            .child(separator(c))
            .child(menu_entry(f, {"sync-push-menu-pull-settings", "Pull Settings",
                                  "icons/arrow-down.svg", pull_settings})),
        1));
  return frame;
}

} // namespace selvor::ui::sync_panel
