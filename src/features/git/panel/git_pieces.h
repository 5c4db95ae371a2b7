#pragma once

#include "components/button.h"
#include "components/click.h"
#include "components/tri_state_checkbox.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/geometry/color.h"
#include "shell/view_update.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
struct ThemeColors;
} // namespace selvor

namespace selvor::ui::git {

// The colours of the git views, by the theme keys they come from.
struct GitColors {
  gui::Hsla text, text_muted, text_placeholder, text_disabled, text_accent;
  gui::Hsla border, border_variant, border_focused, panel_focused_border;
  gui::Hsla editor_background, panel_background, elevated_surface;
  gui::Hsla element_background, element_hover, element_active, element_selected;
  gui::Hsla info, error, warning, created, shadow;
  gui::Hsla vcs_added, vcs_modified, vcs_deleted, vcs_conflict;
  bool dark = false;
};
GitColors git_colors_of(const ThemeColors &theme);
GitColors git_colors(const SelvorApp &app);

// The update handle of the git views: the shell's, which also takes a change that needs the
// app alone. Made from `shell::view_update_of`, or from a function that runs such changes
// (a handle made so runs those only).
class GitUpdate {
public:
  using AppOnly = std::function<void(SelvorApp &)>;
  GitUpdate() = default;
  GitUpdate(shell::ViewUpdate update) : update_(std::move(update)) {}
  template <class F>
  requires(std::is_invocable_v<F &, const AppOnly &> &&
           !std::is_invocable_v<F &, const shell::AppChange &>) GitUpdate(F run)
      : app_only_(std::move(run)) {}

  void operator()(const AppOnly &change) const;
  explicit operator bool() const { return update_ || app_only_; }

private:
  shell::ViewUpdate update_;
  std::function<void(const AppOnly &)> app_only_;
};

// A tooltip with a title and, when given, a key hint beside it.
std::function<gui::AnyElement(gui::Window &)> text_tooltip(const GitColors &c, std::string title,
                                                           std::string meta = {});

// The tooltip with a second, muted line (such as "Hold alt to force delete") and key hints.
std::function<gui::AnyElement(gui::Window &)> meta_tooltip(const GitColors &c, std::string title,
                                                           std::optional<std::string> meta,
                                                           std::vector<std::string> key_hints);
// The border of a changes row: outlined when both flags hold, else transparent.
gui::Div git_row_frame(bool outlined, bool shown, const GitColors &c);
// Right when collapsed, down otherwise; 12 px.
gui::Div chevron_icon(bool collapsed, gui::Hsla color);
// An icon with a plain decimal count beside it.
gui::Div icon_with_count(const std::string &icon, std::uint64_t count, const GitColors &c);
// The dimmed full-window layer of the git modals, its child centred; a press on it closes the
// stash dialog (emptying its message) and the remote output log.
gui::Div modal_backdrop(std::string id, GitUpdate update);
// The card of a git modal; presses inside it stop there.
gui::Div modal_card(const GitColors &c, float width);
gui::Div modal_message_text(std::string text, const GitColors &c);

// The 16 px text buttons of the panel's target line (the target, the branch): no frame, the
// hover fill.
components::ButtonLook header_button_look(const GitColors &c);

// The three-state box's colours from the git views' own.
components::TriStateColors tri_state_colors(const GitColors &c);

// 1234567 as "1,234,567".
std::string grouped_count(std::uint64_t n);
// "+ 12" and "‒ 3", each with a thin space, in the created and error colours.
gui::Div diff_stat_counts(std::uint64_t added, std::uint64_t removed, const GitColors &c);

// The small outlined button of the panel: 22 px, 12 px label. `on_press` empty: not live,
// with the not-allowed cursor.
gui::Div git_button(std::string id, std::string label, const GitColors &c,
                    std::function<void(gui::Window &)> on_press);
// The same button without its outline and background, for an action beside a notice text.
gui::Div git_plain_button(std::string id, std::string label, const GitColors &c,
                          std::function<void(gui::Window &)> on_press);
// A 22 px square icon button.
gui::Div git_icon_button(std::string id, const std::string &icon, const GitColors &c,
                         std::function<void(gui::Window &)> on_press,
                         components::Acts acts = components::Acts::on_press);

// The Ctrl-, Super-, Alt-, Shift- prefix of a key hint, in that order, each once.
std::string modifier_prefix_text(const std::vector<std::string> &modifiers);
// "pageup" gives "PageUp"; any other key its first letter upper-cased.
std::string key_display_name(std::string_view key);
// "ctrl-shift-enter" as "Ctrl-Shift-Enter", "ctrl--" as "Ctrl--"; an empty text as "-".
std::string key_hint_text(std::string_view keystroke);

} // namespace selvor::ui::git
