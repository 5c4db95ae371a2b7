/*
 * Draws the environment switcher as an overlay: a search row, a scrolling list, the create row and
 * a footer. What it shows comes from EnvSwitcherInputs, which is copied into shared storage
 * because the list builds its rows later. Presses go the other way, through the frame's update
 * function to the app, where the sidebar functions apply a choice or ask about a deletion. A
 * window refresh follows each of them.
 */
#include "features/environments/env_switcher_view.h"

#include "components/click.h"
#include "components/delete_button.h"
#include "components/icon_slot.h"
#include "domain/text/ascii.h"
#include "features/environments/environment_actions.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/switcher_frame.h"

#include <memory>
#include <vector>

namespace selvor::ui {
namespace {

using sidebar::EnvSwitchEntry;

// A press on a row or its delete button: runs `fn` on the live root object.
auto press(const ShellUpdate &update, std::function<void(SelvorApp &)> fn) {
  // The listener owns copies of `update` and `fn`, because it runs long after this call has
  // returned. Propagation is stopped so that a press on the delete button does not also choose the
  // row around it. Without an app nothing runs, but the window is still refreshed.
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app);
    });
    w.refresh();
  };
}

// Asks to delete the row's environment.
gui::Div::Listener<gui::MouseDownEvent> delete_press(const ShellUpdate &update, std::string id,
                                                     std::string name) {
  // The listener owns the id and the name, so it does not depend on the row data it was built
  // from.
  return press(update, [id = std::move(id), name = std::move(name)](SelvorApp &a) {
    sidebar::ask_delete_environment(a, id, name);
  });
}

// Rows are built inside the list's own layout, after the frame's locals are gone: they keep
// copies of the colours and the update function.
gui::AnyElement env_row(const ShellColors &c, const ShellUpdate &update,
                        const EnvSwitcherInputs &in, const EnvSwitcherRow &r, std::size_t index) {
  using K = EnvSwitchEntry::Kind;
  const EnvSwitchEntry &entry = r.entry;
  const auto &active = in.active;
  const std::string &query = in.query;
  // Rows show only while no name is being typed.
  const bool second_line = entry.kind == K::create && !query.empty();
  // Taken out on its own so that the hover closure copies one colour; capturing `c` by value would
  // copy the whole ShellColors.
  const gui::Hsla hover = c.element_hover;
  // The one-line height is also the row height given to the virtual list, and the two must agree.
  // Only the create row can be 44 high, which works because it is drawn outside that list.
  auto row =
      gui::div()
          .id("env-switcher-row-" + std::to_string(index))
          .accessible({.role = gui::AccessRole::list_item, .selected = index == in.highlight})
          .flex_row()
          .items_center()
          .gap(8)
          .px(8)
          .rounded(5)
          .w_full()
          .h(second_line ? 44 : env_switcher_row_height)
          .flex_none()
          .cursor_pointer()
          .on_mouse_down(gui::MouseButton::left, components::stop_press)
          .on_click(components::as_click(press(
              update, [entry](SelvorApp &a) { sidebar::apply_environment_choice(a, entry); })));
  // The highlighted row has its background all the time, the others get the same colour under the
  // pointer.
  if (index == in.highlight)
    row.bg(c.element_hover);
  else
    row.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });

  // The check marks the active environment, or the entry for none when nothing is active. Names
  // are compared without ASCII case, because merged names may show another spelling: an active
  // "dev" ticks a row named "Dev". Other names leave the icon null, and the slot is added all the
  // same.
  const char *icon = nullptr;
  if (entry.kind == K::none && !active)
    icon = "icons/check.svg";
  else if (entry.kind == K::name && active && iequals_ascii(entry.name, *active))
    icon = "icons/check.svg";
  else if (entry.kind == K::create)
    icon = "icons/plus.svg";
  row.child(components::icon_slot(icon, c));

  // On the create row the typed text itself is the label: for "Stage" the row reads "Stage" with
  // "Create New Environment" below it. With no text it is the single line "Create Environment".
  std::string label = entry.kind == K::none   ? "No Environment"
                      : entry.kind == K::name ? entry.name
                      : query.empty()         ? "Create Environment"
                                              : query;
  auto text = gui::div().flex_col().grow().min_w(0).child(gui::div()
                                                              .text_size(12.5f)
                                                              .text_color(c.text)
                                                              .whitespace_nowrap()
                                                              .overflow_hidden()
                                                              .text_ellipsis()
                                                              .child(gui::text(std::move(label))));
  if (second_line)
    text.child(gui::div()
                   .text_size(11)
                   .text_color(c.text_placeholder)
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .text_ellipsis()
                   .child(gui::text("Create New Environment")));
  row.child(std::move(text));

  // The tiers a name is in; on the create row, the tier it creates in.
  if (const auto &badge = r.badge)
    row.child(gui::div()
                  .flex_none()
                  .text_size(11)
                  .text_color(c.text_placeholder)
                  .child(gui::text(*badge)));
  // The active environment too: deleting it leaves no environment selected.
  if (entry.kind == K::name)
    if (const auto &id = r.delete_id)
      row.child(components::delete_button("env-switcher-delete-" + std::to_string(index), c)
                    .on_mouse_down(gui::MouseButton::left, components::stop_press)
                    .on_click(components::as_click(delete_press(update, *id, entry.name))));
  return row;
}

} // namespace

