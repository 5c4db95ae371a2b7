#pragma once

#include "domain/template/variable_context.h"
#include "gui/exec/clock.h"
#include "gui/geometry/color.h"
#include "input/field_id.h"
#include "input/text_input.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::input {

// The theme's colours that fields draw with, resolved by the theme loader.
struct FieldTheme {
  std::array<gui::Hsla, 8> syntax{};
  gui::Hsla field_background = gui::hsla(0, 0, 0.1f, 1);
  gui::Hsla border = gui::hsla(0, 0, 0.3f, 1);
  gui::Hsla focused_border = gui::hsla(0.6f, 0.6f, 0.6f, 1);
  gui::Hsla text = gui::hsla(0, 0, 0.9f, 1);
  gui::Hsla placeholder = gui::hsla(0, 0, 0.55f, 1);
  gui::Hsla accent = gui::hsla(0.6f, 0.8f, 0.65f, 1);
  gui::Hsla highlight = gui::hsla(0.14f, 0.9f, 0.6f, 1);
  gui::Hsla error = gui::hsla(0, 0.8f, 0.6f, 1);
  gui::Hsla selection() const { return with_alpha(accent, 0.18f); }
  static gui::Hsla with_alpha(gui::Hsla c, float a) {
    c.a = a;
    return c;
  }
};

// The languages the field views colour with: JSON (0) and Scrivel (4) by the scanner, a
// script in the JavaScript syntax of Postman or Bruno from its parse; prose such as a commit
// message (8) is not coloured.
enum class HighlightLanguage : std::uint8_t { Json = 0, Script = 4, Text = 8, JavaScript = 9 };

// One run per placeholder: the accent colour when it resolves, the error colour when not.
std::vector<StyledRange> placeholder_highlights(std::string_view text, const VariableContext &scope,
                                                const FieldTheme &theme);

// What decorates a focused multi-line field besides its text.
struct EditorDecorations {
  HighlightLanguage language = HighlightLanguage::Json;
  const VariableContext *scope = nullptr;         // placeholders; none: not coloured
  std::vector<std::pair<size_t, size_t>> matches; // body search
  std::optional<size_t> current_match;
  std::vector<size_t> diagnostic_lines;
};

// How long after an edit a JavaScript script is parsed again: edits in between wait for it.
inline constexpr gui::Duration javascript_parse_pause = std::chrono::milliseconds(100);

// The key of the syntax layer: the text's version and a hash of the language and every
// syntax colour, so that a change of any of them colours the text again.
std::pair<uint64_t, uint64_t> syntax_layer_key(uint64_t version, HighlightLanguage language,
                                               const FieldTheme &theme);

// Sets the field's layers: 0 syntax (only when its key changed), 1 placeholders, 2 search
// matches, and the tints of lines with a diagnostic.
void apply_editor_layers(TextInput &input, TextInput::Cx &cx, const EditorDecorations &d,
                         const FieldTheme &theme);

// A key/value cell shows its whole value over several lines only when it is a value cell,
// focused or with "Always Show Full Values" on, and wider than its last laid-out width.
bool kv_cell_needs_expand(const FieldId &field, bool focused, bool always_full,
                          std::string_view text, std::optional<float> recorded_width);

} // namespace selvor::input
