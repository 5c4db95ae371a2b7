#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/keymap/key_binding.h"
#include "keymap/app_actions.h"
#include "keymap/keymap_file.h"

namespace gui {
class App;
class Keymap;
} // namespace gui

namespace selvor {

// Source numbers of built bindings.
inline constexpr gui::KeyBindingSource user_binding_source = 0;
inline constexpr gui::KeyBindingSource preset_binding_source = 2;
inline constexpr gui::KeyBindingSource default_binding_source = 3;

struct LoadedBindings {
  std::vector<gui::KeyBinding> bindings;
  std::vector<std::string> errors; // one line per problem
};

// The bindings of one document in document order; problems become error lines and the rest
// still loads.
LoadedBindings load_keymap_bindings(std::string_view text, gui::KeyBindingSource source);

// Default bindings, unbind bindings for the actions the preset re-binds, preset bindings,
// user bindings: later ones win over earlier ones of equal context depth.
LoadedBindings build_key_bindings(KeymapPlatform platform, KeymapPreset preset,
                                  std::optional<std::string_view> user_text);

// Builds for this platform and makes the result the application's only bindings, in one step
// that tells the framework the keymap changed.
std::vector<std::string>
apply_key_bindings(KeymapPreset preset, std::optional<std::string_view> user_text, gui::App &app);

// The label of the action's effective binding in the live keymap; empty when it has none.
std::string live_shortcut_label(AppActionIndex index, const gui::Keymap &keymap);

} // namespace selvor
