// The card under the tabs while the sync waits for the user: connecting, git's question, the
// two choices and the missing repository.
#include "components/spinner_icon.h"
#include "components/text_lines.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/element/text.h"

namespace selvor::ui::sync_panel {
namespace {

// Wraps, so buttons that don't fit beside each other in a narrow panel move to a next line instead
// of being squeezed out.
gui::Div button_row() { return gui::div().flex_row().flex_wrap().items_center().gap(6); }

// Used by the cards whose buttons keep their natural width. The choice cards and the
// missing-repository card build their own button with the same id and handler, because theirs must
// also stretch to share the row.
gui::AnyElement cancel_button(const Frame &f, const char *label) {
  return secondary_button("sync-cancel", label, f.c)
      .on_mouse_down(gui::MouseButton::left, press(f, [](SelvorApp &a, auto &, gui::Window &) {
                       sync(a).cancel_sync_operation(a);
                     }));
}

using ChoiceHandler = void (*)(SelvorApp &, SyncChoice);

// Both choice cards come from here and differ in message, id prefix and handler. The handler is a
// plain function pointer, so a caller can pass only a lambda without captures; whatever it needs
// must come through the SelvorApp argument.
gui::AnyElement choice_card(const Frame &f, std::string message, const std::string &prefix,
                            ChoiceHandler handler) {
  struct Choice {
    const char *label, *suffix;
    bool primary;
    SyncChoice choice;
  };
  // One entry makes one button, from left to right. Only the merge has the primary flag, so it
  // alone gets the accent fill.
  constexpr Choice choices[] = {{"Merge Both", "merge", true, SyncChoice::merge_both},
                                {"Use Remote", "remote", false, SyncChoice::use_remote},
                                {"Use Local", "local", false, SyncChoice::use_local}};
  auto row = button_row();
  for (const auto &ch : choices) {
    // The prefix keeps the two cards' ids apart: "sync-initial" with "merge" gives
    // "sync-initial-merge", while the settings card gives "sync-settings-merge".
    const std::string id = prefix + "-" + ch.suffix;
    auto b = ch.primary ? primary_button(id, ch.label, f.c) : secondary_button(id, ch.label, f.c);
    // A zero basis with grow makes the buttons share the row by equal parts, whatever the length
    // of their labels. The handler and the choice are captured by value, since the press comes
    // after this loop and its table are gone.
    row.child(b.grow().shrink().basis(0).on_mouse_down(
        gui::MouseButton::left,
        press(f, [handler, choice = ch.choice](SelvorApp &a, auto &, gui::Window &) {
          handler(a, choice);
        })));
  }
  // "Later" picks no SyncChoice and never reaches the handler: it cancels the waiting operation,
  // as Cancel does on the other cards.
  row.child(
      secondary_button("sync-cancel", "Later", f.c)
          .grow()
          .shrink()
          .basis(0)
          .on_mouse_down(gui::MouseButton::left, press(f, [](SelvorApp &a, auto &, gui::Window &) {
                           sync(a).cancel_sync_operation(a);
                         })));
  return components::warning_notice_box(f.c)
      .id(prefix + "-card")
      .child(components::muted_note_text(std::move(message), f.c))
      .child(std::move(row));
}

} // namespace

// Chooses the card from the step alone and keeps nothing between calls. Both the side panel and
// the settings page call it, and each leaves out the card's space when it returns nothing.
std::optional<gui::AnyElement> prompt_card(const Frame &f) {
  const ShellColors &c = f.c;
  switch (f.v.step) {
  case sync_step::connecting:
    return components::warning_notice_box(c)
        .id("sync-connecting-card")
        .child(gui::div()
                   .flex_row()
                   .items_center()
                   .gap(8)
                   .child(components::spinner_icon("sync-connecting-spinner", f.p.animations, c))
                   .child(components::muted_note_text("Connecting with your git credentials…", c)))
        .child(button_row().child(cancel_button(f, "Cancel")));
  // step_payload is the question itself and is shown word for word. Without a secret_field
  // callback an empty div takes the field's place, so Answer and Cancel still appear. The Answer
  // press hands over just the app, not the typed text.
  case sync_step::other:
    // Git's question, with the field for its answer: git waits for it, and this card is where
    // the sync shows what waits for the user. The answer goes to git alone and is never stored.
    return components::warning_notice_box(c)
        .id("sync-secret-card")
        .child(gui::div()
                   .id("sync-secret-question")
                   .text_size(11.5f)
                   .text_color(c.text)
                   .child(gui::text(f.v.step_payload)))
        .child(f.in.secret_field ? f.in.secret_field("answer") : gui::div())
        .child(button_row()
                   .child(primary_button("sync-secret-answer", "Answer", c)
                              .on_mouse_down(
                                  gui::MouseButton::left,
                                  press(f, [](SelvorApp &a, auto &,
                                              gui::Window &) { sync(a).submit_sync_secret(a); })))
                   .child(cancel_button(f, "Cancel")));
  // step_payload_words opens the sentence, so it has to read as its subject: "The repo" gives "The
  // repo already has synced data, and…".
  case sync_step::first_sync_choice:
    return choice_card(f,
                       f.v.step_payload_words +
                           " already has synced data, and this workspace has local data. Choose "
                           "how the first sync goes:",
                       "sync-initial",
                       [](SelvorApp &a, SyncChoice ch) { sync(a).choose_first_sync(a, ch); });
  // The same three choices as for the first sync, but they go to choose_synced_settings and so
  // decide about the settings.
  case sync_step::settings_choice:
    return choice_card(
        f, "The synced settings differ from this machine's. Choose which wins:", "sync-settings",
        [](SelvorApp &a, SyncChoice ch) { sync(a).choose_synced_settings(a, ch); });
  // The two presses take different routes: creating the repository goes through ops(a), giving up
  // goes through sync(a) like the other cards.
  case sync_step::repo_missing:
    return components::warning_notice_box(c)
        .id("sync-repo-missing-card")
        .child(components::muted_note_text(
            "That repo doesn't exist yet. Selvor can create it with your own credentials — the "
            "gh CLI on GitHub, or push-to-create on GitLab/Gitea — and push this workspace to it.",
            c))
        .child(button_row()
                   .child(primary_button("sync-create-repo", "Create & Push", c)
                              .grow()
                              .shrink()
                              .basis(0)
                              .on_mouse_down(gui::MouseButton::left,
                                             press(f,
                                                   [](SelvorApp &a, auto &, gui::Window &) {
                                                     ops(a).create_missing_sync_repo(a);
                                                   })))
                   .child(secondary_button("sync-cancel", "Cancel", c)
                              .grow()
                              .shrink()
                              .basis(0)
                              .on_mouse_down(gui::MouseButton::left,
                                             press(f, [](SelvorApp &a, auto &, gui::Window &) {
                                               sync(a).cancel_sync_operation(a);
                                             }))));
  // A step without a case of its own ends here and shows no card, so a new step that must wait for
  // the user needs a case above.
  default:
    return std::nullopt;
  }
}

} // namespace selvor::ui::sync_panel
