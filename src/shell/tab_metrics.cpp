#include "shell/tab_metrics.h"

#include <cstdlib>

namespace selvor::shell {

bool record_tab_row_x(ShellState &s, PanelKind panel, float x) {
  float &row =
      panel == PanelKind::request ? s.tab_metrics.request_row_x : s.tab_metrics.response_row_x;
  if (std::abs(row - x) < 0.5f)
    return false;
  row = x;
  return true;
}

bool record_tab_metrics(ShellState &s, PanelKind panel, std::size_t tab, gui::Bounds b) {
  PanelTabMetrics &m = s.tab_metrics;
  const bool request = panel == PanelKind::request;
  const std::size_t count = request ? m.request.size() : m.response.size();
  // The panels draw as many headers as they have slots; more is a fault in the view.
  if (tab >= count)
    std::abort();
  MeasuredSlot &slot = request ? m.request[tab] : m.response[tab];
  const float offset = b.origin.x - (request ? m.request_row_x : m.response_row_x);
  if (slot.set && slot.offset == offset && slot.width == b.size.width)
    return false;
  slot = {true, offset, b.size.width};
  return true;
}

} // namespace selvor::shell
