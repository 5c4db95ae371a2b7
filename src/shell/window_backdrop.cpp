#include "shell/window_backdrop.h"

#include "gui/element/div.h"
#include "shell/window_frame.h"

namespace selvor::ui {

namespace {

// Without a compositor the band cannot lie outside the content: a thin one lies inside.
constexpr float inner_band = 4;

void track_edge(const ShellUpdate &update, std::optional<gui::ResizeEdge> now, gui::Window &w) {
  update([&](shell::ShellState &s) {
    if (s.frame_resize_edge != now) {
      s.frame_resize_edge = now;
      w.refresh();
    }
  });
}

} // namespace

gui::AnyElement render_window_backdrop(RootFrame &f, gui::Window &window, gui::AnyElement root) {
  const bool client = window.decorations() == gui::Decorations::client;
  const FrameMetrics m = frame_metrics(window.scale_factor());
  window.set_client_inset(client ? m.client_inset : 0);

  auto content = gui::div().id("window-content").size_full();
  auto backdrop = gui::div().id("window-backdrop").size_full();
  if (!client) {
    content.cursor(gui::CursorStyle::arrow);
    content.child(std::move(root));
    backdrop.child(std::move(content));
    return backdrop;
  }

  // What the platform tiles decides where the window resizes; an opaque window is drawn as
  // if every edge were tiled, since nothing could show through a rounded corner.
  const gui::Tiling t = window.tiling();
  const bool outside = window.is_transparent();
  const gui::Tiling drawn = outside ? t : gui::Tiling::all();
  const float zone_inset = outside ? m.client_inset : inner_band / 1.5f;
  const auto edge = resize_edge(window.mouse_position(), window.viewport_size(), zone_inset, t);
  const bool resizable = !window.is_maximized() && !window.is_fullscreen();

  const auto corners = untiled_corners(drawn);
  backdrop.rounded(corners);
  backdrop.style([&](gui::Style &s) {
    s.layout.padding = {drawn.top ? 0 : m.client_inset, drawn.right ? 0 : m.client_inset,
                        drawn.bottom ? 0 : m.client_inset, drawn.left ? 0 : m.client_inset};
  });
  auto on_move = [update = f.update, zone_inset](const gui::MouseMoveEvent &e, gui::Window &w) {
    track_edge(update, resize_edge(e.position, w.viewport_size(), zone_inset, w.tiling()), w);
  };
  auto on_press = [zone_inset](const gui::MouseDownEvent &e, gui::Window &w) {
    if (e.button != gui::MouseButton::left || w.is_maximized() || w.is_fullscreen())
      return;
    if (auto at = resize_edge(e.position, w.viewport_size(), zone_inset, w.tiling())) {
      w.stop_propagation();
      w.start_window_resize(*at);
    }
  };
  if (outside) {
    if (edge)
      backdrop.cursor(gui::cursor_for_edge(*edge));
    backdrop.on_mouse_move(on_move);
    backdrop.on_mouse_down(gui::MouseButton::left, on_press);
    content.cursor(gui::CursorStyle::arrow);
    // Over the content the pointer is no longer in the band.
    content.on_mouse_move(
        [](const gui::MouseMoveEvent &, gui::Window &w) { w.stop_propagation(); });
  } else {
    // The band lies over the content's edge, so it sees the pointer before the content does.
    content.cursor(edge && resizable ? gui::cursor_for_edge(*edge) : gui::CursorStyle::arrow);
    backdrop.capture_mouse_move(on_move);
    backdrop.capture_mouse_down(on_press);
  }

  // The border follows the real tiling: an opaque window keeps its outline.
  const float b = m.border_width;
  content.border(
      gui::layout::Edges{t.top ? 0 : b, t.right ? 0 : b, t.bottom ? 0 : b, t.left ? 0 : b});
  content.border_color(f.colors.border);
  content.rounded(corners);
  content.overflow_hidden();
  if (!drawn.any())
    content.shadow({{0, 0}, m.client_inset / 2, 0, gui::hsla(0, 0, 0, 0.4f)});
  content.child(std::move(root));
  backdrop.child(std::move(content));
  return backdrop;
}

} // namespace selvor::ui
