#include "features/request/panels/response_body_hit.h"

#include <algorithm>

namespace selvor::layout {

bool response_body_hit(bool body_tab_selected, bool has_response, const gui::ScrollHandle &body,
                       gui::Point p) {
  if (!body_tab_selected || !has_response)
    return false;
  gui::Bounds v = body.viewport();
  float l = v.origin.x, t = v.origin.y, w = v.size.width, h = v.size.height;
  if (p.x < l || p.x >= l + w || p.y < t || p.y >= t + h)
    return false;
  // The scrollbar strip is the last 20 px; the column where it begins still belongs to the text.
  return body.max_offset().height <= 0 || p.x <= l + w - 20;
}

bool response_body_autoscroll_step(AutoScroll &a, gui::ScrollHandle &body, bool selection_drag) {
  if (!a.armed)
    return false;
  if (!selection_drag) {
    a.armed = false;
    return false;
  }
  gui::Bounds v = body.viewport();
  float above = v.origin.y - a.pointer.y;
  float below = a.pointer.y - (v.origin.y + v.size.height);
  if (above <= 0 && below <= 0) {
    a.armed = false;
    return false;
  }
  float step = std::clamp(std::max(above, below) * 0.5f, 6.0f, 48.0f);
  if (below > above)
    step = -step;
  gui::Point old = body.offset();
  float max = std::max(body.max_offset().height, 0.0f);
  float y = std::clamp(old.y + step, -max, 0.0f);
  body.set_offset({old.x, y});
  if (body.offset().y == old.y) {
    a.armed = false;
    return false;
  }
  return true;
}

} // namespace selvor::layout
