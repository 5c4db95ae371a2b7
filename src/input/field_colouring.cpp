/*
 * Colours an editor's text in separate layers: syntax in 0, template placeholders in 1 and search
 * matches in 2, besides the line tints for diagnostics. Placeholders and matches are rebuilt on
 * each call, while the syntax layer is rebuilt only when its key changes. JavaScript is coloured
 * at once, and a background parse may follow after a pause. When that parse changes the colours,
 * it clears the key and notifies, so the next call rebuilds the layer.
 */
#include "input/field_colouring.h"

#include "domain/template/template.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "input/field_id.h"
#include "input/javascript_colours.h"
#include "input/syntax_highlight.h"
#include "input/text_boundaries.h"

#include <cstring>

namespace selvor::input {
namespace {

StyledRange coloured(size_t a, size_t b, std::optional<gui::Hsla> color,
                     std::optional<gui::Hsla> background = {}) {
  StyledRange r;
  r.start = a;
  r.end = b;
  r.style.color = color;
  r.style.background = background;
  return r;
}

// FNV-1a with fixed keys: the same value on every run.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(const void *p, size_t n) {
    auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
};

// Calls fn(line start, line text) for each line.
template <class F> void each_line(std::string_view text, F fn) {
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    fn(start, text.substr(start, (nl == std::string_view::npos ? text.size() : nl) - start));
    if (nl == std::string_view::npos)
      break;
    start = nl + 1;
  }
}

} // namespace

std::vector<StyledRange> placeholder_highlights(std::string_view text, const VariableContext &scope,
                                                const FieldTheme &theme) {
  std::vector<StyledRange> out;
  for (auto &span : classify_template_spans(text, scope))
    out.push_back(coloured(span.start, span.end, span.resolves ? theme.accent : theme.error));
  return out;
}

// The text version stays apart from the hash of language and theme colours. A change to any of
// them gives a new key, and with it a rebuild of the syntax layer.
std::pair<uint64_t, uint64_t> syntax_layer_key(uint64_t version, HighlightLanguage language,
                                               const FieldTheme &theme) {
  Hash h;
  auto lang = static_cast<uint8_t>(language);
  h.add(&lang, 1);
  for (auto &c : theme.syntax) {
    uint32_t rgba = c.to_rgba();
    h.add(&rgba, sizeof rgba);
    uint8_t sep = 255;
    h.add(&sep, 1);
  }
  return {version, h.h};
}

namespace {

// Declared ahead because this function and take_parse call each other: a finished parse may
// schedule the next one.
void parse_after_a_pause(TextInput::Cx &cx, std::shared_ptr<JavaScriptColours> colours);

// Takes in the parse's result on this thread, and parses again what was typed meanwhile.
gui::Task<void> take_parse(gui::WeakEntity<TextInput> weak,
                           std::shared_ptr<JavaScriptColours> colours,
                           gui::Task<std::shared_ptr<JavaScriptParse>> work) {
  auto parsed = co_await work;
  (void)weak.update([&](TextInput &in, TextInput::Cx &cx) {
    // The input may have dropped or replaced its colours while the parse ran, for example after a
    // language change. The result then belongs to nothing shown and is discarded.
    if (in.javascript_colours != colours)
      return;
    if (colours->finish_parse(parsed)) {
      // The text version is not changed by a parse, so without this reset the key would still
      // match and the new colours would not reach the layer.
      in.syntax_layer_key.reset();
      cx.notify();
    }
    if (colours->ask_reparse())
      parse_after_a_pause(cx, colours);
  });
}

void parse_after_a_pause(TextInput::Cx &cx, std::shared_ptr<JavaScriptColours> colours) {
  gui::ForegroundExecutor &fg = cx.app().foreground();
  // The timer holds the input weakly but shares the colours, which lets it check on waking that
  // the input still uses the same object.
  fg.post_at(fg.now() + javascript_parse_pause, [weak = cx.weak_self(), colours] {
    (void)weak.update([&](TextInput &in, TextInput::Cx &c) {
      if (in.javascript_colours != colours)
        return;
      // An empty job means there is nothing to start. Otherwise the parse runs on the background
      // executor, and the detached task brings its result back without anyone holding it.
      if (ParseJob job = colours->start_parse())
        take_parse(weak, colours, c.app().background().spawn(std::move(job))).detach();
    });
  });
}

} // namespace

