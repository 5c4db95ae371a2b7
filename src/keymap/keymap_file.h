#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/json/value.h"
#include "domain/records/keymap_preset.h"

namespace selvor {

std::string_view keymap_preset_name(KeymapPreset preset); // "Selvor", "Bruno", ...

// Which family of embedded documents a build uses.
enum class KeymapPlatform : std::uint8_t { macos = 0, linux = 1, windows = 2 };

// This build runs on Linux: "keymaps/default-linux.json" and the Linux presets.
inline constexpr KeymapPlatform current_keymap_platform = KeymapPlatform::linux;

std::string_view default_keymap_path(KeymapPlatform platform);
// None for the Selvor preset, which has no document.
std::optional<std::string> preset_keymap_path(KeymapPlatform platform, KeymapPreset preset);

// The text of one of the nine embedded keymap documents; none for any other path.
std::optional<std::string_view> embedded_keymap_text(std::string_view path);

// One element of a keymap document.
struct KeymapFileSection {
  std::optional<std::string> context; // absent, null or blank: everywhere
  bool use_key_equivalents = false;   // accepted and ignored
  // Keystroke text and action value, in order of appearance; a name given twice keeps its
  // first position and its last value.
  std::vector<std::pair<std::string, JsonValue>> bindings;
};

// The sections of a document, or "Failed to parse keymap JSON: " and the reader's message.
std::expected<std::vector<KeymapFileSection>, Error> parse_keymap_sections(std::string_view text);

// Whether the context text is absent or only blanks.
bool is_blank_context(const std::optional<std::string> &context);

// The action name a binding value gives (a string, or an array whose first element is a
// string), or none.
std::optional<std::string_view> binding_action_name(const JsonValue &value);

} // namespace selvor
