/*
 * Holds the action catalogue as parallel tables joined by position: one gives the names used in
 * the interface and in keymap text, the other the action types that are registered and compared.
 * An AppActionIndex selects the same action in both, and the settings groups are ranges of that
 * index. Lookups from an action or a name scan the application part of the tables and return the
 * index, which the accessors then turn back into a type or a name.
 */
#include "keymap/app_actions.h"

#include "gui/keymap/action.h"

namespace selvor {
namespace {

// The names of one action apart from its registered name, which stands in action_types at the same
// index. All but display_name are accepted by app_action_from_name.
struct AppActionRecord {
  std::string_view display_name;
  std::string_view keymap_id;
  std::string_view other_id; // a second camelCase id, or empty
  std::string_view alternative_name;
};

// A row's position is its index, so a new or moved row needs the same change in action_types, in
// the group ranges and in switch_to_tab_group, which expects row 5. Too many rows fail to compile,
// but a missing one only leaves an empty record at the end.
constexpr std::array<AppActionRecord, app_action_count> app_actions{{
    {"Close Tab", "closeTab", "", "tabs::CloseTab"},
    {"Close All Tabs", "closeAllTabs", "", "tabs::CloseAllTabs"},
    {"Save", "save", "", "tabs::Save"},
    {"Save All Tabs", "saveAllTabs", "", "tabs::SaveAllTabs"},
    {"Reopen Last Closed Tab", "reopenLastClosedTab", "", "tabs::ReopenLastClosedTab"},
    {"Switch to Tab at Position", "switchToTabAtPosition", "switchToTabGroup",
     "tabs::SwitchToTabGroup"},
    {"Switch to Last Tab", "switchToLastTab", "", "tabs::SwitchToLastTab"},
    {"Switch to Previous Tab", "switchToPreviousTab", "", "tabs::SwitchToPreviousTab"},
    {"Switch to Next Tab", "switchToNextTab", "", "tabs::SwitchToNextTab"},
    {"Move Tab Left", "moveTabLeft", "", "tabs::MoveTabLeft"},
    {"Move Tab Right", "moveTabRight", "", "tabs::MoveTabRight"},
    {"Search Sidebar", "sidebarSearch", "", "sidebar::Search"},
    {"Copy Item", "copyItem", "", "sidebar::CopyItem"},
    {"Paste Item", "pasteItem", "", "sidebar::PasteItem"},
    {"Clone Item", "cloneItem", "", "sidebar::CloneItem"},
    {"Rename Item", "renameItem", "", "sidebar::RenameItem"},
    {"Collapse Sidebar", "collapseSidebar", "", "sidebar::Collapse"},
    {"Send Request", "sendRequest", "", "request::Send"},
    {"Change Orientation", "changeLayout", "", "request::ChangeLayout"},
    {"Focus URL Bar", "focusUrl", "", "request::FocusUrl"},
    {"Show Cookies", "showCookies", "", "request::ShowCookies"},
    {"Open Collection", "openCollection", "", "collections::Open"},
    {"Import Collection", "importCollection", "", "collections::Import"},
    {"Edit Environment", "editEnvironment", "", "environment::Edit"},
    {"New Request", "newRequest", "", "request::New"},
    {"Global Search", "globalSearch", "", "search::Global"},
    {"Toggle Code Panel", "toggleCodePanel", "", "view::ToggleCodePanel"},
    {"Select Theme", "selectTheme", "", "view::SelectTheme"},
    {"Open in Terminal", "openTerminal", "", "terminal::Open"},
    {"Focus Git Panel", "gitFocusPanel", "", "git::FocusPanel"},
    {"Stage Selected File", "gitStageEntry", "", "git::StageAndNext"},
    {"Unstage Selected File", "gitUnstageEntry", "", "git::UnstageAndNext"},
    {"Open Preferences", "openPreferences", "", "preferences::Open"},
    // The id the presets use; "closeApp" resolves too.
    {"Close/Quit", "closeBruno", "closeApp", "app::Close"},
}};

// Application actions first, in index order, then text input and menu actions.
constexpr std::array<gui::ActionType, 85> action_types{{
    {"selvor::CloseTab"},
    {"selvor::CloseAllTabs"},
    {"selvor::Save"},
    {"selvor::SaveAllTabs"},
    {"selvor::ReopenLastClosedTab"},
    {"selvor::SwitchToTabGroup"},
    {"selvor::SwitchToLastTab"},
    {"selvor::SwitchToPreviousTab"},
    {"selvor::SwitchToNextTab"},
    {"selvor::MoveTabLeft"},
    {"selvor::MoveTabRight"},
    {"selvor::SidebarSearch"},
    {"selvor::CopyItem"},
    {"selvor::PasteItem"},
    {"selvor::CloneItem"},
    {"selvor::RenameItem"},
    {"selvor::CollapseSidebar"},
    {"selvor::SendRequest"},
    {"selvor::ChangeLayout"},
    {"selvor::FocusUrl"},
    {"selvor::ShowCookies"},
    {"selvor::OpenCollection"},
    {"selvor::ImportCollection"},
    {"selvor::EditEnvironment"},
    {"selvor::NewRequest"},
    {"selvor::GlobalSearch"},
    {"selvor::ToggleCodePanel"},
    {"selvor::SelectTheme"},
    {"selvor::OpenTerminal"},
    {"selvor::GitFocusPanel"},
    {"selvor::GitStageEntry"},
    {"selvor::GitUnstageEntry"},
    {"selvor::OpenPreferences"},
    {"selvor::CloseApp"},
    {"text_input::Backspace"},
    {"text_input::Backtab"},
    {"text_input::Cancel"},
    {"text_input::Copy"},
    {"text_input::Cut"},
    {"text_input::Delete"},
    {"text_input::DeleteLine"},
    {"text_input::DeleteToBeginningOfLine"},
    {"text_input::DeleteToEndOfLine"},
    {"text_input::DeleteToNextWordEnd"},
    {"text_input::DeleteToPreviousWordStart"},
    {"text_input::Indent"},
    {"text_input::MoveDown"},
    {"text_input::MoveLeft"},
    {"text_input::MoveLineDown"},
    {"text_input::MoveLineUp"},
    {"text_input::MoveRight"},
    {"text_input::MoveToBeginning"},
    {"text_input::MoveToBeginningOfLine"},
    {"text_input::MoveToEnd"},
    {"text_input::MoveToEndOfLine"},
    {"text_input::MoveToNextWordEnd"},
    {"text_input::MoveToPreviousWordStart"},
    {"text_input::MoveUp"},
    {"text_input::Newline"},
    {"text_input::Outdent"},
    {"text_input::Paste"},
    {"text_input::Redo"},
    {"text_input::SelectAll"},
    {"text_input::SelectDown"},
    {"text_input::SelectLeft"},
    {"text_input::SelectLine"},
    {"text_input::SelectRight"},
    {"text_input::SelectToBeginning"},
    {"text_input::SelectToBeginningOfLine"},
    {"text_input::SelectToEnd"},
    {"text_input::SelectToEndOfLine"},
    {"text_input::SelectToNextWordEnd"},
    {"text_input::SelectToPreviousWordStart"},
    {"text_input::SelectUp"},
    {"text_input::ShowCharacterPalette"},
    {"text_input::Tab"},
    {"text_input::ToggleComments"},
    {"text_input::Undo"},
    {"menu::Cancel"},
    {"menu::Confirm"},
    {"menu::SecondaryConfirm"},
    {"menu::SelectFirst"},
    {"menu::SelectLast"},
    {"menu::SelectNext"},
    {"menu::SelectPrevious"},
}};

// The ranges follow each other without gaps from 0 to 33, so each application action is in exactly
// one group. Both ends count: 17 to 20 is four actions. An action inserted in the middle shifts
// the bounds of the groups after it.
constexpr std::array<KeymapActionGroup, 9> groups{{
    {"Tabs", 0, 10},
    {"Sidebar", 11, 16},
    {"Requests", 17, 20},
    {"Collections & Environment", 21, 24},
    {"Search", 25, 25},
    {"View", 26, 27},
    {"Developer Tool", 28, 28},
    {"Git", 29, 31},
    {"Others", 32, 33},
}};

} // namespace

// The index must be below app_action_count, and nothing checks it: no_app_action (34) would give
// the first text input action, since the table goes on past the application's part.
const gui::ActionType &app_action_type(AppActionIndex index) { return action_types[index]; }

// Registers the whole table, so text input and menu actions can be found by name in the registry
// although they have no application index.
void register_selvor_actions() { gui::action_registry().add(action_types); }

AppActionIndex app_action_index_of(const gui::Action &action) {
  // Stops at app_action_count rather than at the table's end. Otherwise text_input::Copy would
  // come back as 37, which is no valid index for the name tables.
  for (AppActionIndex i = 0; i < app_action_count; ++i)
    if (action.is(action_types[i]))
      return i;
  return no_app_action;
}

std::string_view app_action_full_name(AppActionIndex index) { return action_types[index].name; }
// Here no_app_action is already past the end of the table, so callers must test for it first.
std::string_view app_action_display_name(AppActionIndex index) {
  return app_actions[index].display_name;
}
// Gives the main id only. Index 5 yields "switchToTabAtPosition", although "switchToTabGroup"
// resolves to 5 as well.
std::string_view app_action_keymap_id(AppActionIndex index) { return app_actions[index].keymap_id; }

// Tries the names of each action in turn, and the first match wins. "selvor::SwitchToTabGroup",
// "switchToTabAtPosition", "switchToTabGroup" and "tabs::SwitchToTabGroup" all give 5. Display
// names are not accepted, and text input and menu names give nullopt.
std::optional<AppActionIndex> app_action_from_name(std::string_view name) {
  for (AppActionIndex i = 0; i < app_action_count; ++i) {
    const AppActionRecord &r = app_actions[i];
    // The test for an empty other_id matters: without it an empty name would equal the missing
    // second id of row 0 and resolve to Close Tab.
    if (name == action_types[i].name || name == r.keymap_id || name == r.alternative_name ||
        (!r.other_id.empty() && name == r.other_id))
      return i;
  }
  return std::nullopt;
}

// The span views a static table, so it stays valid for the whole run.
std::span<const KeymapActionGroup> keymap_action_groups() { return groups; }

} // namespace selvor
