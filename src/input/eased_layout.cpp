/*
 * Packs key-value rows into lines that fill the available width and lets moved items glide to
 * their new places. The layout step stores targets and, for moved items, the distance back to
 * where they were shown; the offset function shrinks that distance to zero along the easing curve.
 * Drawing adds the offset to the target.
 */
#include "input/eased_layout.h"

#include <algorithm>
#include <cmath>

namespace selvor::input {
namespace {

constexpr float grid_gap = 16, line_gap = 8, new_item_height = 34;
constexpr std::chrono::milliseconds glide(220);

// The curve's x and y at parameter `s`. Terms whose control point coordinate is 0 are left out.
float bezier_x(float s) { return 3 * (1 - s) * (1 - s) * s * 0.2f + s * s * s; }
float bezier_y(float s) { return 3 * (1 - s) * s * s + s * s * s; }

float fraction(gui::Instant start, gui::Instant now, std::chrono::milliseconds d) {
  if (now < start)
    return 0;
  return std::chrono::duration<float>(now - start).count() /
         std::chrono::duration<float>(d).count();
}

// Counts UTF-8 characters by skipping continuation bytes, so a two-byte letter counts once.
size_t chars(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  return n;
}

} // namespace

float ease(float t) {
  // Past either end the bisection would settle off the curve's span.
  if (t <= 0)
    return 0;
  if (t >= 1)
    return 1;
  float s = t, lo = 0, hi = 1;
  // x rises steadily with `s`, so bisection finds the parameter whose x is `t`. Twenty halvings
  // narrow it to about a millionth.
  for (int i = 0; i < 20; ++i) {
    if (bezier_x(s) >= t)
      hi = s;
    else
      lo = s;
    s = (lo + hi) / 2;
  }
  return bezier_y(s);
}

float kv_key_width(std::string_view key) {
  // Ten characters need (75 + 22) / 0.95, about 102 px; an empty key needs about 23 and is raised
  // to 96.
  return std::clamp((static_cast<float>(chars(key)) * 7.5f + 22) / 0.95f, 96.f, 480.f);
}

float kv_row_width(std::string_view key, std::string_view value, std::string_view description,
                   bool show_descriptions) {
  float k = kv_key_width(key);
  float v = std::max((static_cast<float>(chars(value)) * 7.5f + 22) / 0.95f, 170.f);
  float extra = 74;
  if (show_descriptions)
    extra = std::clamp((static_cast<float>(chars(description)) * 7.2f + 22) / 0.95f, 120.f, 280.f) +
            4 + 74;
  return v + extra + k;
}

std::array<float, 3> kv_item_offset(const KvGridLayout &g, size_t item, gui::Instant now) {
  if (item >= g.transitions.size() || !g.transitions[item].start)
    return {0, 0, 0};
  const auto &m = g.transitions[item];
  float t = fraction(*m.start, now, glide);
  if (t >= 1)
    return {0, 0, 0};
  // At the start the whole distance is added, so the item appears where it was before the layout
  // changed.
  float k = 1 - ease(t);
  return {m.dx * k, m.dy * k, m.dw * k};
}

bool kv_grid_animating(const KvGridLayout &g, gui::Instant now) {
  for (auto &m : g.transitions)
    if (m.start && now >= *m.start && now - *m.start < glide)
      return true;
  return false;
}

void layout_kv_grid(KvGridLayout &g, const std::vector<float> &widths, const std::string &tab_id,
                    bool animate, gui::Instant now, float available, float wrap) {
  // Where each item is shown now.
  std::vector<KvGridLayout::Place> shown;
  // Taken before targets and transitions are replaced, so that an item caught in mid-glide starts
  // its new glide from where it is seen.
  for (size_t i = 0; i < g.targets.size(); ++i) {
    auto o = kv_item_offset(g, i, now);
    shown.push_back({g.targets[i].x + o[0], g.targets[i].y + o[1], g.targets[i].width + o[2]});
  }
  size_t n = widths.size();
  // Known heights are kept; only added items get the default.
  g.heights.resize(n, new_item_height);
  std::vector<std::vector<size_t>> rows;
  float w = 0;
  for (size_t i = 0; i < n; ++i) {
    // With a wrap of 700 and three widths of 300, the second fits (616) and the third (932) starts
    // a new line.
    if (!rows.empty() && !rows.back().empty() && w + grid_gap + widths[i] <= wrap) {
      rows.back().push_back(i);
      w += grid_gap + widths[i];
    } else {
      rows.push_back({i});
      w = widths[i];
    }
  }
  std::vector<KvGridLayout::Place> targets(n);
  float y = 0;
  for (auto &line : rows) {
    float sum = 0, height = 0;
    for (size_t i : line)
      sum += widths[i];
    // The space left is split evenly: two widths of 300 in 700 leave 84, so each grows by 42. The
    // share is negative when a line is too wide, hence the floor of 0 on the width.
    float share = (available - sum - static_cast<float>(line.size() - 1) * grid_gap) /
                  static_cast<float>(line.size());
    float x = 0;
    for (size_t i : line) {
      float width = std::max(widths[i] + share, 0.f);
      targets[i] = {x, y, width};
      x += width + grid_gap;
      height = std::max(height, g.heights[i]);
    }
    y += height + line_gap;
  }
  bool changed = rows != g.rows;
  bool same_count = n == g.targets.size();
  // Another tab's items are different rows, so nothing glides between them. On the first call the
  // stored id is empty and this branch is taken too.
  if (g.tab_id != tab_id) {
    g.transitions.assign(n, {});
  } else if (animate && changed && same_count && !g.targets.empty()) {
    g.transitions.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
      float dx = shown[i].x - targets[i].x, dy = shown[i].y - targets[i].y,
            dw = shown[i].width - targets[i].width;
      if (std::abs(dx) > 0.5f || std::abs(dy) > 0.5f || std::abs(dw) > 0.5f)
        g.transitions[i] = {now, dx, dy, dw};
    }
  } else if (!same_count) {
    g.transitions.assign(n, {});
  }
  g.rows = std::move(rows);
  g.targets = std::move(targets);
  g.tab_id = tab_id;
}

} // namespace selvor::input
