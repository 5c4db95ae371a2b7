/*
 * Runs an app on a headless platform and drives its windows from test code. Every input helper
 * hands an event, text or action to the window and then draws, which runs pending work until none
 * is left. Every query draws first too, directly or through a mouse move, and then reads the
 * element records, the scene or the platform window. A test can therefore alternate input and
 * queries without pumping the task queue itself.
 */
#include "gui/testing/test_app.h"

#include "base/try.h"

#include "gui/keymap/action.h"
#include "gui/qt/qt_renderer.h"

#include <algorithm>

namespace gui {

namespace {
// Levenshtein distance in bytes, keeping two rows of the table instead of all of it. While row i
// is built, prev[j] is the distance from the first i - 1 bytes of `a` to the first j bytes of `b`.
// "save" to "safe" gives 1.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1])});
    std::swap(prev, cur);
  }
  // The swap leaves the newest row in `prev`. With an empty `a` this is still the initial row, so
  // the answer is b.size().
  return prev[b.size()];
}
} // namespace

TestApp::TestApp() : app_(std::make_unique<App>(platform_)) {}
TestApp::~TestApp() {
  // The App goes first, while the platform it was built on is still alive; the run after it drains
  // work that the teardown may have queued.
  app_.reset();
  platform_.run_until_parked();
}

TestWindow TestApp::open_view(AnyView root, Size size) {
  WindowOptions options;
  options.size = size;
  auto id = app_->open_window(options, [&](Window &) { return root; });
  run_until_parked();
  return TestWindow(*this, *id);
}

// Looked up by id on each call, so a TestWindow holds no pointer to the window itself.
Window &TestWindow::window() { return **app_->app().window(id_); }
// The static_cast relies on the window having been opened on the HeadlessPlatform that TestApp
// owns.
HeadlessWindow &TestWindow::platform_window() {
  return static_cast<HeadlessWindow &>(window().platform_window());
}

void TestWindow::draw() { app_->run_until_parked(); }

// The first record whose id or full id path matches wins. A miss costs a second pass, which
// gathers similar ids for the message.
std::expected<Bounds, Error> TestWindow::find(std::string_view id) {
  draw();
  for (auto &r : window().elements())
    if (r.id == id || r.id_path == id)
      return r.bounds;
  std::string similar;
  std::vector<std::string> seen;
  for (auto &r : window().elements()) {
    // The allowed distance grows with the id: 2 edits for a 6-byte id, 5 for a 20-byte one.
    // Containing the wanted id also counts, but only from 3 bytes up, as shorter ones would match
    // too much.
    bool close = edit_distance(r.id, id) <= std::max<size_t>(2, id.size() / 4) ||
                 (id.size() >= 3 && r.id.find(id) != std::string::npos);
    // Several records can share an id; each is suggested once.
    if (close && std::find(seen.begin(), seen.end(), r.id) == seen.end()) {
      seen.push_back(r.id);
      similar += (similar.empty() ? "" : ", ") + r.id;
    }
  }
  std::string msg = "No element with id \"" + std::string(id) + "\"";
  if (!similar.empty())
    msg += "; similar: " + similar;
  return std::unexpected(Error{msg});
}

// Compares ids only, not id paths. The records are copied out, so later frames do not change the
// result.
std::vector<ElementRecord> TestWindow::find_all(std::string_view prefix) {
  draw();
  std::vector<ElementRecord> out;
  for (auto &r : window().elements())
    if (r.id.starts_with(prefix))
      out.push_back(r);
  return out;
}

std::expected<std::string, Error> TestWindow::text_of(std::string_view id) {
  draw();
  for (auto &r : window().elements())
    if (r.id == id || r.id_path == id)
      return r.text;
  return std::unexpected(Error{"No element with id \"" + std::string(id) + "\""});
}

std::expected<float, Error> TestWindow::drawn_baseline(std::string_view text) {
  draw();
  for (const TextPrimitive *t : window().scene().all<TextPrimitive>())
    if (t->layout && t->layout->text() == text)
      return t->origin.y + t->layout->ascent();
  return std::unexpected(Error{"No text \"" + std::string(text) + "\" was drawn"});
}

