#pragma once

#include "gui/exec/clock.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::input {

// The cubic Bezier easing (0.2, 0, 0, 1) that every eased transition follows: its progress
// (0 to 1) at a fraction `t` of the duration, 0 before the start and 1 from the end on.
float ease(float t);

// The width a parameter or header key takes: what its characters need, at least 96 px. Up to
// 480 px, not 240: a longer header name was cut beside an empty value of several hundred px.
// In its row it gives way with the value, which starts at least as wide.
float kv_key_width(std::string_view key);

// The preferred width of a parameter or header row from its texts.
float kv_row_width(std::string_view key, std::string_view value, std::string_view description,
                   bool show_descriptions);

// Rows packed into lines that fill the width; moved rows glide to their places in 220 ms.
struct KvGridLayout {
  struct Place {
    float x = 0, y = 0, width = 0;
  };
  struct Move {
    std::optional<gui::Instant> start;
    float dx = 0, dy = 0, dw = 0;
  };
  std::vector<std::vector<size_t>> rows;
  std::vector<Place> targets;
  std::vector<Move> transitions;
  std::vector<float> heights;
  std::optional<std::string> tab_id;
};

void layout_kv_grid(KvGridLayout &grid, const std::vector<float> &widths, const std::string &tab_id,
                    bool animate, gui::Instant now, float available, float wrap);
// What to add to an item's target now: (dx, dy, dw).
std::array<float, 3> kv_item_offset(const KvGridLayout &grid, size_t item, gui::Instant now);
bool kv_grid_animating(const KvGridLayout &grid, gui::Instant now);

} // namespace selvor::input
