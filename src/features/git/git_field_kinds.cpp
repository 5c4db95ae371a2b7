// The git panel's and its modals' fields.
#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "features/git/git_repository_services.h"
#include "shell/field_kinds.h"

#include <array>

namespace selvor::shell {
namespace {

using K = FieldKind;

GitRepositoryServices &git(SelvorApp &app) { return *app.services.git; }

// Enter breaks the message's line; Ctrl+Enter commits, Ctrl+Shift+Enter (the Amend row's
// shortcut) amends the last commit.
const char *message_enter(SelvorApp &app, EnterKey key) {
  // Tested before control alone, because Ctrl+Shift+Enter satisfies both tests and would otherwise
  // make a plain commit. Each branch returns the name of the action it ran.
  if (key.control && key.shift) {
    git(app).start_amend_commit(app);
    return "start_amend_commit";
  }
  if (key.control) {
    git(app).start_commit(app);
    return "start_commit";
  }
  app.services.text_input->edit(app, FieldEdit::insert_text, "\n");
  return "insert_text newline";
}

// Takes a plain function pointer, so the lambdas passed in can't capture anything; they reach
// their state through the app argument. Members not set here keep FieldKindRow's defaults.
FieldKindRow with_enter(K kind, const char *(*enter)(SelvorApp &, EnterKey)) {
  FieldKindRow r;
  r.kind = kind;
  r.enter = enter;
  return r;
}

// The array's size is part of its type, so a new field needs the 7 changed here and at `rows`.
// GitChanges gets no enter handler: it is a field that can take the focus but holds no text.
std::array<FieldKindRow, 7> make_rows() {
  FieldKindRow changes;
  changes.kind = K::GitChanges;
  changes.holds_no_text = true;
  FieldKindRow picker = with_enter(K::GitPickerQuery, [](SelvorApp &app, EnterKey) {
    git(app).confirm_picker_selection(app, false);
    return "confirm_picker_selection";
  });
  // The picker's query is the one row here with an arrows handler, which moves the selection by
  // `delta` while the text keeps the focus.
  picker.arrows = [](SelvorApp &app, int delta) {
    git(app).move_picker_selection(app, delta);
    return "move_picker_selection";
  };
  FieldKindRow message = with_enter(K::GitCommitMessage, message_enter);
  message.mode = input::InputMode::full;
  // Tab walks on to the next field, as the one-line fields do.
  message.passes_tab = true;
  return {message,
          with_enter(K::GitBranchName,
                     [](SelvorApp &app, EnterKey) {
                       git(app).create_branch(app);
                       return "create_branch";
                     }),
          picker,
          changes,
          with_enter(K::GitStashMessage,
                     [](SelvorApp &app, EnterKey) {
                       git(app).run_stash_action(app);
                       return "run_stash_action";
                     }),
          with_enter(K::GitSecret,
                     [](SelvorApp &app, EnterKey) {
                       git(app).submit_git_secret(app);
                       return "submit_git_secret";
                     }),
          with_enter(K::GitRemoteUrl, [](SelvorApp &app, EnterKey) {
            git(app).submit_git_remote_url(app);
            return "submit_git_remote_url";
          })};
}

const std::array<FieldKindRow, 7> rows = make_rows();

} // namespace

// The span points at the file's constant array, which lives as long as the program, so callers may
// keep it.
std::span<const FieldKindRow> git_field_kinds() { return rows; }

} // namespace selvor::shell
