// The Scope tab's list: what the next push carries, by category, with the scope's boxes.
#include "components/button.h"
#include "components/text_lines.h"
#include "components/tri_state_checkbox.h"
#include "features/settings/settings.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/settings_sync.h"
#include "features/sync/sync_panel_frame.h"
#include "gui/element/media.h"
#include "gui/element/text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace selvor::ui::sync_panel {
namespace {

// The name does three jobs: it is the label shown, the value `category_of` must return for a
// change to land here, and the key kept in `collapsed_categories`. An empty `kind` marks a
// category that no scope box governs, so it is always on and gets no checkbox.
struct Category {
  const char *name;
  std::optional<SyncScopeKind> kind;
};

// The order here is the order on screen, and a category's index also numbers its element ids and
// its slot in `by_category`. A name changed here must change in `category_of` too, or its changes
// match no category and are not listed.
constexpr Category categories[] = {
    {"Favorites", SyncScopeKind::favorites},       {"Collections", SyncScopeKind::collections},
    {"Settings", SyncScopeKind::settings},         {"History", SyncScopeKind::history},
    {"Environments", SyncScopeKind::environments}, {"Other files", std::nullopt}};

// Counts rows over the whole list, not per category. Once it is used up, later categories still
// get their header and their full count, but no rows.
constexpr std::size_t row_cap = 100;

// Requests and folders are counted under Collections, since one scope box covers all three. A
// label that is not recognised falls to "Other files", so a new kind of change still shows up
// somewhere. The returned view points at a literal, not at the argument, so it may outlive the
// label passed in.
std::string_view category_of(std::string_view kind_label) {
  if (kind_label == "Requests" || kind_label == "Folders" || kind_label == "Collections")
    return "Collections";
  for (std::string_view name : {"Settings", "History", "Favorites", "Environments"})
    if (kind_label == name)
      return name;
  return "Other files";
}

// Decides both how the box is drawn and whether the category's changes are listed.
bool ticked(const Category &cat, const SyncPanelView &v) {
  if (!cat.kind)
    return true;
  // Without a repository the boxes show what a new connection carries.
  const SyncScope s = v.remote ? v.remote->scope : SyncScope{};
  // The flags are passed by position, history first and settings last. They are all on/off values,
  // so two swapped ones could still compile and tick the wrong box.
  const SyncScopeFlags flags{s.history, s.favorites, s.collections, s.environments, s.settings};
  const bool on = flags.has(*cat.kind);
  // Environments need the key as well as the scope: with the scope on and `has_env_key` false the
  // result is false, so the box is drawn empty and the changes are left out.
  return on && (*cat.kind != SyncScopeKind::environments || v.has_env_key);
}

// Shared by headers and the rows below them so that heights and gaps agree. Only the left inset
// differs: 10 for a header, 14 for what sits under it.
gui::Div row_frame(gui::ElementId id, float left) {
  return gui::div()
      .id(std::move(id))
      .h(28)
      .w_full()
      .flex_none()
      .pl(left)
      .pr(4)
      .gap(6)
      .flex_row()
      .items_center();
}

// Old "a" and new "b" give "a → b", old alone gives "a → —", and new alone gives just "b". With
// neither, the result is empty and the caller adds no detail text.
std::string field_detail(const PendingSyncField &fc) {
  if (fc.old_value && fc.new_value)
    return *fc.old_value + " → " + *fc.new_value;
  if (fc.old_value)
    return *fc.old_value + " → —";
  return fc.new_value.value_or(std::string());
}

} // namespace

