#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "keymap/shortcut_table.h"

namespace selvor {

// The three comment lines every rewrite of keymap.json starts with.
std::string user_keymap_header();

// The application shortcuts that the Workspace-level sections of the file re-bind, or the
// parse error line.
std::expected<std::map<AppActionIndex, KeyShortcut>, Error>
read_shortcut_overrides(std::string_view text);

// The file's new text for these overrides, keeping everything the user wrote that does not
// re-bind a single application shortcut (other sections, other bindings, chords, comments).
std::expected<std::string, Error> sync_user_keymap_text(std::optional<std::string_view> text,
                                                        const ShortcutOverrides &overrides);

} // namespace selvor