// The mouse really moves to `p`, so hover effects there are triggered as well.
CursorStyle TestWindow::cursor_at(Point p) {
  mouse_move(p);
  return platform_window().cursor;
}

void TestWindow::mouse_down(Point p, MouseButton b, int clicks, Modifiers m) {
  window().dispatch(MouseDownEvent{b, p, m, clicks});
  draw();
}
void TestWindow::mouse_up(Point p, MouseButton b, int clicks, Modifiers m) {
  window().dispatch(MouseUpEvent{b, p, m, clicks});
  draw();
}
void TestWindow::mouse_move(Point p, std::optional<MouseButton> pressed, Modifiers m) {
  window().dispatch(MouseMoveEvent{p, pressed, m});
  draw();
}
void TestWindow::scroll(Point p, Point delta) {
  window().dispatch(ScrollWheelEvent{p, delta, {}});
  draw();
}

// The move comes first, so the window has handled the hover and drawn before the press arrives.
// The centre is taken once, before that move.
std::expected<void, Error> TestWindow::click(std::string_view id, MouseButton b) {
  const auto bounds = SELVOR_TRY(find(id));
  const Point c = bounds.center();
  mouse_move(c);
  mouse_down(c, b, 1);
  mouse_up(c, b, 1);
  return {};
}

std::expected<void, Error> TestWindow::double_click(std::string_view id) {
  const auto bounds = SELVOR_TRY(find(id));
  const Point c = bounds.center();
  mouse_move(c);
  // Two full press and release pairs, the first with click count 1 and the second with 2.
  for (int n = 1; n <= 2; ++n) {
    mouse_down(c, MouseButton::left, n);
    mouse_up(c, MouseButton::left, n);
  }
  return {};
}

std::expected<void, Error> TestWindow::hover(std::string_view id) {
  const auto bounds = SELVOR_TRY(find(id));
  mouse_move(bounds.center());
  return {};
}

std::expected<void, Error> TestWindow::keystrokes(std::string_view text) {
  // The whole text is parsed before anything is sent, so a malformed keystroke leaves the window
  // untouched.
  const auto parsed = SELVOR_TRY(parse_keystrokes(text));
  for (const auto &k : parsed) {
    Keystroke ks = k;
    // A plain printable key types its character.
    if (!ks.key_char && ks.key.size() == 1 && !ks.modifiers.control && !ks.modifiers.alt &&
        !ks.modifiers.platform)
      ks.key_char = ks.modifiers.shift ? std::string(1, static_cast<char>(std::toupper(
                                                            static_cast<unsigned char>(ks.key[0]))))
                                       : ks.key;
    // "space" is a key name longer than one character, so the rule above passes it over.
    if (ks.key == "space" && !ks.key_char)
      ks.key_char = " ";
    window().dispatch(KeyDownEvent{ks, false});
    // Drawing between keystrokes lets each one meet the state the previous one left.
    draw();
  }
  return {};
}

// Goes straight to the input handler, past key dispatch, so key bindings do not see this text.
// With no handler, nothing is typed.
void TestWindow::type_text(std::string_view text) {
  draw();
  if (auto *h = window().input_handler())
    h->commit_text(std::nullopt, std::string(text));
  draw();
}

void TestWindow::compose(std::string_view text, std::optional<Utf16Range> selected) {
  draw();
  if (auto *h = window().input_handler())
    h->compose_text(std::nullopt, std::string(text), selected);
  draw();
}

void TestWindow::end_composition() {
  draw();
  if (auto *h = window().input_handler())
    h->end_composition();
  draw();
}

std::expected<bool, Error> TestWindow::dispatch_action(std::string_view name) {
  // An action that cannot be built is an error; one that is built but that nothing handles returns
  // false.
  const auto action = SELVOR_TRY(action_registry().build(name));
  draw();
  bool handled = window().dispatch_action(action);
  draw();
  return handled;
}

std::expected<void, Error> TestWindow::render_to_png(const std::string &path) {
  draw();
  auto size = window().viewport_size();
  if (!render_scene_to_png(window().scene(), static_cast<int>(size.width),
                           static_cast<int>(size.height), window().scale_factor(),
                           app_->platform().asset_source(), path))
    return std::unexpected(Error{"Could not write " + path});
  return {};
}

} // namespace gui
