/*
 * Turns the branch's standing against its upstream into one split button: the main half runs the
 * suggested remote operation, the chevron opens the remote menu. remote_button_state picks label,
 * icon, tooltip and action from the header alone; render_remote_status_button adds what the panel
 * is doing now, such as a running operation or an open menu. Presses change nothing here directly:
 * each goes through `update`, which hands the app to the operation or menu toggle.
 */
#include "features/git/panel/remote_button.h"

#include "components/click.h"
#include "components/palette.h"
#include "components/spinner_icon.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/git_menu.h"
#include "features/git/panel/panel_view_actions.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui::git {

namespace cg = collection_git;

// The first matching case wins, so the order is the rule: a gone upstream comes before any count,
// and behind comes before ahead. With ahead 2 and behind 1 the result is Pull, and its tooltip
// mentions both sides. A missing header is read as a default one.
RemoteButtonState remote_button_state(const std::optional<::selvor::git::BranchHeader> &header,
                                      bool remotes_configured) {
  using A = RemoteButtonState::Action;
  const ::selvor::git::BranchHeader h = header.value_or(::selvor::git::BranchHeader{});
  if (h.upstream_gone)
    return {"Republish", "expand_up.svg", false,
            "Upstream branch is gone \u00b7 re-publish branch to remote \u00b7 git push "
            "--set-upstream",
            A::push};
  if (h.upstream && h.behind > 0)
    return {"Pull", std::nullopt, true,
            h.ahead > 0 ? "Ahead and behind remote \u00b7 Pull \u00b7 git pull"
                        : "Behind remote \u00b7 Pull \u00b7 git pull",
            A::pull};
  if (h.upstream && h.ahead > 0)
    return {"Push", std::nullopt, true,
            "Ahead of remote \u00b7 push committed changes \u00b7 git push", A::push};
  if (h.upstream)
    return {"Fetch", "arrow_circle.svg", false,
            "Not Ahead or Behind \u00b7 fetch updates from remote \u00b7 git fetch", A::fetch};
  if (remotes_configured)
    return {"Publish", "expand_up.svg", false,
            "No Remote Upstream \u00b7 publish branch to remote \u00b7 git push --set-upstream",
            A::push};
  return {"Publish", "expand_up.svg", false,
          "No remote configured for repository \u00b7 add one and publish the branch", A::push};
}

gui::AnyElement render_remote_status_button(const cg::GitPanelState &git, bool animations,
                                            const components::ShellColors &sc, const GitColors &c,
                                            const GitUpdate &update, bool in_diff_page) {
  std::optional<::selvor::git::BranchHeader> header;
  if (git.status)
    header = git.status->header;
  const RemoteButtonState state = remote_button_state(header, !git.remotes.empty());
  // Any running operation blocks the main half, but only the three remote ones named below,
  // matched by their exact text, mute the label and show the spinner.
  const bool busy = git.operation.has_value();
  const bool spinning = busy && (*git.operation == "Pulling" || *git.operation == "Pushing" ||
                                 *git.operation == "Fetching");
  auto main =
      split_main(gui::div()
                     .id("git-remote")
                     .accessible({.role = gui::AccessRole::push_button, .name = state.label}),
                 spinning ? c.text_muted : c.text, state.tooltip, !busy, c);
  if (state.counts && header) {
    if (header->behind > 0)
      main.child(icon_with_count("arrow_down.svg", header->behind, c));
    if (header->ahead > 0)
      main.child(icon_with_count("arrow_up.svg", header->ahead, c));
  }
  // The spinner takes the place of the icon, while counts added above stay beside it.
  if (spinning)
    main.child(components::spinner_icon("git-remote-spinner", animations, sc));
  else if (!state.counts && state.icon)
    main.child(gui::svg("icons/stock/" + *state.icon).size(12).color(c.text_muted));
  main.child(gui::text(state.label));
  // The action is copied into the handler, so a press does what the label drawn in this frame
  // promised. Push, Publish and Republish share the last branch.
  if (!busy)
    components::on_left_click(main, [update, action = state.action](gui::Window &) {
      update([action](SelvorApp &a) {
        using A = RemoteButtonState::Action;
        if (action == A::pull)
          cg::start_pull(a, false);
        else if (action == A::fetch)
          cg::start_fetch(a, false);
        else
          cg::start_push(a, std::nullopt);
      });
    });
  // The panel's and the diff page's buttons share one open flag; the second flag tells which of
  // them draws the menu.
  const bool open = git.view.remote_menu_open && git.view.remote_menu_in_diff_page == in_diff_page;
  auto chevron = split_chevron(
      "git-remote-menu", "Remote options", open, c,
      [update, in_diff_page](gui::Window &) {
        update([in_diff_page](SelvorApp &a) { cg::toggle_remote_menu(a, in_diff_page); });
      },
      components::Acts::on_click);
  std::optional<gui::AnyElement> menu;
  if (open)
    menu = render_remote_menu(git, c, update);
  return split_button(std::move(main), std::move(chevron), c, std::move(menu));
}

} // namespace selvor::ui::git
