#pragma once

#include "shell/shell_state.h"

#include <array>
#include <optional>
#include <string>

namespace selvor::shell {

inline constexpr gui::Duration switch_duration = std::chrono::milliseconds(280);
inline constexpr gui::Duration indicator_duration = std::chrono::milliseconds(140);
inline constexpr gui::Duration scrollbar_fade_duration = std::chrono::milliseconds(400);

// 0.28 s ease-out-back: overshoots the target before settling on it.
float ease_out_back_progress(float t);

// A record's value at `now` with its duration and curve.
std::array<float, 3> switch_record_value(const AnimationRecord &r, gui::Instant now);
std::array<float, 3> eased_record_value(const AnimationRecord &r, gui::Instant now,
                                        gui::Duration duration);

float animated_value(const ShellState &s, const std::string &switch_id, bool state,
                     gui::Instant now);
void animate_switch(ShellState &s, const std::string &switch_id, bool on, gui::Instant now);
// Moves a switch record towards `target`; a record never set takes it at once.
void retarget_animation(AnimationRecord &r, std::array<float, 3> target, gui::Instant now);

bool switch_animation_running(const ShellState &s, gui::Instant now);
bool hover_animation_running(const ShellState &s, gui::Instant now);
bool scrollbar_fade_running(const ShellState &s, gui::Instant now);
// The start of the soonest delayed fade-out, none when no fade waits.
std::optional<gui::Instant> next_scrollbar_fade_start(const ShellState &s, gui::Instant now);

void request_tab_indicator_to(ShellState &s, std::size_t tab, gui::Instant now);
void response_tab_indicator_to(ShellState &s, std::size_t tab, gui::Instant now);
bool indicator_running(const ShellState &s, gui::Instant now);
bool record_sidebar_view_bounds(ShellState &s, std::size_t index, float left, float width);
// Aims the sidebar's section highlight at the chosen section once that is measured; a new aim
// slides from where the highlight stands.
void sidebar_view_pill_to(ShellState &s, std::size_t view, gui::Instant now);
// Where the highlight stands (x within the switch, width, opacity); none before it has an aim.
std::optional<std::array<float, 3>> sidebar_view_pill(const ShellState &s, gui::Instant now);

void set_sidebar_row_hover(ShellState &s, const std::string &row, bool hovered, gui::Instant now);
float sidebar_row_hover_value(const ShellState &s, const std::string &row, gui::Instant now);

// Settles every animation at its target.
void finish_all_animations(ShellState &s);

} // namespace selvor::shell
