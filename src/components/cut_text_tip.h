#pragma once

#include "gui/element/element.h"
#include "gui/element/text.h"

#include <functional>
#include <string>

namespace gui {
class Window;
}

namespace selvor::components {

using TipBuilder = std::function<gui::AnyElement(gui::Window &)>;

// What a text cut short to fit shows under the pointer, held under the one id checks find it by.
gui::AnyElement whole_text_tip(gui::AnyElement tip);

// The drawn text in `slot` (gui::Text::layout_slot) is not all of `whole`: it was cut with "…".
bool drawn_cut(const gui::TextLayoutSlot &slot, const std::string &whole);

// A tooltip that shows `tip` only while the text drawn in `slot` is cut short.
TipBuilder tip_when_cut(gui::TextLayoutSlot slot, std::string whole, TipBuilder tip);

} // namespace selvor::components
