#pragma once

#include "shell/shell_state.h"

#include <optional>
#include <vector>

namespace selvor {
struct SessionDocument;
}

namespace selvor::shell {

TabKey active_tab_key(const ShellState &s);

// A tab of the title-bar strip is squeezed no narrower than this; the active one, whose close
// button shows, this much more.
inline constexpr float strip_tab_min_width = 112;
inline constexpr float active_strip_tab_extra = 22;
// The signs at both ends of a strip too narrow for its tabs.
inline constexpr float strip_sign_width = 34;

// How the strip's tabs sit in its room, from the room and scroll of the last frame.
struct TabStripFit {
  // The tabs do not all fit at their narrowest: the signs stand at both ends.
  bool signs = false;
  // Then the width each tab is given so that a whole number of them fills the room left, the
  // active one wider by its extra.
  std::optional<float> tab_width;
  // The tabs, in strip order, cut or hidden before the strip's left end and after its right.
  std::size_t hidden_before = 0;
  std::size_t hidden_after = 0;
  // The active tab is one of them.
  bool active_cut = false;
};
TabStripFit fit_tab_strip(const ShellState &s);
// Every tab of the title-bar strip in display order.
std::vector<TabKey> tab_strip_order(const ShellState &s);

// The active request tab, or a shared blank tab when the active id names none.
const RequestTab &active_request_tab(const ShellState &s);
// The tab a per-request setter edits: a new blank tab when none is open, else the tab with
// the active id. None when the active id names no open tab: nothing is edited then, since the
// views show the blank tab and an edit of the first tab would change a request not on screen.
RequestTab *active_request_tab_mut(ShellState &s);

void new_request_tab(ShellState &s);
void activate_request_tab(ShellState &s, const std::string &id);
void activate_tab(ShellState &s, const TabKey &key);
void cycle_tab(ShellState &s, int delta);
void select_tab_by_index(ShellState &s, std::size_t index);
void switch_to_last_tab(ShellState &s);
void move_active_tab(ShellState &s, int delta);
// Moves request tab `id` to the place of request tab `onto`; false when either is not open or
// they are the same.
bool move_request_tab_onto(ShellState &s, const std::string &id, const std::string &onto);
void close_tab(ShellState &s, const std::string &id);
// `slot`: where the request tab stood among the request tabs (the end when not given).
void remember_closed_tab(ShellState &s, std::optional<RequestTab> tab,
                         std::optional<RunnerTab> runner,
                         std::uint64_t slot = static_cast<std::uint64_t>(-1));
bool reopen_last_closed_tab(ShellState &s);
void duplicate_active_tab(ShellState &s);
void scroll_to_active_tab(ShellState &s);

// Each request tab shows its own request and response panels (a new tab opens on Params and
// Body): the panels shown go back to the tab they belonged to and the active tab's come out. Called
// when the active tab changes, and each frame for the paths that change it elsewhere.
void hand_request_panel_to_active_tab(ShellState &s);
// The panel `tab` shows: the window's for the tab it belongs to, else the tab's own.
std::uint8_t request_panel_of(const ShellState &s, const RequestTab &tab);
// Each restored tab's panel from the session; a tab stored without one (files written before
// tabs kept their own) takes the session's one panel.
void restore_request_panels(ShellState &s, const SessionDocument &session);

} // namespace selvor::shell
