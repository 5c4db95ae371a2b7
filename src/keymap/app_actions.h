#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gui {
class Action;
struct ActionType;
} // namespace gui

namespace selvor {

// The number of an application action in the fixed catalogue order; 34 means none.
using AppActionIndex = std::uint8_t;
inline constexpr AppActionIndex app_action_count = 34;
inline constexpr AppActionIndex no_app_action = 34;

const gui::ActionType &app_action_type(AppActionIndex index);

// Adds every action type of the system to the framework's registry (once, before start): 34
// "selvor::", 44 "text_input::" and 7 "menu::" actions, the application's first in index order.
void register_selvor_actions();

// The index of an application action, by type identity; 34 for any other action.
AppActionIndex app_action_index_of(const gui::Action &action);

// The registered name ("selvor::SendRequest"), display name ("Send Request") and keymap id
// ("sendRequest") of an application action.
std::string_view app_action_full_name(AppActionIndex index);
std::string_view app_action_display_name(AppActionIndex index);
std::string_view app_action_keymap_id(AppActionIndex index);

// Resolves a name of keymap text: the full name, a camelCase id or the alternative
// namespaced name. Exact and case-sensitive.
std::optional<AppActionIndex> app_action_from_name(std::string_view name);

// The keymap settings page's groups, in order, each with its indexes ascending.
struct KeymapActionGroup {
  std::string_view title;
  AppActionIndex first;
  AppActionIndex last; // inclusive
};
std::span<const KeymapActionGroup> keymap_action_groups();

// Ctrl and a digit switch tabs; this is the label of that range.
inline constexpr std::string_view tab_group_label = "Ctrl+1 - Ctrl+8";
inline constexpr AppActionIndex switch_to_tab_group = 5;

} // namespace selvor
