#include "features/request/rows/template_field.h"

#include "domain/template/template.h"
#include "domain/text/masked_text.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/scene/scene.h"
#include "gui/text/utf.h"
#include "gui/window/window.h"
#include "input/field_colouring.h"
#include "input/template_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace selvor::ui {
namespace {

using input::TextInput;

// The sync card's answer is hidden whatever git asks: its question reaches the card as plain
// text, and a user name typed blind costs less than a token shown. (The credential modal knows
// the question's kind and masks only secrets.)
bool always_masked(FieldKind k) {
  return k == FieldKind::SyncEnvPassword || k == FieldKind::SyncEnvPasswordConfirm ||
         k == FieldKind::SyncEnvUnlock || k == FieldKind::SyncSecret;
}

bool completions_shown(const TemplateFieldInputs &in, FieldId field) {
  if (in.template_completions)
    return *in.template_completions == field;
  return in.script_completions && *in.script_completions == field;
}

const VariableContext &scope_of(const TemplateFieldInputs &in) {
  static const VariableContext none;
  return in.scope ? *in.scope : none;
}

// The offset in the field's text of one in its shown text, where dates are previewed in place.
std::size_t text_offset(std::string_view text, std::string_view shown, std::size_t at) {
  if (text == shown)
    return at;
  const auto raw = find_template_spans(text), seen = find_template_spans(shown);
  if (raw.size() != seen.size())
    return std::min(at, text.size());
  std::size_t raw_end = 0, seen_end = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (at < seen[i].start)
      return raw_end + (at - seen_end);
    if (at < seen[i].end)
      return raw[i].start + std::min(at - seen[i].start, raw[i].end - raw[i].start - 1);
    raw_end = raw[i].end;
    seen_end = seen[i].end;
  }
  return std::min(raw_end + (at - seen_end), text.size());
}

gui::Div frame_for(FieldId field, const TemplateFieldOptions &o, bool focused,
                   const ShellColors &c) {
  auto box = gui::div()
                 .id(field_element_id(field))
                 .relative()
                 .flex_row()
                 .items_center()
                 .min_w(0)
                 .px(10)
                 .text_color(o.text_color.value_or(c.text))
                 .cursor(gui::CursorStyle::ibeam);
  // An expanded cell wraps its whole text; unfocused it keeps at least 123 px for it.
  if (o.layout == TemplateFieldLayout::CellExpanded) {
    box.items_start().py(4.5f).min_h(19);
    if (!focused)
      box.min_w(123);
  } else {
    box.whitespace_nowrap().overflow_hidden();
  }
  if (o.layout == TemplateFieldLayout::Standalone)
    box.border(1).rounded(6).border_color(focused ? c.border_focused : c.border).bg(c.background);
  else if (focused && o.focus_ring)
    // A cell has no border of its own: the ring shows where the keys go, laid over the cell so
    // nothing moves.
    box.child(gui::div()
                  .id("field-focus-ring")
                  .absolute()
                  .top(0)
                  .left(0)
                  .size_full()
                  .border(1)
                  .rounded(4)
                  .border_color(c.border_focused));
  return box;
}

// The runs of the shown text: placeholders in their colours, the rest inherited.
std::vector<gui::Highlight> placeholder_runs(std::string_view shown, const VariableContext &scope,
                                             const ShellColors &c) {
  std::vector<gui::Highlight> runs;
  for (const TemplateSpan &span : classify_template_spans(shown, scope)) {
    gui::HighlightStyle style;
    style.color = span.resolves ? c.text_accent : c.error;
    runs.push_back({span.start, span.end, style});
  }
  return runs;
}

