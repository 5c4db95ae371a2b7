#pragma once

#include "components/palette.h"
#include "domain/records/keymap_preset.h"
#include "features/settings/keymap_page.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "input/text_input.h"
#include "shell/view_update.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace selvor::ui {

// What the Keymap section shows: the base keymap and its menu, whether any shortcut is
// overridden, the recording's refusal, the search field and the rows it keeps.
struct KeymapPageInputs {
  KeymapPreset preset{};
  bool preset_menu_open = false;
  std::optional<std::size_t> hovered_preset;
  bool overridden = false;
  std::string recording_message;
  bool search_focused = false;
  std::optional<gui::Entity<input::TextInput>> search_input;
  // Lower-cased.
  std::string search;
  std::vector<settings::KeymapGroupRows> groups;
};

// The Keymap section: the base keymap, the reset card, the search and every shortcut row.
gui::AnyElement render_keymap_page(const KeymapPageInputs &in, const components::ShellColors &c,
                                   const shell::ViewUpdate &update);

} // namespace selvor::ui
