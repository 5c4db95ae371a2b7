#pragma once

#include "features/request/request_panels_services.h"

namespace selvor::panels {

// The request and response panels as the root's pointer listeners reach them.
class AppRequestPanels : public RequestPanelsServices {
public:
  bool point_in_response_body(const SelvorApp &app, gui::Point point) override;
  std::optional<std::size_t> response_offset_at(SelvorApp &app, gui::Point point,
                                                gui::Window &window) override;
  void start_response_selection(SelvorApp &app, std::size_t anchor, gui::Window &window) override;
  void select_response_word(SelvorApp &app, std::size_t offset) override;
  bool end_response_selection_drag(SelvorApp &app) override;
  bool follow_response_drag(SelvorApp &app, gui::Point point, gui::Window &window) override;
  std::optional<gui::Bounds> response_panel_bounds(const SelvorApp &app) override;
  void focus_response_body(SelvorApp &app, gui::Window &window) override;
  std::optional<std::string> response_selection_text(const SelvorApp &app) override;
  std::optional<std::string> active_response_copy_text(const SelvorApp &app) override;
  bool response_selection_dragging(const SelvorApp &app) override;
  std::optional<std::pair<float, float>> response_body_viewport(const SelvorApp &app) override;
  void extend_response_selection(SelvorApp &app, std::size_t offset) override;
  bool autoscroll_response_body(SelvorApp &app, gui::Point pointer) override;
};

// A move of the selection drag to `head`: the range between the press and here, none while
// they are equal.
void drag_response_selection_to(SelvorApp &app, std::size_t head);

// One auto-scroll step of the selection drag towards the pointer's last place, moving the
// selection's head with it; true when the body or the selection changed.
bool step_response_autoscroll(SelvorApp &app);

} // namespace selvor::panels
