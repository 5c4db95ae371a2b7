#pragma once

#include "features/git/git_repository_services.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/element.h"
#include "shell/root_frame.h"

#include <string>

namespace selvor::ui {

// The git modals over the window, each drawn while its overlay flag is set and the git state
// has something to show.
gui::AnyElement render_git_commit_modal(RootFrame &f, gui::Window &window);
gui::AnyElement render_git_stash_modal(RootFrame &f, gui::Window &window);
gui::AnyElement render_git_remote_log(RootFrame &f, gui::Window &window);
gui::AnyElement render_git_credential_modal(RootFrame &f, gui::Window &window);
gui::AnyElement render_git_confirm_modal(RootFrame &f, gui::Window &window);

// A hosted single-line or multi-line field showing the model text of `id`.
gui::AnyElement modal_field(RootFrame &f, FieldId id, const std::string &placeholder,
                            bool masked = false);

// What the git modals show besides the frame, gathered by their caller.
struct GitModalsInputs {
  GitModalsView view;
  git::GitColors colors;
  // The model texts of the commit message, the stash message and the question's answer.
  std::string commit_message, stash_message, answer;
};
GitModalsInputs git_modals_inputs(const SelvorApp &app);

// The same modals drawn from their inputs, and the field showing `model`.
gui::AnyElement draw_git_commit_modal(const GitModalsInputs &in, RootFrame &f);
gui::AnyElement draw_git_stash_modal(const GitModalsInputs &in, RootFrame &f);
gui::AnyElement draw_git_remote_log(const GitModalsInputs &in, RootFrame &f);
gui::AnyElement draw_git_credential_modal(const GitModalsInputs &in, RootFrame &f);
gui::AnyElement draw_git_confirm_modal(const GitModalsInputs &in, RootFrame &f);
gui::AnyElement hosted_modal_field(RootFrame &f, FieldId id, const std::string &model,
                                   const std::string &placeholder, bool masked = false);

} // namespace selvor::ui
