#pragma once

#include "domain/template/variable_context.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/focus_state.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace gui {
class Window;
}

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
  std::optional<gui::Hsla> text_color = std::nullopt;
  // A cell inside a box that shows the focus with its own border draws no ring of its own.
  bool focus_ring = true;
  // What a reader calls the field, its placeholder then told after; the placeholder without one.
  std::string label = {};
};

// What a template field reads of the window besides its own text, gathered by the caller.
struct TemplateFieldInputs {
  FieldId focused = FieldId::none();
  // The focused input's caret and selection.
  std::size_t cursor = 0;
  shell::InputSelection selection;
  // The fields whose template or script completion list is open.
  std::optional<FieldId> template_completions;
  std::optional<FieldId> script_completions;
  // The variables placeholders resolve against; none resolve without it.
  std::shared_ptr<const VariableContext> scope;
  // The field's own input, made by the caller; none where the window keeps no inputs.
  std::optional<gui::Entity<input::TextInput>> input;
  // The width the field was last laid out at, for the cells' fit test.
  std::optional<float> width;
};

// A single-line field whose text may hold placeholders. Focused, it is the field's own input
// with its placeholders coloured (the caller hangs the completion list); otherwise the text is
// drawn with resolving placeholders in the accent colour, the others in the error colour, and dates
// previewed with their value. A press focuses the field and places the caret.
// A canvas filling its parent that records the parent's width for the cells' fit test
// (`input::kv_cell_needs_expand`); a change lays the rows out again.
gui::Canvas cell_width_probe(const shell::ViewUpdate &update, FieldId field,
                             std::optional<float> recorded);

gui::Div render_template_field(const TemplateFieldInputs &in, const shell::ViewUpdate &update,
                               FieldId field, std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c);
// The window's inputs of the field (made on first use, its place in the Tab order taken) and
// the field drawn from them.
gui::Div render_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                               std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c);

// The focus, caret, completion lists and variables of the window, for every template field.
TemplateFieldInputs template_field_inputs(SelvorApp &app);
// The window's part as `field` is drawn: the completion list a variable's popup replaces is
// closed, the field takes its place in the Tab order, its input is made; `in` gets the
// field's input and width.
void host_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                         TemplateFieldInputs &in);

// A single press in a focused field, after its input placed the caret: a press on an
// undefined variable offers places for it, any other closes the field's offer.
void follow_template_press(SelvorApp &app, FieldId field, std::optional<std::size_t> offset);
// A press in a field drawn as text: it takes the focus, the caret at `offset` (in the field's
// text) unless the input took the click itself.
void press_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window,
                          FieldId field, gui::Point position, int click_count,
                          std::optional<std::size_t> offset);
// Records the width the field was laid out at; a change lays the rows out again.
void record_template_field_width(SelvorApp &app, gui::Window &window, FieldId field, float width);

} // namespace selvor::ui
