#pragma once

#include "gui/core/app.h"
#include "gui/testing/headless_platform.h"
#include "gui/window/window.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class TestWindow;

// An app on the headless platform, for tests: no display, a fake clock, deterministic tasks.
class TestApp {
public:
  TestApp();
  ~TestApp();
  App &app() { return *app_; }
  HeadlessPlatform &platform() { return platform_; }

  // Opens a window whose root view is `root`, draws its first frame and returns it.
  template <Renderable T> TestWindow open(const Entity<T> &root, Size size = {800, 600});
  TestWindow open_view(AnyView root, Size size);

  void run_until_parked() { platform_.run_until_parked(); }
  void advance_clock(Duration d) { platform_.advance_clock(d); }

private:
  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
};

// Drives one window the way a user would, and reads back what its last frame drew.
class TestWindow {
public:
  TestWindow(TestApp &app, WindowId id) : app_(&app), id_(id) {}
  Window &window();
  HeadlessWindow &platform_window();

  // Draws a frame now if one was asked for (after running pending work).
  void run_until_parked() { app_->run_until_parked(); }
  void draw();

  // Finding elements by id.
  std::expected<Bounds, Error> find(std::string_view id);
  std::vector<ElementRecord> find_all(std::string_view prefix);
  std::expected<std::string, Error> text_of(std::string_view id);
  // Where the last frame drew the first line of `text` (its baseline's y), for the first
  // text drawn with exactly that content.
  std::expected<float, Error> drawn_baseline(std::string_view text);
  CursorStyle cursor_at(Point p);

  // Input.
  void mouse_down(Point p, MouseButton b = MouseButton::left, int clicks = 1, Modifiers m = {});
  void mouse_up(Point p, MouseButton b = MouseButton::left, int clicks = 1, Modifiers m = {});
  void mouse_move(Point p, std::optional<MouseButton> pressed = std::nullopt, Modifiers m = {});
  void scroll(Point p, Point delta);
  std::expected<void, Error> click(std::string_view id, MouseButton b = MouseButton::left);
  std::expected<void, Error> double_click(std::string_view id);
  std::expected<void, Error> hover(std::string_view id);
  // Space-separated keystrokes, through the whole key dispatch.
  std::expected<void, Error> keystrokes(std::string_view text);
  void type_text(std::string_view text);
  void compose(std::string_view text, std::optional<Utf16Range> selected = std::nullopt);
  void end_composition();
  std::expected<bool, Error> dispatch_action(std::string_view name);

  // Rasterises the last frame into a PNG file.
  std::expected<void, Error> render_to_png(const std::string &path);

private:
  TestApp *app_;
  WindowId id_;
};

template <Renderable T> TestWindow TestApp::open(const Entity<T> &root, Size size) {
  return open_view(AnyView::of(root), size);
}

} // namespace gui
