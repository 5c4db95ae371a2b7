#include "components/cut_text_tip.h"

#include "gui/element/div.h"

#include <memory>
#include <utility>

namespace selvor::components {

gui::AnyElement whole_text_tip(gui::AnyElement tip) {
  return gui::div().id("cut-text-tip").child(std::move(tip));
}

bool drawn_cut(const gui::TextLayoutSlot &slot, const std::string &whole) {
  // Asked once the pointer has rested: the text has been drawn by then.
  return slot && *slot && (*slot)->text() != whole;
}

TipBuilder tip_when_cut(gui::TextLayoutSlot slot, std::string whole, TipBuilder tip) {
  return [slot = std::move(slot), whole = std::move(whole),
          tip = std::move(tip)](gui::Window &w) -> gui::AnyElement {
    if (!drawn_cut(slot, whole))
      return gui::div();
    return whole_text_tip(tip(w));
  };
}

} // namespace selvor::components
