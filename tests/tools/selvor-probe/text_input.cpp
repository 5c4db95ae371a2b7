/*
 * Types keystrokes into a multi-line text field inside a test app and prints the resulting text
 * and selection as one JSON line. Actions and key bindings are set up first, then the field is
 * created, shown, focused and drawn. The given keys are played into it in order.
 */
#include "probe.h"

#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/testing/test_app.h"
#include "input/text_input.h"
#include "keymap/app_actions.h"
#include "keymap/load.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

using namespace selvor;

// The smallest view that can host the field: it fills the window and fixes the font.
struct Root {
  gui::Entity<input::TextInput> field;
  gui::AnyElement render(gui::Window &, gui::Context<Root> &) {
    return gui::div().size_full().font_family("DejaVu Sans").child(gui::child_view(field));
  }
};

// A full-mode field holding TEXT with the caret at the end takes the keystrokes through the
// default keymap; prints the text and the selection in UTF-8 byte offsets.
int run_text_input(probe::Args args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe text-input TEXT [KEYS...]\n");
    return 2;
  }
  gui::TestApp t;
  register_selvor_actions();
  apply_key_bindings(KeymapPreset::Selvor, std::nullopt, t.app());
  input::TextInputOptions options;
  options.mode = input::InputMode::full;
  options.text = std::string(args[0]);
  auto field = input::new_text_input(t.app(), std::move(options));
  auto root = t.app().create<Root>(Root{field});
  auto w = t.open(root, {640, 480});
  // Keystrokes go to the focused element, so the field needs the focus before the first one.
  field.read().focus_handle.focus(w.window());
  t.run_until_parked();
  w.draw();
  // The app is settled and redrawn after every argument, so the next keys meet the updated field.
  for (size_t i = 1; i < args.size(); ++i) {
    if (auto r = w.keystrokes(args[i]); !r) {
      std::fprintf(stderr, "%s\n", r.error().message.c_str());
      return 2;
    }
    t.run_until_parked();
    w.draw();
  }
  const auto &in = field.read();
  nlohmann::ordered_json out;
  out["text"] = in.text;
  out["selection"] = {
      {"start", in.sel_start}, {"end", in.sel_end}, {"reversed", in.selection_reversed}};
  // The replace handler turns invalid UTF-8 into replacement characters; the default one would
  // throw. The indent of -1 keeps the output on one line.
  std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("text-input",
                     "text-input TEXT [KEYS...]   type keystrokes into a multi-line field",
                     run_text_input);