// Called with the input's current text and decorations. The layers are set independently, so a
// match can move without the syntax being worked out again.
void apply_editor_layers(TextInput &input, TextInput::Cx &cx, const EditorDecorations &d,
                         const FieldTheme &theme) {
  std::vector<LineHighlight> tints;
  tints.reserve(d.diagnostic_lines.size());
  for (size_t line : d.diagnostic_lines)
    tints.push_back({line, FieldTheme::with_alpha(theme.highlight, 0.14f)});
  input.set_line_highlights(std::move(tints), cx);

  std::vector<StyledRange> placeholders;
  if (d.scope)
    each_line(input.text, [&](size_t start, std::string_view line) {
      // A cheap test that spares most lines the template scan. Since each line is scanned alone, a
      // placeholder must open and close on one line to be found.
      if (line.find("{{") == std::string_view::npos)
        return;
      // The ranges are relative to the line and are shifted to the whole text: 3 to 8 in a line
      // starting at 12 becomes 15 to 20.
      for (auto r : placeholder_highlights(line, *d.scope, theme)) {
        r.start += start;
        r.end += start;
        placeholders.push_back(r);
      }
    });
  input.set_highlight_layer(1, std::move(placeholders), cx);

  auto key = syntax_layer_key(input.version, d.language, theme);
  if (input.syntax_layer_key != key) {
    // Stored before the spans are computed, so later calls with the same text, language and theme
    // skip this work.
    input.syntax_layer_key = key;
    std::vector<StyledRange> syntax;
    auto add = [&](size_t start, const std::vector<SyntaxSpan> &spans) {
      for (auto &s : spans)
        syntax.push_back(
            coloured(start + s.start, start + s.end, theme.syntax[static_cast<size_t>(s.kind)]));
    };
    // Dropping the colours also makes any pending timer or running parse fail its identity check.
    if (d.language != HighlightLanguage::JavaScript)
      input.javascript_colours.reset();
    if (d.language == HighlightLanguage::JavaScript) {
      if (!input.javascript_colours)
        input.javascript_colours = std::make_shared<JavaScriptColours>();
      auto colours = input.javascript_colours;
      add(0, colours->spans(input.text));
      // The parse of the edits comes a moment after the first of them, off the keys' frames
      // and off this thread: typing goes on at the scanner's pace, the colours the parse
      // changes follow.
      if (colours->ask_reparse())
        parse_after_a_pause(cx, std::move(colours));
    } else if (d.language == HighlightLanguage::Script) {
      // A comment or a template runs on over the lines: the whole text in one pass.
      add(0, highlight_syntax(SyntaxFormat::Script, input.text));
    } else {
      // The remaining languages are coloured one line at a time, so no state carries over from one
      // line to the next.
      each_line(input.text, [&](size_t start, std::string_view line) {
        add(start, highlight_syntax(static_cast<uint8_t>(d.language), line));
      });
    }
    input.set_highlight_layer(0, std::move(syntax), cx);
  }

  std::vector<StyledRange> search;
  // A current index past the last match stands for the last one.
  std::optional<size_t> current;
  if (d.current_match && !d.matches.empty())
    current = std::min(*d.current_match, d.matches.size() - 1);
  for (size_t i = 0; i < d.matches.size(); ++i) {
    // With no current match the comparison is false for each index, and all matches get the
    // fainter tint.
    float alpha = current == i ? 0.55f : 0.3f;
    search.push_back(coloured(d.matches[i].first, d.matches[i].second, std::nullopt,
                              FieldTheme::with_alpha(theme.highlight, alpha)));
  }
  input.set_highlight_layer(2, std::move(search), cx);
}

// Whether a cell's text is too wide for its recorded width. The key, name and assertion kinds
// listed never expand; other kinds do so only while focused or always shown in full, and only once
// a width has been recorded.
bool kv_cell_needs_expand(const FieldId &field, bool focused, bool always_full,
                          std::string_view text, std::optional<float> recorded_width) {
  switch (field.kind) {
  case FieldKind::ParamKey:
  case FieldKind::HeaderKey:
  case FieldKind::FormKey:
  case FieldKind::MultipartKey:
  case FieldKind::EnvVarKey:
  case FieldKind::RequestVarKey:
  case FieldKind::EnvCaptureName:
  case FieldKind::AssertExpression:
  case FieldKind::AssertOperator:
    return false;
  default:
    break;
  }
  if ((!focused && !always_full) || !recorded_width)
    return false;
  // Twenty characters need 20 * 7.2 + 22 = 166. A recorded width of 170 offers 161.5, so the cell
  // expands; at 180 it offers 171 and does not.
  return static_cast<float>(char_count(text)) * 7.2f + 22 > *recorded_width * 0.95f;
}

} // namespace selvor::input
