// The git panel's views read from the app: each gathers what its narrow view takes and calls it.
#include "app/selvor_app.h"
#include "features/git/git_menus.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/git_panel_view.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/panel/remote_button.h"
#include "features/git/panel_actions.h"
#include "features/themes/themes.h"
#include "shell/shell_colors.h"

namespace selvor::ui::git {

namespace cg = collection_git;

GitColors git_colors(const SelvorApp &app) { return git_colors_of(theme_colors(app)); }

AvatarSource avatar_source(const SelvorApp &app) { return avatar_source(cg::panel(app)); }

CommitButtonLook commit_button_look(const SelvorApp &app) {
  return commit_button_look(cg::panel(app), cg::commit_blocker(app));
}

gui::AnyElement render_remote_status_button(const SelvorApp &app, const GitColors &c,
                                            const GitUpdate &update) {
  return render_remote_status_button(cg::panel(app), app.settings.animations,
                                     shell_colors_of(theme_colors(app)), c, update);
}

std::optional<cg::ChangesMenuState> panel_menu_state(const SelvorApp &app) {
  const auto &view = cg::panel(app).view;
  if (!view.panel_menu_open)
    return std::nullopt;
  std::optional<cg::ChangesScope> scope;
  if (view.panel_menu_folder)
    scope = cg::ChangesScope{view.panel_menu_folder->first, view.panel_menu_folder->second};
  return cg::changes_menu_state(app, scope);
}

std::optional<gui::AnyElement> changes_context_menu(const SelvorApp &app, const GitColors &c,
                                                    const GitUpdate &update) {
  return changes_context_menu(cg::panel(app), panel_menu_state(app), c, update);
}

} // namespace selvor::ui::git
