#pragma once

#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"

#include <cstdint>
#include <optional>
#include <string>

namespace selvor::ui::git_graph {

// The detail pane's chips are in no list row.
inline constexpr std::uint64_t no_graph_row = UINT64_MAX;

// One ref name tinted by its lane; the checked-out branch carries a check mark. `text`: the
// name's colour. A list row passes its own (muted unless selected), so that an unselected row
// shows no bright names beside its muted cells; the detail pane keeps the theme's `text`.
gui::Div render_ref_chip(std::uint64_t row, std::uint64_t index, const std::string &label,
                         bool emphasised, gui::Hsla tint, const git::GitColors &c,
                         std::optional<gui::Hsla> text = std::nullopt);

} // namespace selvor::ui::git_graph
