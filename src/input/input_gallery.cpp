/*
 * Puts text inputs of different modes and settings in one window to be tried by hand.
 * Gallery::create makes the inputs, adjusts each through update and stores their handles in rows;
 * render turns those rows into elements and reports the last confirm or cancel action below them.
 * open_gallery_window creates the gallery before the window, whose root view then refers to it,
 * and open_input_gallery does this only when an environment variable asks for it.
 */
#include "input/input_gallery.h"

#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/keymap/action.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "platform/environment.h"

namespace selvor::input {

const std::string_view gallery_sample_text =
    "{\n  \"name\": \"Selvor\",\n  \"emoji\": \"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2"
    "\x80\x8D\xF0\x9F\x91\xA7 e\xCC\x81\",\n  \"nested\": {\n    \"ok\": true\n  }\n}\n"
    "// Try: Enter, Tab, alt-up/down, ctrl-/, ctrl-shift-k, double/triple click, IME.";

namespace {

InputColors gallery_colors() {
  InputColors c;
  c.text = gui::hsla(0, 0, 0.9f, 1);
  c.placeholder = gui::hsla(0, 0, 0.55f, 1);
  c.selection = gui::hsla(0.58f, 0.7f, 0.5f, 0.35f);
  c.caret = gui::hsla(0.58f, 0.9f, 0.65f, 1);
  return c;
}

// Without max_lines the option stays empty. Settings that are not passed here, such as masked or
// read_only, are set on the finished input by the caller.
gui::Entity<TextInput> make(gui::App &app, InputMode mode, std::string placeholder,
                            std::string text, std::optional<uint32_t> max_lines = {}) {
  TextInputOptions o;
  o.mode = mode;
  o.placeholder = std::move(placeholder);
  o.text = std::move(text);
  o.colors = gallery_colors();
  o.max_lines = max_lines;
  return new_text_input(app, std::move(o));
}

StyledRange colored(size_t a, size_t b, gui::Hsla c, std::optional<gui::FontWeight> w = {}) {
  StyledRange r;
  r.start = a;
  r.end = b;
  r.style.color = c;
  r.style.font_weight = w;
  return r;
}

} // namespace

gui::Entity<Gallery> Gallery::create(gui::App &app) {
  Gallery g;
  // This is the one input that requests the focus.
  auto single = make(app, InputMode::single_line, "Search\xE2\x80\xA6", "");
  (void)single.update([](TextInput &t, TextInput::Cx &) { t.focus_requested = true; });
  g.rows.push_back({"Single line", single});
  // The last argument limits this field to 4 lines.
  auto url = make(app, InputMode::auto_height, "https://",
                  "https://{{host}}/api/v1/users?page={{page}}&filter=active&sort=-created_at"
                  "&fields=id,name,email",
                  4);
  (void)url.update([](TextInput &t, TextInput::Cx &cx) {
    t.set_highlight_layer(
        1,
        {colored(8, 16, gui::hsla(0.6133f, 0.8865f, 0.7235f, 1), gui::FontWeight::medium),
         colored(35, 43, gui::hsla(0.9690f, 0.8897f, 0.7157f, 1))},
        cx);
  });
  g.rows.push_back({"Auto height, wrapping URL", url});
  // Masking alters only what is drawn; the input's text keeps its real characters.
  auto masked = make(app, InputMode::single_line, "Token", "m0rtis-quill");
  (void)masked.update([](TextInput &t, TextInput::Cx &) { t.masked = true; });
  g.rows.push_back({"Masked", masked});
  auto ro = make(app, InputMode::single_line, "", "Read-only: select and copy work");
  (void)ro.update([](TextInput &t, TextInput::Cx &) { t.read_only = true; });
  g.rows.push_back({"Read only", ro});
  auto full = make(app, InputMode::full, "Body", std::string(gallery_sample_text));
  (void)full.update([](TextInput &t, TextInput::Cx &) { t.comment_prefix = "// "; });
  g.rows.push_back({"Full (multi-line)", full});
  return app.create<Gallery>(std::move(g));
}

gui::AnyElement Gallery::render(gui::Window &, gui::Context<Gallery> &cx) {
  auto root = gui::div()
                  .id("input-gallery")
                  .key_context("InputGallery")
                  .size_full()
                  .flex_col()
                  .gap(10)
                  .p(20)
                  .font_family("Inter")
                  .text_size(14)
                  .bg(gui::hsla(0.6667f, 0.0909f, 0.1294f, 1))
                  .text_color(gui::hsla(0.6667f, 0.1143f, 0.8627f, 1));
  // The handlers hold a weak handle, so they do not keep the gallery alive. The name they capture
  // is a pointer to a string literal, which stays valid for the whole run.
  auto weak = cx.weak_self();
  // An action name the registry does not know is skipped, and the root gets no handler for it.
  for (auto name : {"menu::Confirm", "menu::Cancel"})
    if (auto *type = gui::action_registry().find(name))
      root.on_action(*type, [weak, name](const gui::Action &, gui::Window &) {
        (void)weak.update([&](Gallery &g, gui::Context<Gallery> &c) {
          g.last_action = name;
          // Asks for a new frame, so that the line showing last_action is drawn with the new name.
          c.notify();
        });
      });
  for (auto &sample : input_gallery_samples(rows))
    root.child(std::move(sample));
  // Until the first action last_action is empty and the line shows its prefix alone.
  root.child(gui::div()
                 .id("gallery-last-action")
                 .text_color(gui::hsla(0.6667f, 0.0636f, 0.5686f, 1))
                 .child(gui::text("Last action from a single-line input: " + last_action)));
  return root;
}

std::expected<uint64_t, selvor::Error> open_gallery_window(gui::App &app) {
  auto gallery = Gallery::create(app);
  gui::WindowOptions options;
  options.title = "Selvor Input Gallery";
  options.size = {720, 640};
  options.client_decorations = false;
  // The origin is the display's centre less half the window: a centre of (960, 540) gives (600,
  // 220). The 360 and 320 have to change along with the size. Without a primary display the window
  // goes to (0, 0).
  if (auto d = app.platform().primary_display_bounds())
    options.bounds = gui::Bounds{{d->center().x - 360, d->center().y - 320}, {720, 640}};
  else
    options.bounds = gui::Bounds{{0, 0}, {720, 640}};
  // The lambda holds its own handle to the gallery, so the entity is still there whenever the
  // window asks for its root view.
  auto id =
      app.open_window(options, [gallery](gui::Window &) { return gui::AnyView::of(gallery); });
  if (!id)
    return std::unexpected(selvor::Error(id.error().message));
  return *id;
}

// A window that fails to open also gives false, without the error's message.
bool open_input_gallery(gui::App &app) {
  if (!platform::environment_is_set("SELVOR_INPUT_GALLERY"))
    return false;
  return open_gallery_window(app).has_value();
}

} // namespace selvor::input
