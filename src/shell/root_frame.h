#pragma once

#include "gui/element/element.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"
#include "shell/shell_state.h"
#include "shell/view_update.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gui {
class Window;
}

namespace selvor::ui {

// Runs `fn` on the live shell state; does nothing once the root view is gone.
using ShellUpdate = std::function<void(const std::function<void(shell::ShellState &)> &)>;

// What the title bar shows besides the shell state.
struct TitleBarModel {
  float sidebar_width = 240;
  bool sidebar_collapsed = false;
  // The active workspace's name, "Default" when there is none.
  std::string workspace_name = "Default";
  // The open project's collection name, when it is in the library.
  std::optional<std::string> project_name;
  std::function<void(gui::Window &)> open_workspace_switcher;
  std::function<void(gui::Window &)> toggle_project_picker;
};

// The element builders of the neighbours that the root places.
struct RootSlots {
  std::function<gui::AnyElement(gui::Window &)> tab_strip;
  std::function<gui::AnyElement(gui::Window &)> main_layout;
  std::function<gui::AnyElement(gui::Window &)> status_bar;
  // The git views' branch picker in its popover form, for the commit modal's footer.
  std::function<gui::AnyElement()> git_picker_popover;
  // The sync views' environment-key dialog, and the settings page's encryption sub-page at its
  // form (0 to 3).
  std::function<gui::AnyElement(gui::Window &)> env_encryption_dialog;
  std::function<gui::AnyElement(std::uint8_t subform, gui::Window &)> env_encryption_form;
  // The sync views' card while the sync waits for the user (connecting, a choice, a missing
  // repository); none at other steps.
  std::function<std::optional<gui::AnyElement>(gui::Window &)> sync_prompt_card;
};

// Everything one frame of the root reads.
struct RootFrame {
  shell::ShellState &shell;
  const ShellColors &colors;
  TitleBarModel title;
  RootSlots slots;
  ShellUpdate update;
  // Parts of the tree drawn (IDLE_STAGE): title bar from 1, main layout from 2, status bar
  // from 5.
  std::uint8_t idle_stage = 255;
  // The display text of an app action's key binding ("selvor::CloseApp"), none when unbound.
  std::function<std::optional<std::string>(std::string_view action)> shortcut_label;
  // A collection's name in the library, none when no collection has the id.
  std::function<std::optional<std::string>(const std::string &id)> collection_name;
  // The delete (or unlink) confirmation waits for its second Enter.
  std::function<bool(bool unlink)> confirmation_armed;
  // The settings and theme values the per-frame upkeep reads.
  bool animations = true;
  WindowBackground theme_background = WindowBackground::opaque;
  std::size_t response_panel = 0;
  // The hosted input of a field, made on first use; none where fields are not hosted.
  std::function<std::optional<gui::Entity<input::TextInput>>(FieldId)> field_input = {};
  // A change of the app that redraws the window, for the pieces of the views placed in the
  // root's overlays; none where no app is drawn.
  shell::ViewUpdate app_update = {};
};

} // namespace selvor::ui