// Cuts the runs at the selection's ends so the selected pieces also get its background.
std::vector<gui::Highlight> with_selection(const std::vector<gui::Highlight> &runs,
                                           std::size_t size, std::size_t from, std::size_t to,
                                           gui::Hsla fill) {
  std::vector<std::size_t> cuts{0, size, from, to};
  for (const auto &r : runs) {
    cuts.push_back(r.start);
    cuts.push_back(r.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<gui::Highlight> out;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    gui::Highlight piece{cuts[i], cuts[i + 1], {}};
    for (const auto &r : runs)
      if (r.start <= piece.start && piece.end <= r.end)
        piece.style = r.style;
    if (from <= piece.start && piece.end <= to)
      piece.style.background = fill;
    if (piece.style.color || piece.style.background)
      out.push_back(piece);
  }
  return out;
}

gui::Div editing_mode(const TemplateFieldInputs &in, const shell::ViewUpdate &update, FieldId field,
                      gui::Entity<TextInput> input, std::string_view placeholder,
                      const TemplateFieldOptions &o, const ShellColors &c) {
  const bool masked =
      (o.layout == TemplateFieldLayout::Standalone && o.secret) || always_masked(field.kind);
  const bool showing = completions_shown(in, field);
  const bool wraps = o.layout == TemplateFieldLayout::CellExpanded;
  const VariableContext &scope = scope_of(in);
  input::FieldTheme theme;
  theme.accent = c.text_accent;
  theme.error = c.error;
  (void)input.update([&](TextInput &t, TextInput::Cx &icx) {
    if (t.masked != masked || t.showing_completions != showing || t.label != o.label) {
      t.masked = masked;
      t.showing_completions = showing;
      t.label = o.label;
      icx.notify();
    }
    // An expanded cell shows its whole text, wrapped; the keys stay those of a cell.
    const auto mode = wraps ? input::InputMode::auto_height : input::InputMode::single_line;
    if (t.mode != mode) {
      t.mode = mode;
      t.filter_newlines = true;
      icx.notify();
    }
    if (o.text_color && t.colors.text != o.text_color) {
      input::InputColors colors = t.colors;
      colors.text = o.text_color;
      t.set_colors(colors, icx);
    }
    t.set_placeholder(placeholder, icx);
    t.set_highlight_layer(1, input::placeholder_highlights(t.text, scope, theme), icx);
  });
  auto box = frame_for(field, o, true, c);
  // After the input has placed its caret (it sees the press first), a single click on an
  // undefined variable offers places for it.
  box.on_mouse_down(gui::MouseButton::left,
                    [update, field, input](const gui::MouseDownEvent &e, gui::Window &) {
                      if (e.click_count != 1 || e.modifiers.shift)
                        return;
                      update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                        follow_template_press(a, field, input.read().head());
                      });
                    });
  return box.child(gui::div().grow().min_w(0).child(gui::child_view(input)))
      .child(cell_width_probe(update, field, in.width));
}

// Where the shown text was laid out this frame, for the press and the caret. The root's own
// pointer state (bounds, drawn lines, horizontal scroll) is not kept for these fields: a focused
// field edits in its hosted input, and a press here maps through this layout.
struct DrawnText {
  gui::TextLayoutSlot slot = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  std::optional<gui::Point> origin;
};

