/*
 * Computes animated values from a start value, a target and a start time, and redirects them when
 * the target changes. Nothing is stepped per frame: a value is worked out from the `now` the
 * caller passes, so reading one changes no state. A redirect first samples the current value and
 * makes it the new start, which keeps motion continuous when interrupted. Switches and the sidebar
 * pill use the overshooting curve, tab indicators and hovers the plain ease. The running queries
 * tell whether a value is still moving, and a finished record may keep its old start time.
 */
#include "shell/animations.h"

#include "input/eased_layout.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace selvor::shell {

namespace {

// The record must have a start. A start still in the future gives 0, so a delayed animation holds
// its start value; the result is not capped at 1, which callers check themselves. For example, 70
// ms into 140 ms gives 0.5.
float elapsed_fraction(const AnimationRecord &r, gui::Instant now, gui::Duration d) {
  auto elapsed = now - *r.start;
  if (elapsed.count() < 0)
    return 0;
  return static_cast<float>(static_cast<double>(elapsed.count()) / static_cast<double>(d.count()));
}

// Progress may exceed 1 on the overshooting curve: going from 0 to 10 at progress 1.05 gives 10.5.
std::array<float, 3> mix(const AnimationRecord &r, float progress) {
  std::array<float, 3> v{};
  for (std::size_t i = 0; i < 3; ++i)
    v[i] = r.start_value[i] + progress * (r.target[i] - r.start_value[i]);
  return v;
}

// Also true for a start that lies ahead of `now`. At exactly start plus duration it is false, the
// same moment at which the value functions return the target.
bool younger_than(const AnimationRecord &r, gui::Instant now, gui::Duration d) {
  if (!r.start)
    return false;
  return now < *r.start + d;
}

// Starts a 0.14 s slide of an indicator-like record from where it stands now. The tab
// underlines take this slide, not an overshooting 0.28 s one: they then move as one with the
// hover highlight that runs ahead of them under the pointer.
void slide_to(AnimationRecord &r, std::array<float, 3> target, gui::Instant now) {
  if (!r.set) {
    r.start.reset();
    r.start_value = r.target = target;
    r.set = true;
    return;
  }
  // A repeated call with the same target must not restart the slide, or calling this on every
  // frame would keep it from finishing.
  if (r.target == target)
    return;
  // Sample before target and start are overwritten, since the current value depends on both.
  r.start_value = eased_record_value(r, now, indicator_duration);
  r.target = target;
  r.start = now;
}

void indicator_to(AnimationRecord &r, const MeasuredSlot *slots, std::size_t count, std::size_t tab,
                  gui::Instant now) {
  // The bars have as many slots as tabs; a larger index is a fault in the caller.
  if (tab >= count)
    std::abort();
  const MeasuredSlot &slot = slots[tab];
  // A tab not yet measured leaves the indicator where it is, so the call has to come again once
  // the slot is set.
  if (!slot.set)
    return;
  slide_to(r, {slot.offset, slot.width, 1}, now);
}

// Returns true only when the stored place changed, so a caller can tell a new layout from a
// repeated one.
bool record_bounds(MeasuredSlot &slot, float left, float width) {
  if (slot.set && slot.offset == left && slot.width == width)
    return false;
  slot = {true, left, width};
  return true;
}

// A one-float record moving towards 0 or 1 from its current value.
void hover_towards(AnimationRecord &r, float target, gui::Instant now) {
  // Only the first float matters. A new record already has target 0, so moving it towards 0 does
  // nothing and starts no animation.
  if (r.target[0] == target)
    return;
  r.start_value = eased_record_value(r, now, indicator_duration);
  r.target = {target, 0, 1};
  r.start = now;
}

// Leaves `set` alone, so a later change still animates from the settled value.
void settle(AnimationRecord &r) {
  r.start_value = r.target;
  r.start.reset();
}

} // namespace

