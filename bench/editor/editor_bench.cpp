// Typing at the end of a body and drawing the frame: a 10 MB, 200,000-line body against a
// 10-line one. Only the lines in view are laid out, so both cost about the same. Typing in a
// Postman script, coloured as the script editor colours it, and drawing the frame.
#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/testing/test_app.h"
#include "input/field_colouring.h"
#include "input/input_text_layout.h"
#include "input/text_input.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace selvor::input;

struct Root {
  gui::Entity<TextInput> field;
  gui::AnyElement render(gui::Window &, gui::Context<Root> &) {
    return gui::div().size_full().font_family("DejaVu Sans").child(gui::child_view(field));
  }
};

// `lines` lines of about `bytes / lines` bytes each.
std::string body(size_t lines, size_t bytes) {
  std::string line(bytes / lines - 1, 'x');
  for (size_t i = 0; i < line.size(); i += 8)
    line[i] = ' ';
  std::string out;
  out.reserve(bytes);
  for (size_t i = 0; i < lines; ++i) {
    out += line;
    out += '\n';
  }
  return out;
}

void BM_TypeAtEndAndRepaint(benchmark::State &state) {
  size_t lines = static_cast<size_t>(state.range(0));
  size_t bytes = static_cast<size_t>(state.range(1));
  gui::TestApp t;
  TextInputOptions options;
  options.mode = InputMode::full;
  options.text = body(lines, bytes);
  auto field = new_text_input(t.app(), std::move(options));
  (void)field.update([](TextInput &in, TextInput::Cx &) { in.wrap = false; });
  auto root = t.app().create<Root>(Root{field});
  auto w = t.open(root, {900, 700});
  field.read().focus_handle.focus(w.window());
  t.run_until_parked();
  w.draw();
  // Each round types a character at the end and deletes it again, drawing after both, so
  // that the body stays the same size from round to round.
  for (auto _ : state) {
    (void)field.update([](TextInput &in, TextInput::Cx &cx) {
      in.replace_range_recorded(in.text.size(), in.text.size(), "a", cx);
    });
    w.draw();
    (void)field.update([](TextInput &in, TextInput::Cx &cx) {
      in.replace_range_recorded(in.text.size() - 1, in.text.size(), "", cx);
    });
    w.draw();
  }
  state.counters["bytes"] = static_cast<double>(field.read().text.size());
  state.counters["lines_shaped"] = static_cast<double>(field.read().last_layout->lines.size());
}

// The 40-line body fills the view as the long one does, so the two draw the same lines.
BENCHMARK(BM_TypeAtEndAndRepaint)
    ->Args({10, 500})
    ->Args({40, 2000})
    ->Args({200000, 10 * 1024 * 1024})
    ->Unit(benchmark::kMicrosecond);

// A Postman script of `tests` tests, eight lines each, with a comment over two lines.
std::string postman_script(size_t tests) {
  std::string out = "/* Checks of the order service,\n   one test a field. */\n";
  for (size_t i = 0; i < tests; ++i)
    out += "pm.test(\"field " + std::to_string(i) +
           " is right\", function () {\n"
           "  const body = pm.response.json();\n"
           "  // the value the server gives back\n"
           "  pm.expect(body.items[" +
           std::to_string(i) +
           "].name).to.match(/^[a-z\"]+$/);\n"
           "  pm.expect(`${body.total}`).to.eql('42');\n"
           "  pm.environment.set(\"last\", body.id + 1);\n"
           "});\n\n";
  return out;
}

// Each round types a character in the middle of the script and deletes it again, colouring
// and drawing after both, as a frame of the script editor does; with `idle`, what the editor
// leaves for a pause in the typing (the script's parse) runs too before the next key. That
// parse runs on a worker, which here is the test's own thread: its time is left out, so the
// figure is what the editor's thread spends on the keys and on drawing the parse's colours.
void type_in_a_postman_script(benchmark::State &state, bool idle) {
  gui::TestApp t;
  TextInputOptions options;
  options.mode = InputMode::full;
  options.text = postman_script(static_cast<size_t>(state.range(0)));
  auto field = new_text_input(t.app(), std::move(options));
  auto root = t.app().create<Root>(Root{field});
  auto w = t.open(root, {900, 700});
  field.read().focus_handle.focus(w.window());
  FieldTheme theme;
  for (size_t i = 0; i < theme.syntax.size(); ++i)
    theme.syntax[i] = gui::hsla(static_cast<float>(i) / 8, 0.5f, 0.5f, 1);
  EditorDecorations deco;
  deco.language = HighlightLanguage::JavaScript;
  auto colour = [&] {
    (void)field.update(
        [&](TextInput &in, TextInput::Cx &cx) { apply_editor_layers(in, cx, deco, theme); });
  };
  auto pause = [&] {
    state.PauseTiming();
    t.advance_clock(javascript_parse_pause);
    t.run_until_parked();
    state.ResumeTiming();
    // What the parse coloured anew is coloured and drawn on the editor's thread.
    if (!field.read().syntax_layer_key) {
      colour();
      w.draw();
    }
  };
  colour();
  t.run_until_parked();
  w.draw();
  const size_t at = field.read().text.size() / 2;
  for (auto _ : state) {
    (void)field.update(
        [&](TextInput &in, TextInput::Cx &cx) { in.replace_range_recorded(at, at, "a", cx); });
    colour();
    w.draw();
    if (idle)
      pause();
    (void)field.update(
        [&](TextInput &in, TextInput::Cx &cx) { in.replace_range_recorded(at, at + 1, "", cx); });
    colour();
    w.draw();
    if (idle)
      pause();
  }
  state.counters["bytes"] = static_cast<double>(field.read().text.size());
}

void BM_TypeInAPostmanScriptAndColour(benchmark::State &state) {
  type_in_a_postman_script(state, false);
}
void BM_TypeInAPostmanScriptAndColourThenIdle(benchmark::State &state) {
  type_in_a_postman_script(state, true);
}

// A script of a screen and one of 2,000 tests (some 400 kB).
BENCHMARK(BM_TypeInAPostmanScriptAndColour)->Arg(5)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInAPostmanScriptAndColourThenIdle)
    ->Arg(5)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
