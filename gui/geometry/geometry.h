#pragma once

#include <algorithm>
#include <cmath>

namespace gui {

// Logical pixels: one device pixel at scale factor 1.
struct Point {
  float x = 0;
  float y = 0;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(Point, Point) = default;
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(Size, Size) = default;
};

struct Bounds {
  Point origin;
  Size size;

  float left() const { return origin.x; }
  float top() const { return origin.y; }
  float right() const { return origin.x + size.width; }
  float bottom() const { return origin.y + size.height; }
  Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
  bool empty() const { return size.width <= 0 || size.height <= 0; }
  // Half-open, so that two touching boxes never both contain a point.
  bool contains(Point p) const {
    return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
  }
  Bounds intersect(const Bounds &o) const {
    float l = std::max(left(), o.left()), t = std::max(top(), o.top());
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {{l, t}, {std::max(0.f, r - l), std::max(0.f, b - t)}};
  }
  Bounds offset(Point d) const { return {origin + d, size}; }
  friend bool operator==(const Bounds &, const Bounds &) = default;
};

template <class T> struct Edges {
  T top{}, right{}, bottom{}, left{};
  static Edges all(T v) { return {v, v, v, v}; }
  friend bool operator==(const Edges &, const Edges &) = default;
};

template <class T> struct Corners {
  T top_left{}, top_right{}, bottom_right{}, bottom_left{};
  static Corners all(T v) { return {v, v, v, v}; }
  friend bool operator==(const Corners &, const Corners &) = default;
};

// Font sizes relative to the window's rem size.
struct Rems {
  float value = 0;
  float to_pixels(float rem_size) const { return value * rem_size; }
};

struct DevicePixels {
  int value = 0;
};

// Rounds a logical length to whole device pixels at this scale factor.
inline float snap_to_device(float px, float scale) { return std::round(px * scale) / scale; }

} // namespace gui
