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

// Presses, vertical moves and horizontal scrolling of the fields the root's model edits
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
  // The last press, where a drag selection starts.
  FieldId pressed_field = FieldId::none();
  size_t press_anchor = 0;
};

void store_field_layout(SelvorApp &app, const FieldId &field,
                        std::vector<FieldPointerState::Line> lines);
void store_field_bounds(SelvorApp &app, const FieldId &field, float x, float width);

// The byte offset a press at (x, y) of the window points at in the field's text.
size_t index_at_field_point(const SelvorApp &app, const FieldId &field, float x, float y);
// A press with its click count: 1 places the caret, 2 selects the word, 3 and more all.
void click_in_field(SelvorApp &app, const FieldId &field, int clicks, float x, float y);
void focus_field_at(SelvorApp &app, const FieldId &field, bool select_all, float x, float y);
// The caret one drawn line up (-1) or down (+1); nothing without drawn lines there.
void move_caret_vertically(SelvorApp &app, int direction, bool extend);
// Keeps the caret of the focused single-line field 12 px inside its box.
void scroll_cursor_into_view(SelvorApp &app);

// The variable an unresolved placeholder under `pos` names and that could be created.
std::optional<UnresolvedVariable> unresolved_placeholder_at(const SelvorApp &app,
                                                            const FieldId &field, size_t pos);

} // namespace selvor
