/*
 * Holds a frame as a flat list of drawing commands. Producers push primitives in paint order, and
 * a renderer walks commands() from first to last. Clips, opacity and transforms are push and pop
 * commands in that same list, so their scope comes from position alone. Scene does not check that
 * they balance, which is up to whoever fills it. All commands have value equality, so two command
 * lists can be compared with ==.
 */
#pragma once

#include "gui/geometry/color.h"
#include "gui/geometry/geometry.h"
#include "gui/geometry/transform.h"
#include "gui/scene/image_data.h"
#include "gui/style/style.h"
#include "gui/text/text_layout.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gui {

// Everything a frame draws, in paint order, independent of the renderer that replays it.
struct QuadPrimitive {
  Bounds bounds;
  Fill background;
  Edges<float> border_widths;
  Hsla border_color = transparent_black();
  BorderStyle border_style = BorderStyle::solid;
  Corners<float> corner_radii;
  friend bool operator==(const QuadPrimitive &, const QuadPrimitive &) = default;
};

struct ShadowPrimitive {
  Bounds bounds; // the box casting the shadow
  Corners<float> corner_radii;
  BoxShadow shadow;
  friend bool operator==(const ShadowPrimitive &, const ShadowPrimitive &) = default;
};

struct TextPrimitive {
  Point origin;                             // top-left of the layout
  std::shared_ptr<const TextLayout> layout; // equal when it is the same layout
  friend bool operator==(const TextPrimitive &, const TextPrimitive &) = default;
};

// Fill and stroke share this type and its single colour, so drawing both takes two primitives with
// the same segments.
struct PathPrimitive {
  enum class Verb : std::uint8_t { move, line, quad, close };
  struct Segment {
    Verb verb;
    Point to;
    // The other verbs leave this at its default, yet equality still compares it.
    Point control; // for quad
    friend bool operator==(const Segment &, const Segment &) = default;
  };
  std::vector<Segment> segments;
  Hsla color;
  float stroke_width = 0; // 0 fills
  friend bool operator==(const PathPrimitive &, const PathPrimitive &) = default;
};

struct SvgPrimitive {
  Bounds bounds;
  std::string path; // asset path
  Hsla color;       // tint
  Transform transform;
  friend bool operator==(const SvgPrimitive &, const SvgPrimitive &) = default;
};

enum class ObjectFit : std::uint8_t { fill, contain, cover };

struct ImagePrimitive {
  Bounds bounds;
  // Compared by pointer: two ImageData made from the same bytes are unequal.
  std::shared_ptr<ImageData> image;
  ObjectFit fit = ObjectFit::contain;
  Corners<float> corner_radii;
  friend bool operator==(const ImagePrimitive &, const ImagePrimitive &) = default;
};

struct PushClip {
  Bounds bounds;
  Corners<float> corner_radii;
  // What it cuts off on the left and right, or above and below, can be scrolled into view.
  bool scrolls_x = false;
  bool scrolls_y = false;
  friend bool operator==(const PushClip &, const PushClip &) = default;
};
// Carries no data, so any two are equal. Which clip it ends follows from its place among the
// commands.
struct PopClip {
  friend bool operator==(PopClip, PopClip) = default;
};
struct PushOpacity {
  float opacity = 1;
  friend bool operator==(PushOpacity, PushOpacity) = default;
};
struct PopOpacity {
  friend bool operator==(PopOpacity, PopOpacity) = default;
};
struct PushTransform {
  Transform transform;
  friend bool operator==(const PushTransform &, const PushTransform &) = default;
};
struct PopTransform {
  friend bool operator==(PopTransform, PopTransform) = default;
};

using SceneCommand = std::variant<QuadPrimitive, ShadowPrimitive, TextPrimitive, PathPrimitive,
                                  SvgPrimitive, ImagePrimitive, PushClip, PopClip, PushOpacity,
                                  PopOpacity, PushTransform, PopTransform>;

// Owns the commands of one frame and is meant to be refilled: clear() empties the vector but keeps
// its capacity, so the next frame can reuse the storage.
class Scene {
public:
  void clear() { commands_.clear(); }
  void push(SceneCommand c) { commands_.push_back(std::move(c)); }
  const std::vector<SceneCommand> &commands() const { return commands_; }
  // Collects the commands of one type in paint order. The pointers lead into commands_, so a later
  // push or clear invalidates them.
  template <class P> std::vector<const P *> all() const {
    std::vector<const P *> out;
    for (auto &c : commands_)
      if (auto *p = std::get_if<P>(&c))
        out.push_back(p);
    return out;
  }

private:
  std::vector<SceneCommand> commands_;
};

// Builds a path in a fluent way: move_to, line_to, quad_to, close.
class PathBuilder {
public:
  PathBuilder &move_to(Point p);
  PathBuilder &line_to(Point p);
  PathBuilder &quad_to(Point control, Point p);
  PathBuilder &close();
  PathPrimitive stroke(Hsla color, float width) const;
  PathPrimitive fill(Hsla color) const;
  // A filled circle.
  static PathPrimitive circle(Point centre, float radius, Hsla color);

private:
  std::vector<PathPrimitive::Segment> segments_;
};

} // namespace gui
