#pragma once

#include "gui/element/div.h"
#include "gui/element/scroll_handle.h"
#include "input/field_id.h"
#include "shell/root_frame.h"

#include <functional>
#include <string>

namespace selvor::ui {

// The pieces the switcher overlays share: a 440 px panel under a dimmed backdrop, a search
// row with its hosted field, dividers and a footer line.
gui::Div switcher_panel(std::string id, const ShellColors &c);
// `icon` puts the search glass before the field.
gui::AnyElement switcher_search_row(RootFrame &f, FieldKind field, bool icon = true,
                                    float text_size = 12.5f);
gui::AnyElement switcher_divider(const ShellColors &c);
// The entries as a virtual list of rows of one height (only those in view are built), as tall
// as its rows up to what the panel leaves it.
inline constexpr float switcher_row_height = 34;
// The environment switcher's rows are a pixel lower than the workspace switcher's.
inline constexpr float env_switcher_row_height = 33;
gui::AnyElement switcher_list(std::string id, std::size_t count, const gui::ScrollHandle &scroll,
                              std::function<gui::AnyElement(std::size_t)> row,
                              float row_height = switcher_row_height);
gui::AnyElement switcher_footer(std::string text, const ShellColors &c);
// The scrim: stops the wheel, and a press on it (outside the panel) runs `close`.
gui::AnyElement switcher_overlay(std::string id, std::function<void(gui::Window &)> close,
                                 gui::AnyElement panel);

} // namespace selvor::ui
