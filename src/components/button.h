#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/element/element_id.h"
#include "gui/geometry/color.h"
#include "gui/style/text_style.h"

#include <optional>
#include <string>

namespace selvor::components {

// How a text button looks. Each view's buttons are one look (a dialog's, a footer's, a
// panel's outlined button); the look is data so that one function draws them all.
struct ButtonLook {
  std::optional<float> height = {}; // none: the caller's padding sizes it
  float padding_x = 0;
  float padding_y = 0;
  float gap = 0;
  float radius = 4;
  float border = 0;
  gui::Hsla border_color = gui::transparent_black();
  std::optional<gui::Hsla> fill = {};
  std::optional<gui::Hsla> text = {};
  std::optional<float> text_size = {};
  std::optional<gui::FontWeight> weight = {};
  // An icon before the label, `icon_size` square; without a colour it takes the text's.
  const char *icon = nullptr;
  float icon_size = 12;
  std::optional<gui::Hsla> icon_color = {};
  bool fixed = true;    // keeps its size in a crowded row
  bool centred = false; // the label centred in a box wider than it
  // While the pointer is over it (a live button only).
  std::optional<gui::Hsla> hover_fill = {}, hover_text = {}, hover_border = {};
  std::optional<gui::Hsla> active_fill = {}; // while pressed
};

// A button with a label. A live button shows the pointing hand and its hover look; one that
// is not live is drawn plain and the caller adds no press to it.
gui::Div button(gui::ElementId id, std::string label, const ButtonLook &look, bool live = true);

// The same button around a label the caller made (cut with an ellipsis, or two texts).
gui::Div button(gui::ElementId id, gui::AnyElement label, const ButtonLook &look, bool live = true);

// The footer buttons of the overlays (the theme selector, opening a collection): 22 px high,
// 14 px text, the hover fill.
ButtonLook footer_look(gui::Hsla text, gui::Hsla hover);
// The small outlined button of the panels ("Add param", "Choose…", "Format"): muted text on
// the element fill, the hover fill and text; callers set height, padding and text size.
ButtonLook outlined_look(const ShellColors &c);
// The framed button of the dialogs and settings blocks: text on the element fill inside the
// variant border, the hover fill and border; callers set height, padding and text size.
ButtonLook framed_look(const ShellColors &c);
// The 22 px framed button with 12 px text, centred (a git dialog's, the sync card's).
ButtonLook small_framed_look(const ShellColors &c);

} // namespace selvor::components