gui::AnyElement changes_list(const PanelFrame &f) {
  const ShellColors &c = f.c;
  const SyncPanelView &v = f.v;
  // Taken out as plain values so that the hover and press closures below carry one colour each
  // instead of a copy of the whole `ShellColors`.
  const gui::Hsla hover = c.element_hover;
  const gui::Hsla pressed = c.element_selected;
  auto list = gui::div().id("sync-entries").flex_col().grow().min_w(0).min_h(0).overflow_y_scroll();
  // Grows by one for each change row drawn, across categories. It numbers the "sync-pending" ids,
  // which must stay unique in the list, and it is what `row_cap` is tested against. Folded and
  // unticked categories draw no such rows and so use up none of the cap.
  std::size_t i = 0;
  bool any_ticked = false;
  // One pass sorts the rows into their categories: the list may hold many thousands.
  std::array<std::vector<const PendingSyncChange *>, std::size(categories)> by_category;
  if (v.pending_changes)
    for (const auto &ch : *v.pending_changes) {
      const std::string_view name = category_of(ch.kind_label);
      for (std::size_t r = 0; r < std::size(categories); ++r)
        if (name == categories[r].name) {
          // Only pointers are stored, so the view's `pending_changes` must stay unchanged until
          // the list is built.
          by_category[r].push_back(&ch);
          break;
        }
    }
  for (std::size_t r = 0; r < std::size(categories); ++r) {
    const Category &cat = categories[r];
    const bool on = ticked(cat, v);
    // "Other files" is left out because `ticked` returns true for it in every case. Counting it
    // would keep the "Nothing selected" notice from ever appearing.
    if (cat.kind && on)
      any_ticked = true;
    std::vector<const PendingSyncChange *> changes;
    // An unticked category keeps an empty vector, which leaves it without rows. Moving is fine
    // because each slot is visited once.
    if (on)
      changes = std::move(by_category[r]);
    // A category with a scope box stays even when empty, since its header is the only place to
    // tick it. This one has no box, so an empty header would serve nothing.
    if (!cat.kind && changes.empty())
      continue;
    // Counts rows rather than changes: one change with three fields plus one without fields gives
    // 4, matching what the loop below draws while under the cap.
    std::size_t count = 0;
    for (const auto *ch : changes)
      count += std::max<std::size_t>(ch->fields.size(), 1);
    const auto &folded = v.state.collapsed_categories;
    // The state holds the folded names, so a category it has never heard of starts open.
    const bool open = std::ranges::find(folded, cat.name) == folded.end();
    auto left =
        gui::div()
            .flex_row()
            .items_center()
            .gap(4)
            .child(components::svg_icon(open ? "icons/chevron-down.svg" : "icons/chevron-right.svg",
                                        c.text_placeholder, 12))
            .child(gui::div()
                       .text_size(12)
                       .text_color(on ? c.text_muted : c.text_placeholder)
                       .child(gui::text(cat.name)));
    if (on && count > 0)
      left.child(gui::div()
                     .id(gui::ElementId("sync-entry-count", r))
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .child(gui::text(std::to_string(count))));
    auto header =
        row_frame(gui::ElementId("sync-entry", r), 10)
            .gap(4)
            .justify_between()
            .cursor_pointer()
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            .active([=](gui::Style &s) { s.background = gui::Fill::solid(pressed); })
            .on_mouse_down(gui::MouseButton::left,
                           press(f, [name = std::string(cat.name)](
                                        SelvorApp &a, auto &,
                                        gui::Window &) { sync::toggle_change_category(a, name); }))
            .child(std::move(left));
    if (cat.kind) {
      const bool env = *cat.kind == SyncScopeKind::environments;
      const bool locked = env && !v.has_env_key;
      // Ticking needs this machine's key first; a box ticked without it (the key was dropped,
      // or another machine ticked it) still unticks.
      const bool needs_key = locked && !(v.remote && v.remote->scope.environments);
      // A locked box is never ticked, so its dimmed tick colour is never drawn.
      const components::TriStateColors box_colors{.border = c.border,
                                                  .border_variant = c.border_variant,
                                                  .background = c.background,
                                                  .element_background = c.element_background,
                                                  .mark = c.text_accent,
                                                  .mark_disabled = c.text_placeholder};
      auto box = gui::div()
                     .id(gui::ElementId("sync-entry-checkbox", r))
                     .size(20)
                     .flex_none()
                     .flex_row()
                     .items_center()
                     .justify_center()
                     .cursor_pointer()
                     .child(components::tri_state_checkbox(on ? 2 : 0, locked, box_colors)
                                .access_name(cat.name));
      const bool connected = v.remote.has_value();
      // No Shift state is kept: the boxes tick one kind each, and only the changes tree's range
      // staging reads it.
      box.on_mouse_down(gui::MouseButton::left, press(f, [kind = *cat.kind, needs_key, connected](
                                                             SelvorApp &a, auto &, gui::Window &) {
                          // The encryption settings open only when a remote is set and the key is
                          // missing for a box not yet ticked in the scope. With no remote the
                          // press goes to `toggle_scope` even without a key.
                          if (needs_key && connected)
                            shell::open_encryption_settings(a);
                          else
                            sync::toggle_scope(a, kind);
                        }));
      header.child(std::move(box));
    }
    list.child(std::move(header));
    // The header has been added by now, so a folded or unticked category can still be unfolded or
    // ticked.
    if (!on || !open)
      continue;
    // Comparing the optional directly is enough: an empty `kind` equals no enumerator, so "Other
    // files" does not enter here.
    if (cat.kind == SyncScopeKind::environments) {
      const gui::Hsla link_text = c.text;
      list.child(
          row_frame("sync-env-encrypted", 14)
              .child(cut_text("Encrypted", 11.5f, c.text_placeholder).grow().shrink().basis(0))
              .child(components::button("sync-env-settings-link", "Environment Settings…",
                                        {.padding_x = 4,
                                         .text = c.text_muted,
                                         .text_size = 11.5f,
                                         .fixed = false,
                                         .hover_fill = hover,
                                         .hover_text = link_text})
                         .on_mouse_down(gui::MouseButton::left,
                                        press(f, [](SelvorApp &a, auto &, gui::Window &) {
                                          shell::open_encryption_settings(a);
                                        }))));
    }
    // Empty has two meanings here. With `pending_changes` set there is nothing to push in this
    // category; with it unset the changes are not known yet.
    if (changes.empty()) {
      list.child(gui::div().pl(14).child(components::caption_row(
          v.pending_changes ? "No changes" : "Counting…", c.text_placeholder)));
      continue;
    }
    for (const auto *ch : changes) {
      // Tested before a change and not before each field, so the fields of one change stay
      // together: from 98 rows, a change with five fields brings the total to 103.
      if (i >= row_cap)
        break;
      // A change with fields is shown by its fields alone, one row each. The `continue` below
      // skips the row that would name the change itself.
      if (!ch->fields.empty()) {
        for (const auto &fc : ch->fields) {
          // Only a field with a new value and no old one counts as added. A removed field shares
          // the icon and tint of a changed one, and its "→ —" text tells them apart.
          const bool added = fc.new_value && !fc.old_value;
          auto row = row_frame(gui::ElementId("sync-pending", i++), 14)
                         .child(components::svg_icon(added ? "icons/square-plus.svg"
                                                           : "icons/square-dot.svg",
                                                     added ? c.created : c.warning, 14))
                         .child(gui::div().flex_none().text_size(12).text_color(c.text).child(
                             gui::text(fc.name)));
          if (const std::string detail = field_detail(fc); !detail.empty())
            row.child(cut_text(detail, 11.5f, c.text_placeholder).grow().shrink().basis(0));
          list.child(std::move(row));
        }
        continue;
      }
      // Status 0 gets the plus, 1 the dot, and any other value the minus. The tint below follows
      // the same split.
      const char *icon = ch->status == 0   ? "icons/square-plus.svg"
                         : ch->status == 1 ? "icons/square-dot.svg"
                                           : "icons/square-minus.svg";
      const gui::Hsla tint = ch->status == 0 ? c.created : ch->status == 1 ? c.warning : c.error;
      auto row = row_frame(gui::ElementId("sync-pending", i++), 14)
                     .child(components::svg_icon(icon, tint, 14));
      if (ch->method)
        row.child(gui::div()
                      .flex_none()
                      .font_family("JetBrains Mono")
                      .text_size(10.5f)
                      .text_color(c.text_placeholder)
                      .child(gui::text(*ch->method)));
      row.child(cut_text(ch->display_name, 12, ch->status == 2 ? c.text_placeholder : c.text))
          .child(cut_text(ch->scope_label, 11.5f, c.text_placeholder).grow().shrink().basis(0));
      // Rows without a request id have nothing to open, so they get neither the pointer cursor nor
      // a press handler. The id is copied because the press comes after this frame is built.
      if (ch->request_id)
        row.cursor_pointer()
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            .active([=](gui::Style &s) { s.background = gui::Fill::solid(pressed); })
            .on_mouse_down(gui::MouseButton::left,
                           press(f, [id = *ch->request_id](SelvorApp &a, auto &, gui::Window &) {
                             sidebar::open_request_tab(a, id);
                           }));
      list.child(std::move(row));
    }
  }
  if (i >= row_cap)
    list.child(components::caption_row("Showing the first 100 changes.", c.text_placeholder));
  // Having no box ticked explains an empty list better than a preview note does, so it is tested
  // first. The note appears only while `pending_changes` is unset.
  if (!any_ticked)
    list.child(
        components::caption_row("Nothing selected — this branch has nothing to push.", c.warning));
  else if (!v.pending_changes && v.preview_note)
    list.child(components::caption_row(*v.preview_note, c.warning));
  return list;
}

} // namespace selvor::ui::sync_panel
