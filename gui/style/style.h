#pragma once

#include "gui/geometry/color.h"
#include "gui/geometry/geometry.h"
#include "gui/layout/style.h"
#include "gui/platform/cursor.h"
#include "gui/style/text_style.h"

#include <functional>
#include <optional>
#include <vector>

namespace gui {

struct GradientStop {
  float position = 0; // 0..1 along the gradient line
  Hsla color;
  friend bool operator==(const GradientStop &, const GradientStop &) = default;
};

// A solid colour or a linear gradient (angle in degrees, CSS's convention: 90 runs left to
// right).
struct Fill {
  Hsla color = transparent_black();
  float angle = 0;
  std::vector<GradientStop> stops;
  static Fill solid(Hsla c) { return {c, 0, {}}; }
  static Fill linear_gradient(float angle, std::vector<GradientStop> stops) {
    return {transparent_black(), angle, std::move(stops)};
  }
  bool is_gradient() const { return !stops.empty(); }
  bool visible() const { return is_gradient() || !color.transparent(); }
  friend bool operator==(const Fill &, const Fill &) = default;
};

struct BoxShadow {
  Point offset;
  float blur = 0;
  float spread = 0;
  Hsla color = transparent_black();
  friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

enum class BorderStyle : std::uint8_t { solid, dashed };

// Everything an element's box can be styled with: the layout half and the paint half.
struct Style {
  layout::Style layout;
  std::optional<Fill> background;
  Hsla border_color = transparent_black();
  BorderStyle border_style = BorderStyle::solid;
  Corners<float> corner_radii;
  std::vector<BoxShadow> box_shadows;
  float opacity = 1;
  std::optional<CursorStyle> cursor;
  TextStyleRefinement text;
  bool visible = true;
};

// A change applied on top of a style: the hover, active and group-hover forms.
using StyleRefinement = std::function<void(Style &)>;

} // namespace gui
