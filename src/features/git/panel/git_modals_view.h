#pragma once

#include "gui/element/element.h"
#include "shell/root_frame.h"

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

} // namespace selvor::ui