float ease_out_back_progress(float t) {
  if (t <= 0)
    return 0;
  if (t >= 1)
    return 1;
  float u = t - 1;
  // With u = t - 1, t = 0 gives 1 - 2.4 + 1.4 = 0 and t = 0.5 gives 1 - 0.3 + 0.35 = 1.05, already
  // past the target. The peak is about 1.07 near t = 0.61, after which it falls back to 1.
  return 1 + 2.4f * u * u * u + 1.4f * u * u;
}

std::array<float, 3> switch_record_value(const AnimationRecord &r, gui::Instant now) {
  if (!r.start)
    return r.target;
  float t = elapsed_fraction(r, now, switch_duration);
  if (t >= 1)
    return r.target;
  return mix(r, ease_out_back_progress(t));
}

std::array<float, 3> eased_record_value(const AnimationRecord &r, gui::Instant now,
                                        gui::Duration duration) {
  if (!r.start)
    return r.target;
  float t = elapsed_fraction(r, now, duration);
  if (t >= 1)
    return r.target;
  return mix(r, input::ease(t));
}

// `state` counts only while the switch has no record. Once one exists the record decides, so later
// changes must go through `animate_switch` to show.
float animated_value(const ShellState &s, const std::string &id, bool state, gui::Instant now) {
  auto it = s.animations.switch_animations.find(id);
  if (it == s.animations.switch_animations.end())
    return state ? 1.f : 0.f;
  return switch_record_value(it->second, now)[0];
}

void retarget_animation(AnimationRecord &r, std::array<float, 3> target, gui::Instant now) {
  if (!r.set) {
    r.start_value = r.target = target;
    r.start.reset();
    r.set = true;
    return;
  }
  if (r.target == target)
    return;
  // Sampled on the switch curve, so a change in mid-overshoot starts from a value beyond the old
  // target.
  r.start_value = switch_record_value(r, now);
  r.target = target;
  r.start = now;
}

void animate_switch(ShellState &s, const std::string &id, bool on, gui::Instant now) {
  AnimationRecord &r = s.animations.switch_animations[id];
  if (!r.set) {
    // Even the first change animates, from the old side.
    float old = on ? 0.f : 1.f;
    // Settles the new record on the opposite side, so the call below sees a different target and
    // starts moving. Turning on for the first time runs from 0 to 1.
    r.start.reset();
    r.start_value = r.target = {old, 0, 1};
    r.set = true;
  }
  retarget_animation(r, {on ? 1.f : 0.f, 0, 1}, now);
}

bool switch_animation_running(const ShellState &s, gui::Instant now) {
  // The pill runs on the switch curve and duration, so it is counted here and not with the tab
  // indicators.
  if (younger_than(s.animations.sidebar_view_pill, now, switch_duration))
    return true;
  return std::any_of(s.animations.switch_animations.begin(), s.animations.switch_animations.end(),
                     [&](const auto &e) { return younger_than(e.second, now, switch_duration); });
}

bool hover_animation_running(const ShellState &s, gui::Instant now) {
  if (younger_than(s.animations.sidebar_list_hover, now, indicator_duration))
    return true;
  return std::any_of(
      s.animations.sidebar_row_hovers.begin(), s.animations.sidebar_row_hovers.end(),
      [&](const auto &e) { return younger_than(e.second, now, indicator_duration); });
}

bool scrollbar_fade_running(const ShellState &s, gui::Instant now) {
  // A delayed fade-out waits for its start on a timer (`next_scrollbar_fade_start`), not on
  // frames.
  return std::any_of(s.animations.scrollbar_fades.begin(), s.animations.scrollbar_fades.end(),
                     [&](const AnimationRecord &r) {
                       // The start check is needed because `younger_than` alone also accepts a
                       // fade that has not begun.
                       return r.start && *r.start <= now &&
                              younger_than(r, now, scrollbar_fade_duration);
                     });
}

