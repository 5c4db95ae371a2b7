#include "features/request/rows/template_field.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "app/text_input/field_pointer.h"
#include "domain/template/template.h"
#include "domain/text/masked_text.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/variable_suggestions.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/scene/scene.h"
#include "gui/text/utf.h"
#include "gui/window/window.h"
#include "input/field_colouring.h"
#include "input/template_preview.h"
#include "shell/hosted_fields.h"

#include <algorithm>
#include <memory>

namespace selvor::ui {
namespace {

using input::TextInput;

bool always_masked(FieldKind k) {
  return k == FieldKind::SyncEnvPassword || k == FieldKind::SyncEnvPasswordConfirm ||
         k == FieldKind::SyncEnvUnlock || k == FieldKind::SyncSecret;
}

bool completions_shown(SelvorApp &app, FieldId field) {
  const AppTextInput *ti = app_text_input(app);
  if (!ti)
    return false;
  if (ti->templates.state())
    return ti->templates.state()->field == field;
  return ti->scripts.state() && ti->scripts.state()->field == field;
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

// A press opens the variable popup when it lands on an undefined variable's placeholder, and
// closes the field's popup otherwise.
void follow_press(SelvorApp &app, FieldId field, std::optional<std::size_t> offset) {
  std::optional<UnresolvedVariable> ask;
  if (offset)
    ask = unresolved_placeholder_at(app, field, *offset);
  auto &state = app.panels.variable_suggestion;
  if (ask)
    state = panels::VariableSuggestionState{std::move(ask->name), field, ask->unqualified};
  else if (state && state->field == field)
    state.reset();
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
  else if (focused)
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

gui::Div editing_mode(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                      gui::Entity<TextInput> input, std::string_view placeholder,
                      const TemplateFieldOptions &o, const ShellColors &c) {
  const bool masked =
      (o.layout == TemplateFieldLayout::Standalone && o.secret) || always_masked(field.kind);
  const bool showing = completions_shown(app, field);
  const bool wraps = o.layout == TemplateFieldLayout::CellExpanded;
  const VariableContext scope = template_variable_context(app);
  input::FieldTheme theme;
  theme.accent = c.text_accent;
  theme.error = c.error;
  (void)input.update([&](TextInput &t, TextInput::Cx &icx) {
    if (t.masked != masked || t.showing_completions != showing) {
      t.masked = masked;
      t.showing_completions = showing;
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
  box.on_mouse_down(gui::MouseButton::left, [weak = cx.weak_self(), field,
                                             input](const gui::MouseDownEvent &e, gui::Window &) {
    if (e.click_count != 1 || e.modifiers.shift)
      return;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
      follow_press(a, field, input.read().head());
      x.notify();
    });
  });
  return box.child(gui::div().grow().min_w(0).child(gui::child_view(input)))
      .child(cell_width_probe(cx.weak_self(), field));
}

// Where the shown text was laid out this frame, for the press and the caret.
struct DrawnText {
  gui::TextLayoutSlot slot = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  std::optional<gui::Point> origin;
};

gui::Div display_mode(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                      std::string_view text, std::string_view placeholder,
                      const TemplateFieldOptions &o, const ShellColors &c) {
  const bool focused = app.shell.focus.focused_field == field;
  // The model owns the text: the input a press will show starts from it.
  if (auto input = shell::hosted_field_input(app, cx, field); input && input->read().text != text)
    (void)input->update([&](TextInput &t, TextInput::Cx &icx) { t.set_text(text, icx); });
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
    if (focused && !app.shell.focus.focused_input_selection.has_selection)
      caret = 0;
  } else {
    const VariableContext scope = template_variable_context(app);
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
      const auto &sel = app.shell.focus.focused_input_selection;
      const std::size_t head = clamp(app.shell.focus.focused_input_cursor);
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
  box.child(std::move(painted)).child(cell_width_probe(cx.weak_self(), field));
  box.on_mouse_down(gui::MouseButton::left, [weak = cx.weak_self(), field, drawn,
                                             shown = std::move(shown), raw = std::string(text),
                                             masked](const gui::MouseDownEvent &e, gui::Window &w) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
      std::optional<std::size_t> offset;
      if (!masked && !raw.empty() && drawn->origin && *drawn->slot)
        offset = text_offset(raw, shown,
                             (*drawn->slot)
                                 ->index_for_point({e.position.x - drawn->origin->x,
                                                    e.position.y - drawn->origin->y}));
      if (!shell::focus_field_from_click(a, x, field, e.position, e.click_count, w)) {
        a.shell.focus.focused_field = field;
        if (offset) {
          a.shell.focus.focused_input_cursor = *offset;
          a.shell.focus.focused_input_selection = {};
        }
        w.refresh();
      }
      if (e.click_count == 1)
        follow_press(a, field, offset);
      x.notify();
    });
  });
  return box;
}

// Search boxes and renames live in menus and pickers: Tab does not walk into them from the page.
bool takes_tab(FieldKind kind) {
  switch (kind) {
  case FieldKind::SidebarSearch:
  case FieldKind::ResponseSearch:
  case FieldKind::BodySearch:
  case FieldKind::SettingsSearch:
  case FieldKind::KeymapSearch:
  case FieldKind::ThemeGallerySearch:
  case FieldKind::ThemeSelectorSearch:
  case FieldKind::WorkspaceSearch:
  case FieldKind::EnvironmentSearch:
  case FieldKind::ProjectPickerSearch:
  case FieldKind::NewCollection:
  case FieldKind::CollectionRename:
  case FieldKind::FolderRename:
  case FieldKind::RequestRename:
  case FieldKind::AuthOAuthAccessToken:
    return false;
  default:
    return true;
  }
}

} // namespace

// The box records its width for the cells' fit test; a change lays the rows out again.
gui::Canvas cell_width_probe(const gui::WeakEntity<SelvorApp> &weak, FieldId field) {
  return gui::canvas(
             [weak, field](gui::Bounds b, gui::Window &w) {
               (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                 if (panels::record_field_width(a, field, b.size.width)) {
                   x.notify();
                   w.refresh();
                 }
               });
             },
             {})
      .absolute()
      .top(0)
      .left(0)
      .size_full();
}

gui::Div render_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                               std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c) {
  // The caret a press put inside the placeholder would list completions for its name; the
  // popup offering places for it is the one asked for.
  if (const auto &ask = app.panels.variable_suggestion; ask && ask->field == field)
    if (AppTextInput *ti = app_text_input(app);
        ti && ti->templates.state() && ti->templates.state()->field == field)
      ti->templates.close();
  if (AppTextInput *ti = app_text_input(app); ti && takes_tab(field.kind))
    ti->tab_order.push_back(field);
  if (app.shell.focus.focused_field == field)
    if (auto input = shell::hosted_field_input(app, cx, field))
      return editing_mode(app, cx, field, *input, placeholder, options, c);
  return display_mode(app, cx, field, text, placeholder, options, c);
}

} // namespace selvor::ui
