// The Sync section of the settings page: it reads the sync state and changes it only through
// the sync's operations and the shell's toggles.
#include "features/sync/settings_sync_view.h"

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "components/button.h"
#include "components/text_lines.h"
#include "domain/text/ascii.h"
#include "features/settings/settings.h"
#include "features/settings/settings_views.h"
#include "features/sync/settings_sync.h"
#include "features/sync/sync_panel_services.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <cctype>

namespace selvor::ui {
namespace {

// The title also makes the row's element ids, in lower case: the favorites kind, titled
// "Requests", gets "settings-sync-scope-requests". Changing a title therefore changes the ids too.
struct ScopeRow {
  SyncScopeKind kind;
  std::string_view title;
  std::string_view description;
};

constexpr ScopeRow scope_rows[] = {
    {SyncScopeKind::settings, "Settings", "Theme, keymap and the rest of these preferences."},
    {SyncScopeKind::collections, "Collections",
     "Your collections with their folders and requests."},
    {SyncScopeKind::environments, "Environments",
     "Environments and globals, encrypted with a password before they leave this machine."},
    {SyncScopeKind::favorites, "Requests", "Requests you saved to Favorites."},
    {SyncScopeKind::history, "History", "The requests you have sent."},
};

// Sets only the appearance: `live` picks the text colour here. Each caller also passes the same
// flag to the button and attaches the press only when it is true, so the three have to be kept in
// step.
components::ButtonLook small_look(bool live, const ShellColors &c) {
  return {.height = 24,
          .padding_x = 10,
          .gap = 4,
          .radius = 5,
          .border = 1,
          .border_color = c.border,
          .text = live ? c.text : c.text_placeholder,
          .text_size = 12,
          .hover_fill = c.element_hover};
}

// The box has a press of its own, which stops there, so a press on it toggles once.
gui::Div checkbox(std::string id, bool ticked, bool enabled, const ShellColors &c) {
  // `ticked` and `enabled` are independent: a ticked box that is not enabled still shows its
  // check, in grey and at half opacity. No press is attached here; the caller adds it.
  return gui::div()
      .id(std::move(id))
      .size(20)
      .flex_none()
      .rounded(4)
      .border(1)
      .flex_row()
      .items_center()
      .justify_center()
      .opacity(enabled ? 1.f : 0.5f)
      // A box that takes no press has no accent: ticked or not, it reads as not live.
      .border_color(ticked && enabled ? c.text_accent : c.border)
      .when(ticked, [&](gui::Div &box) {
        box.bg(enabled ? c.text_accent.with_alpha(0.32f) : c.border.with_alpha(0.32f))
            .child(
                gui::svg("icons/check.svg").size(14).color(enabled ? c.text : c.text_placeholder));
      });
}

} // namespace

// Builds the whole section anew from the inputs, top to bottom, into one column. Presses do not
// alter `in`: they go through `f.update` to the application, and the result shows when the section
// is next built from fresh inputs. The conditions worked out at the top decide both how a control
// looks and whether it gets a press.
gui::AnyElement render_sync_settings(RootFrame &f, gui::Window &window,
                                     const SyncSectionInputs &in) {
  const ShellColors &c = f.colors;
  // A sub-page replaces the section entirely. If its slot is not filled, an empty element is
  // returned, not the section; a value of 4 or more is ignored and the section is shown.
  if (in.subform && *in.subform < 4)
    return f.slots.env_encryption_form ? f.slots.env_encryption_form(*in.subform, window)
                                       : gui::AnyElement(gui::div());
  const SyncSettingsView &v = in.view;
  // Everything that dereferences the URL depends on this flag, since the optional is empty until a
  // repository is connected.
  const bool connected = v.remote_url.has_value();
  const bool idle = v.state == 0;
  auto col = gui::div().flex_col().w_full();
  // The common frame of the blocks below. It borrows the colours by reference, so it must not be
  // kept beyond this call.
  auto block = [&](const char *id) {
    return gui::div()
        .id(id)
        .flex_col()
        .gap(10)
        .ml(32)
        .mr(32)
        .py(16)
        .border(gui::layout::Edges{0, 0, 1, 0})
        .border_color(c.border_variant);
  };

  // Where the sync goes, and its two buttons.
  auto status =
      gui::div()
          .id("settings-git-sync-status")
          .flex_row()
          .items_center()
          .gap(8)
          .ml(32)
          .mr(32)
          .py(12)
          .child(gui::div()
                     .grow()
                     .shrink()
                     .min_w(0)
                     .text_size(11.5f)
                     .line_height(gui::LineHeight::px(16))
                     .text_color(c.text_placeholder)
                     .child(gui::text(connected ? "Syncing to " + *v.remote_url
                                                : std::string("No repo connected yet. Connect one "
                                                              "to sync this workspace; nothing "
                                                              "below does anything until then."))));
  if (connected) {
    // Live too while the settings question waits: it pulls them again.
    const bool live = idle || v.state == 3;
    // In state 4 the button is not live, as `live` admits only 0 and 3, so it reads "Syncing…" and
    // has no press.
    auto now = components::button("settings-sync-now", v.state == 4 ? "Syncing\u2026" : "Sync Now",
                                  small_look(live, c), live);
    // The settings views act when the button goes down, as every control there.
    if (live)
      now.on_mouse_down(gui::MouseButton::left, settings_press(f.update, [](SelvorApp &a, auto &) {
                          shell::start_sync_now(a);
                        }));
    status.child(std::move(now));
  }
  // Stricter than Sync Now: in state 3 that button can be pressed but this one cannot, so the
  // repository is not changed while a question is open. It is shown without a connection too, as
  // the way to make the first one.
  auto change =
      components::button("settings-sync-change-url", connected ? "Change URL" : "Connect\u2026",
                         small_look(idle, c), idle);
  if (idle)
    change.on_mouse_down(gui::MouseButton::left, settings_press(f.update, [](SelvorApp &a, auto &) {
                           shell::open_sync_connect_form(a);
                         }));
  status.child(std::move(change));
  col.child(std::move(status));
  // The form and the card, so that a connect can be started and answered here while the sync
  // panel is hidden.
  if (f.slots.sync_prompt_card)
    if (auto part = f.slots.sync_prompt_card(window))
      col.child(std::move(*part));
  // From state 7 upwards a message may be set, but it is not repeated here.
  if (v.message && v.state < 7)
    col.child(gui::div()
                  .id("settings-sync-message")
                  .ml(32)
                  .mr(32)
                  .pb(8)
                  .text_size(11.5f)
                  .line_height(gui::LineHeight::px(16))
                  .text_color(c.text_muted)
                  .child(components::text_lines(*v.message)));

  // A second machine starts with a workspace of its own: the ones other machines synced are
  // opened from here, not only from the advanced panel's branch list.
  if (connected && !v.remote_workspaces.empty()) {
    auto others = block("settings-sync-remote-workspaces");
    others.child(settings_block_header(
        "Synced Workspaces",
        "Workspaces that other machines sync to this repo. Open one to take it on this machine.",
        c));
    // The index goes into the element ids, which keeps them distinct even when two workspaces have
    // the same name.
    for (std::size_t i = 0; i < v.remote_workspaces.size(); ++i) {
      const auto &w = v.remote_workspaces[i];
      auto open = components::button(gui::ElementId("settings-sync-open-workspace", i), "Open",
                                     small_look(idle, c), idle);
      // The branch is copied into the press because it runs later, when the view that `w` refers
      // to may be gone. The panel service is looked up at that moment, and without it the press
      // does nothing.
      if (idle)
        open.on_mouse_down(gui::MouseButton::left,
                           settings_press(f.update, [branch = w.branch](SelvorApp &a, auto &) {
                             if (a.services.sync_panel)
                               a.services.sync_panel->pull_remote_branch(a, branch);
                           }));
      others.child(
          gui::div()
              .id(gui::ElementId("settings-sync-remote-workspace", i))
              .flex_row()
              .items_center()
              .gap(8)
              .child(gui::div().grow().shrink().min_w(0).text_size(13).text_color(c.text).child(
                  gui::text(w.name)))
              .child(std::move(open)));
    }
    col.child(std::move(others));
  }

  // What the sync carries.
  auto scope = block("settings-sync-scope");
  scope.child(settings_block_header(
      "What to Sync", "What the sync carries for the " + v.workspace_name + " workspace.", c));
  // A collection opened from a folder of the user's stays in that folder: the sync carries only
  // the collections kept in the data folder, so the page says so where it promises collections.
  const bool folders_stay = in.folders_stay;
  for (const auto &row : scope_rows) {
    const bool env = row.kind == SyncScopeKind::environments;
    // Before a connection the ticks are a preview: everything but environments appears ticked,
    // though no row can be changed. Once connected they follow the stored scope, except that
    // environments also need a key: with environments in the scope but no key, the box stays
    // empty, since nothing of them can be encrypted.
    const bool ticked = connected ? v.scope.has(row.kind) && (!env || v.has_env_key) : !env;
    // Environments cannot be switched on until there is a key, and no row can be changed while a
    // sync step is under way.
    const bool enabled = connected && idle && (!env || v.has_env_key);
    const std::string id = "settings-sync-scope-" + ascii_lower(row.title);
    // Without a key the environments row says what has to be done first in place of its usual
    // description, since that is why it is disabled.
    std::string description = env && !v.has_env_key ? "Set up Environment Encryption below first."
                                                    : std::string(row.description);
    if (row.kind == SyncScopeKind::collections && folders_stay)
      description += " Collections opened from a folder of yours stay on this machine.";
    // Both the box and its row can be pressed. The box has the plain id and the row the same id
    // with "-row", so that the two stay distinct.
    auto line = gui::div()
                    .id(id + "-row")
                    .flex_row()
                    .items_start()
                    .gap(10)
                    .py(6)
                    .child(checkbox(id, ticked, enabled, c)
                               .cursor_pointer()
                               .on_mouse_down(gui::MouseButton::left,
                                              [update = f.update, enabled, kind = row.kind](
                                                  const gui::MouseDownEvent &, gui::Window &w) {
                                                // Comes before the check of `enabled`, so a press on
                                                // a disabled box ends here as well. This handler is
                                                // written out, not made with settings_press, because
                                                // it needs the window to stop the press and to
                                                // redraw.
                                                w.stop_propagation();
                                                // Shift is not kept: a range press happens only
                                                // in the git changes list, whose press hands its
                                                // own Shift straight to the staging.
                                                update([&](shell::ShellState &s) {
                                                  if (!s.app)
                                                    return;
                                                  // The value from when the row was built, captured by
                                                  // copy, so the press acts on what the user saw.
                                                  if (enabled)
                                                    sync::toggle_scope(*s.app, kind);
                                                });
                                                w.refresh();
                                              }))
                    .child(gui::div()
                               .flex_col()
                               .gap(1)
                               .pt(1)
                               .min_w(0)
                               .child(gui::div()
                                          .text_size(13)
                                          .text_color(enabled ? c.text : c.text_placeholder)
                                          .child(gui::text(std::string(row.title))))
                               .child(gui::div()
                                          .text_size(11.5f)
                                          .line_height(gui::LineHeight::px(16))
                                          .text_color(c.text_placeholder)
                                          .child(gui::text(description))));
    // A disabled row gets neither the pointer cursor nor a press.
    if (enabled)
      line.cursor_pointer().on_mouse_down(
          gui::MouseButton::left, settings_press(f.update, [kind = row.kind](SelvorApp &a, auto &) {
            sync::toggle_scope(a, kind);
          }));
    scope.child(std::move(line));
  }
  col.child(std::move(scope));

  // Environment encryption.
  const bool encrypted = connected && v.has_env_key && v.scope.has(SyncScopeKind::environments);
  // Asks for no key, unlike the environments row above: this button is how the first password is
  // set, and requiring a key would leave no way to begin.
  const bool configurable = connected && idle;
  auto configure = components::button("settings-sync-encryption-configure", "Configure",
                                      small_look(configurable, c), configurable);
  // The icon takes its colour by the same rule as the button's text, as it is added separately and
  // has to dim with it.
  configure.child(gui::svg("icons/chevron-right.svg")
                      .size(12)
                      .color(configurable ? c.text : c.text_placeholder));
  if (configurable)
    configure.on_mouse_down(
        gui::MouseButton::left,
        settings_press(f.update, [](SelvorApp &a, auto &) { shell::open_encryption_settings(a); }));
  // The text promises encryption only when there is a connection, a key, and environments in the
  // scope. With a key but environments unticked it still says that they do not sync yet.
  col.child(block("settings-sync-encryption")
                .flex_row()
                .items_center()
                .justify_between()
                .child(settings_block_header(
                    "Environment Encryption",
                    encrypted ? "Environments leave this machine encrypted. Your password or the "
                                "recovery key unlocks them on another machine."
                              : "Environments don't sync yet. Set a password to encrypt them "
                                "before they leave this machine.",
                    c))
                .child(std::move(configure)));

  // The schedule, its interval and the other two switches.
  const auto rows = shell::sync_toggles();
  // The toggles are taken by position, so their order in sync_toggles matters: the first has to be
  // the schedule, because the interval block that depends on it comes right after. At least three
  // entries are needed.
  col.child(settings_toggle_row(f, window, rows[0], false));
  // An interval of 0 means that no schedule is on, in which case the block's title is dimmed and
  // no choice is marked.
  const bool scheduled = in.interval_minutes != 0;
  auto choices = gui::div().flex_row().flex_wrap().gap(6);
  for (std::size_t i = 0; i < std::size(shell::sync_interval_choices); ++i) {
    const std::uint32_t minutes = shell::sync_interval_choices[i];
    // 60 reads "1 hour" and anything else is given in minutes, so 30 reads "30 min". The mark
    // needs an exact match: a stored interval that is not among the choices leaves them all
    // unmarked.
    choices.child(
        settings_choice(gui::ElementId("settings-git-sync-interval", i),
                        minutes == 60 ? std::string("1 hour") : std::to_string(minutes) + " min",
                        scheduled && in.interval_minutes == minutes, c, !scheduled)
            .on_mouse_down(gui::MouseButton::left,
                           settings_press(f.update, [minutes](SelvorApp &a, auto &) {
                             // The press is attached whether the schedule is on or off, and
                             // `minutes` is copied since the loop variable is gone by then.
                             shell::choose_sync_interval(a, minutes);
                           })));
  }
  col.child(block("settings-git-sync-interval")
                .child(gui::div()
                           .flex_col()
                           .gap(2)
                           .child(gui::div()
                                      .text_size(13)
                                      .font_weight(gui::FontWeight::medium)
                                      .text_color(scheduled ? c.text : c.text_placeholder)
                                      .child(gui::text("Sync Interval")))
                           .child(gui::div()
                                      .text_size(11.5f)
                                      .line_height(gui::LineHeight::px(16))
                                      .text_color(c.text_placeholder)
                                      .child(gui::text("How long to wait between pushes."))))
                .child(std::move(choices)));
  col.child(settings_toggle_row(f, window, rows[1], false));
  // Only this row, which ends the section, passes true.
  col.child(settings_toggle_row(f, window, rows[2], true));
  return col;
}

} // namespace selvor::ui
