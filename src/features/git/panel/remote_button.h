#pragma once

#include "domain/git/git_status.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/element.h"

#include <cstdint>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}
namespace selvor::collection_git {
struct GitPanelState;
}
namespace selvor::components {
struct ShellColors;
}

namespace selvor::ui::git {

// How the branch stands against its upstream, and what a press on the button does.
struct RemoteButtonState {
  enum class Action : std::uint8_t { push, pull, fetch };
  std::string label;
  std::optional<std::string> icon;
  bool counts = false;
  std::string tooltip;
  Action action = Action::push;
  bool operator==(const RemoteButtonState &) const = default;
};
RemoteButtonState remote_button_state(const std::optional<::selvor::git::BranchHeader> &header,
                                      bool remotes_configured);

// "git-remote" with its counts or icon, and the chevron "git-remote-menu"; its spinner turns
// with `animations`. `in_diff_page` tells the diff page's button from the panel's.
gui::AnyElement render_remote_status_button(const collection_git::GitPanelState &git,
                                            bool animations, const components::ShellColors &sc,
                                            const GitColors &c, const GitUpdate &update,
                                            bool in_diff_page = false);

} // namespace selvor::ui::git
