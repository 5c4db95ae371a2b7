#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::components {

// The frame of a segmented choice: options 2 px apart in a bordered box. The caller adds the
// options.
gui::Div segmented_frame(const ShellColors &c);

// One option of a segmented switch, in display order.
struct SegmentedOption {
  gui::ElementId id;
  std::string label;
  // Drawn before the label, 14 px.
  const char *icon = nullptr;
  bool selected = false;
  // Run on a press while the option is not the selected one.
  std::function<void(gui::Window &)> on_select;
};

struct SegmentedSwitchSize {
  // None: the switch fills its row.
  std::optional<float> fixed_width;
  float padding = 3;
  float option_height = 22;
  float text_size = 11;
  // Only the selected option shows its label; the others their icon alone.
  bool icons_only = false;
};

// What the owner measures and animates: the switch only draws the highlight it is given.
struct SegmentedSwitchMotion {
  // After layout: each option's left edge within the switch and its width; true when the
  // owner's record changed, which asks the window for another frame.
  std::function<bool(std::size_t index, float left, float width, gui::Window &)> report_option;
  // Where the highlight stands this frame (left, width, opacity); none before the owner has a
  // place for it, when the selected option fills itself.
  std::optional<std::array<float, 3>> highlight;
  gui::ElementId highlight_id;
};

// Options sharing the row equally over a highlight that slides between them; labels in
// capitals (ASCII letters only). A reader meets a tab list, its options tabs, the selected one
// marked; the caller names the list with `access_name`.
gui::Div render_segmented_switch(gui::ElementId id, const SegmentedSwitchSize &size,
                                 const SegmentedSwitchMotion &motion,
                                 std::vector<SegmentedOption> options, const ShellColors &c);

} // namespace selvor::components