gui::AnyElement env_switcher_view(RootFrame &f, const EnvSwitcherInputs *in) {
  const ShellColors &c = f.colors;
  // Leaves without a choice. It resets the same flags, search text and focus as
  // apply_environment_choice, but on the shell state alone, so it needs no app. The focus is
  // dropped only when it is on the search field.
  auto close = [update = f.update](gui::Window &w) {
    update([](shell::ShellState &s) {
      auto &o = s.overlays;
      o.env_switcher_open = false;
      o.env_switcher_creating = false;
      s.field_texts[FieldKind::EnvironmentSearch].clear();
      if (s.focus.focused_field.kind == FieldKind::EnvironmentSearch)
        shell::drop_focus(s);
    });
    w.refresh();
  };
  auto panel = switcher_panel("env-switcher-panel", c)
                   .accessible({.role = gui::AccessRole::dialog, .name = "Switch Environment"});
  panel.child(switcher_search_row(f, FieldKind::EnvironmentSearch));
  if (in) {
    // Rows are built inside the list's own layout, after this frame's locals are gone.
    auto shared = std::make_shared<const EnvSwitcherInputs>(*in);
    // The reference goes into the shared copy, which this function keeps alive until it returns;
    // the list's closure holds its own share for later.
    const auto &rows = shared->rows;
    // "Create" stays below the list, where it is always in view.
    std::size_t listed = rows.size();
    // Only the last row is checked, which relies on environment_switch_entries putting the create
    // entry at the end. An exact match gives no such entry, and then the list shows every row.
    if (listed > 0 && rows.back().entry.kind == EnvSwitchEntry::Kind::create)
      --listed;
    panel.child(switcher_divider(c))
        .child(switcher_list(
            "env-switcher-list", listed, shared->scroll,
            [c, update = f.update, shared](std::size_t i) {
              return env_row(c, update, *shared, shared->rows[i], i);
            },
            env_switcher_row_height));
    // The create row keeps its index in the full entry list, so its element id stays unique and
    // the highlight still matches. Of 5 rows the list shows 0 to 3 and this one is drawn as 4.
    if (listed < rows.size())
      panel.child(gui::div().flex_none().flex_col().px(4).pb(4).child(
          env_row(c, f.update, *shared, rows.back(), listed)));
    panel.child(switcher_divider(c))
        .child(switcher_footer(
            "An environment applies to the collection and Global tiers together.", c));
  }
  return switcher_overlay("env-switcher-overlay", close, std::move(panel));
}

} // namespace selvor::ui
