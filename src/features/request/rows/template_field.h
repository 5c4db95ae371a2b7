#pragma once

#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

enum class TemplateFieldLayout : std::uint8_t { Cell = 0, CellExpanded = 1, Standalone = 2 };

struct TemplateFieldOptions {
  TemplateFieldLayout layout = TemplateFieldLayout::Cell;
  // Shown as one "*" per byte: always when standalone, in a cell only while not focused.
  bool secret = false;
  // The colour of the text outside placeholders; the theme's text colour without it.
  std::optional<gui::Hsla> text_color;
};

// A single-line field whose text may hold placeholders. Focused, it is the field's own input
// with its placeholders coloured (the caller hangs the completion list); otherwise the text is
// drawn with resolving placeholders in the accent colour, the others in the error colour, and dates
// previewed with their value. A press focuses the field and places the caret.
// A canvas filling its parent that records the parent's width for the cells' fit test
// (`cell_needs_expand`); a change lays the rows out again.
gui::Canvas cell_width_probe(const gui::WeakEntity<SelvorApp> &weak, FieldId field);

gui::Div render_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                               std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c);

} // namespace selvor::ui