// Takes only starts strictly after `now`; one equal to `now` already counts as running, so no fade
// is both waiting and running.
std::optional<gui::Instant> next_scrollbar_fade_start(const ShellState &s, gui::Instant now) {
  std::optional<gui::Instant> next;
  for (const AnimationRecord &r : s.animations.scrollbar_fades)
    if (r.start && *r.start > now && (!next || *r.start < *next))
      next = r.start;
  return next;
}

void request_tab_indicator_to(ShellState &s, std::size_t tab, gui::Instant now) {
  indicator_to(s.animations.request_tab_indicator, s.tab_metrics.request.data(),
               s.tab_metrics.request.size(), tab, now);
}

void response_tab_indicator_to(ShellState &s, std::size_t tab, gui::Instant now) {
  indicator_to(s.animations.response_tab_indicator, s.tab_metrics.response.data(),
               s.tab_metrics.response.size(), tab, now);
}

bool indicator_running(const ShellState &s, gui::Instant now) {
  return younger_than(s.animations.request_tab_indicator, now, indicator_duration) ||
         younger_than(s.animations.response_tab_indicator, now, indicator_duration);
}

// False for an index past the three sections as well as for unchanged bounds.
bool record_sidebar_view_bounds(ShellState &s, std::size_t index, float left, float width) {
  return index < 3 && record_bounds(s.animations.sidebar_view_slots[index], left, width);
}

void sidebar_view_pill_to(ShellState &s, std::size_t view, gui::Instant now) {
  // An unknown section is ignored here, whereas the tab indicators abort on an index out of range.
  if (view >= s.animations.sidebar_view_slots.size())
    return;
  const MeasuredSlot &slot = s.animations.sidebar_view_slots[view];
  if (slot.set)
    retarget_animation(s.animations.sidebar_view_pill, {slot.offset, slot.width, 1}, now);
}

std::optional<std::array<float, 3>> sidebar_view_pill(const ShellState &s, gui::Instant now) {
  if (!s.animations.sidebar_view_pill.set)
    return std::nullopt;
  return switch_record_value(s.animations.sidebar_view_pill, now);
}

void set_sidebar_row_hover(ShellState &s, const std::string &row, bool hovered, gui::Instant now) {
  auto &rows = s.animations.sidebar_row_hovers;
  // Drops other rows that have fully faded out, so the map does not keep every row the pointer has
  // crossed. Rows still hovered or still fading stay.
  std::erase_if(rows, [&](const auto &e) {
    const AnimationRecord &r = e.second;
    bool finished = !r.start || now - *r.start >= indicator_duration;
    return e.first != row && r.target[0] == 0 && finished;
  });
  AnimationRecord &r = rows[row];
  if (hovered) {
    hover_towards(r, 1, now);
    s.animations.sidebar_hover_row = row;
    hover_towards(s.animations.sidebar_list_hover, 1, now);
  } else {
    hover_towards(r, 0, now);
    // The list highlight fades only if this row is still the last one entered. When entering row B
    // is reported before leaving row A, the leave finds B here and the highlight stays on.
    if (s.animations.sidebar_hover_row == row)
      hover_towards(s.animations.sidebar_list_hover, 0, now);
  }
}

float sidebar_row_hover_value(const ShellState &s, const std::string &row, gui::Instant now) {
  auto it = s.animations.sidebar_row_hovers.find(row);
  // A dropped row reads as 0, the value it had when it was erased.
  if (it == s.animations.sidebar_row_hovers.end())
    return 0;
  return eased_record_value(it->second, now, indicator_duration)[0];
}

// Also ends delayed scrollbar fades, which go straight to their target without waiting for their
// start.
void finish_all_animations(ShellState &s) {
  AnimationState &a = s.animations;
  settle(a.request_tab_indicator);
  settle(a.response_tab_indicator);
  settle(a.sidebar_list_hover);
  settle(a.sidebar_view_pill);
  for (auto &r : a.scrollbar_fades)
    settle(r);
  for (auto *map : {&a.switch_animations, &a.sidebar_row_hovers})
    for (auto &e : *map)
      settle(e.second);
}

} // namespace selvor::shell