gui::Div display_mode(const TemplateFieldInputs &in, const shell::ViewUpdate &update, FieldId field,
                      std::string_view text, std::string_view placeholder,
                      const TemplateFieldOptions &o, const ShellColors &c) {
  const bool focused = in.focused == field;
  // The model owns the text: the input a press will show starts from it.
  if (in.input && in.input->read().text != text)
    (void)in.input->update([&](TextInput &t, TextInput::Cx &icx) { t.set_text(text, icx); });
  auto box = frame_for(field, o, focused, c);
  auto drawn = std::make_shared<DrawnText>();
  // The sync's key fields are secret at rest as well as while typed into.
  const bool masked = (o.secret && (o.layout == TemplateFieldLayout::Standalone || !focused)) ||
                      always_masked(field.kind);
  std::string shown;
  std::vector<gui::Highlight> runs;
  std::optional<std::size_t> caret;
  if (text.empty()) {
    shown = std::string(placeholder);
    gui::HighlightStyle hint;
    hint.color = c.text_placeholder;
    runs.push_back({0, shown.size(), hint});
    if (focused && !in.selection.has_selection)
      caret = 0;
  } else {
    const VariableContext &scope = scope_of(in);
    // At rest one "*" per character, as the settings page draws its password fields; the
    // focused field's own input shows one per byte, so that its offsets are the text's.
    if (masked)
      shown = masked_text(text);
    else if (focused)
      shown = std::string(text);
    else
      shown = input::template_date_preview(text, CapturedTime::now(), scope);
    if (!masked)
      runs = placeholder_runs(shown, scope, c);
    if (focused) {
      const auto clamp = [&](std::size_t at) {
        return gui::floor_char_boundary(shown, std::min(at, shown.size()));
      };
      const auto &sel = in.selection;
      const std::size_t head = clamp(in.cursor);
      const std::size_t anchor = clamp(sel.anchor);
      if (sel.has_selection && anchor != head)
        runs = with_selection(runs, shown.size(), std::min(anchor, head), std::max(anchor, head),
                              c.text_accent.with_alpha(0.18f));
      else
        caret = head;
    }
  }
  const bool expanded = o.layout == TemplateFieldLayout::CellExpanded;
  const gui::Hsla caret_color = c.text_accent;
  auto painted = gui::div().relative().grow().min_w(0).child(
      gui::styled_text(shown, std::move(runs)).layout_slot(drawn->slot));
  painted.child(gui::canvas([drawn](gui::Bounds b, gui::Window &) { drawn->origin = b.origin; },
                            [drawn, caret, caret_color, expanded](gui::Bounds b, gui::Window &w) {
                              const auto &layout = *drawn->slot;
                              if (!caret || !layout)
                                return;
                              const gui::Point at = layout->position_for_index(*caret);
                              const float top = expanded ? b.origin.y + at.y + 0.5f
                                                         : b.origin.y + b.size.height / 2 - 9;
                              gui::QuadPrimitive q;
                              q.bounds = {{b.origin.x + at.x, top}, {2, 18}};
                              q.background = gui::Fill::solid(caret_color);
                              w.paint_scene().push(q);
                            })
                    .absolute()
                    .top(0)
                    .left(0)
                    .size_full());
  box.child(std::move(painted)).child(cell_width_probe(update, field, in.width));
  box.on_mouse_down(gui::MouseButton::left, [update, field, drawn, shown = std::move(shown),
                                             raw = std::string(text),
                                             masked](const gui::MouseDownEvent &e, gui::Window &w) {
    std::optional<std::size_t> offset;
    if (!masked && !raw.empty() && drawn->origin && *drawn->slot)
      offset = text_offset(raw, shown,
                           (*drawn->slot)
                               ->index_for_point({e.position.x - drawn->origin->x,
                                                  e.position.y - drawn->origin->y}));
    update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
      press_template_field(a, x, w, field, e.position, e.click_count, offset);
    });
  });
  return box;
}

} // namespace

// The box records its width for the cells' fit test when it changed.
gui::Canvas cell_width_probe(const shell::ViewUpdate &update, FieldId field,
                             std::optional<float> recorded) {
  return gui::canvas(
             [update, field, recorded](gui::Bounds b, gui::Window &w) {
               if (recorded && std::abs(*recorded - b.size.width) < 0.5f)
                 return;
               update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                 record_template_field_width(a, w, field, b.size.width);
               });
             },
             {})
      .absolute()
      .top(0)
      .left(0)
      .size_full();
}

gui::Div render_template_field(const TemplateFieldInputs &in, const shell::ViewUpdate &update,
                               FieldId field, std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c) {
  if (in.focused == field && in.input)
    return editing_mode(in, update, field, *in.input, placeholder, options, c);
  // Focused, the field's input describes itself; drawn, the field is described here.
  auto shown = display_mode(in, update, field, text, placeholder, options, c);
  // Described always, the field is a stop for the keyboard; its text only for a reader.
  // A secret is a password field to a reader whether or not it is focused: its text is never
  // given, as it is never drawn.
  const bool reader = gui::readers_listening();
  const bool labelled = !options.label.empty();
  shown.accessible({.role = gui::AccessRole::text_field,
                    .name = !reader    ? std::string()
                            : labelled ? options.label
                                       : std::string(placeholder),
                    .description = reader && labelled ? std::string(placeholder) : std::string(),
                    .value = reader ? std::optional(std::string(text)) : std::nullopt,
                    .masked = options.secret || always_masked(field.kind)});
  return shown;
}

} // namespace selvor::ui
