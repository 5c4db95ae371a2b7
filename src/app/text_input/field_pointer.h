#pragma once

#include "domain/template/template.h"
#include "gui/core/entity.h"
#include "gui/text/text_layout.h"
#include "input/field_id.h"
#include "input/field_view.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace selvor {

struct SelvorApp;

// Vertical moves and horizontal scrolling of the fields the root's model edits
// (those without an input of their own), from where the views drew them last frame.
struct FieldPointerState {
  // One visual line of a field as drawn: its start in the field's text and its layout with
  // the layout's top-left in the window; no layout when the line was not drawn.
  struct Line {
    size_t start = 0;
    std::shared_ptr<const gui::TextLayout> layout;
    gui::Point origin;
  };
  struct Bounds {
    float x = 0, width = 0;
  };
  std::unordered_map<FieldId, std::vector<Line>, FieldIdHash> layouts;
  std::unordered_map<FieldId, Bounds, FieldIdHash> bounds;
  // Single-line fields wider than their box.
  std::unordered_map<FieldId, float, FieldIdHash> scroll;
};

// The caret one drawn line up (-1) or down (+1); nothing without drawn lines there.
void move_caret_vertically(SelvorApp &app, int direction, bool extend);
// Keeps the caret of the focused single-line field 12 px inside its box.
void scroll_cursor_into_view(SelvorApp &app);

// The variable an unresolved placeholder under `pos` names and that could be created.
std::optional<UnresolvedVariable> unresolved_placeholder_at(const SelvorApp &app,
                                                            const FieldId &field, size_t pos);

} // namespace selvor
