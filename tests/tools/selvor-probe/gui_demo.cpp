/*
 * Opens a window that shows the gui library at work, and can save a picture of it and leave. The
 * plain demo, the text-field gallery and the rows gallery share one Qt platform, asset store and
 * event loop; the sidebar mode hands over to the window screenshot helper before any of these is
 * made. Windows are opened from the launch callback, which runs inside the platform's loop. A
 * status variable carries failures from the callbacks to the exit code.
 */
#include "probe.h"
#include "rows_gallery.h"

#include "assets/embedded_files.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/memory_assets.h"
#include "gui/qt/qt_platform.h"
#include "gui/qt/qt_renderer.h"
#include "gui/text/font_registration.h"
#include "gui/window/window.h"
#include "input/input_gallery.h"
#include "input/text_input.h"
#include "keymap/app_actions.h"
#include "keymap/load.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace gui;

// The caption above the list spells this number out, so the two must change together.
constexpr size_t row_count = 100000;

// The range is half open and counts from 0: in the JSON sample, 1 to 9 covers the word status with
// both its quotes, since the brace is at 0 and the colon at 9.
Highlight colored(size_t start, size_t end, Hsla color) {
  Highlight h;
  h.start = start;
  h.end = end;
  h.style.color = color;
  return h;
}

struct GuiDemo {
  // Kept in the entity because render builds new elements each time; a handle local to render
  // would lose the list's position.
  ScrollHandle scroll;

  AnyElement render(Window &, Context<GuiDemo> &) {
    Hsla bg = rgb(0x1e1f26), panel = rgb(0x272935), fg = rgb(0xe6e6ef), muted = rgb(0x9a9cb0);
    Hsla accent = rgb(0x7aa2f7);
    auto title = div()
                     .id("demo-title")
                     .flex_row()
                     .items_center()
                     .gap(10)
                     .child(svg("icons/send.svg").size(20).color(accent))
                     .child(div()
                                .text_size(20)
                                .font_weight(FontWeight::semibold)
                                .child(text("Selvor gui demo")));
    auto fonts =
        div()
            .id("demo-fonts")
            .flex_col()
            .gap(4)
            .child(div().font_family("Inter").child(
                text("Inter 14: The quick brown fox jumps over the lazy dog")))
            .child(div()
                       .font_family("Inter")
                       .font_weight(FontWeight::bold)
                       .child(text("Inter bold: 0123456789 — “quotes” …")))
            .child(div()
                       .font_family("JetBrains Mono")
                       .text_size(13.5f)
                       .child(text("JetBrains Mono: GET https://example.com/api?x={{id}}")))
            .child(div()
                       .font_family("JetBrains Mono")
                       .text_color(muted)
                       .text_size(13.5f)
                       .child(styled_text(
                           "{\"status\": 200, \"ok\": true}",
                           {colored(1, 9, rgb(0xf7768e)), colored(11, 14, rgb(0xff9e64)),
                            colored(17, 21, rgb(0xf7768e)), colored(23, 27, rgb(0x9ece6a))})));
    auto card = div()
                    .id("demo-card")
                    .w(280)
                    .p(16)
                    .flex_col()
                    .gap(6)
                    .bg(panel)
                    .rounded(10)
                    .border(1)
                    .border_color(rgb(0x3b3f52))
                    .shadow({{0, 10}, 30, 0, rgba(0x00000099)})
                    .child(div().font_weight(FontWeight::semibold).child(text("A rounded box")))
                    .child(div().text_color(muted).child(
                        text("Bordered, with a blurred shadow beneath it.")));
    // The list asks for a half-open range, so a call with 40 and 65 builds 25 rows. The color is
    // captured by value because the callback may run after render's locals are gone.
    auto rows =
        uniform_list(
            "demo-rows", row_count,
            [muted](size_t a, size_t b, Window &) {
              std::vector<AnyElement> out;
              // Each row has the same height, as a uniform list needs, and an id made from its
              // index so that hover state belongs to one row. The times are made up but
              // repeatable: index 2 gives 15838 % 1000, shown as "838 ms" beside "Row 3".
              for (size_t i = a; i < b; ++i)
                out.push_back(
                    div()
                        .id(ElementId("demo-row", i))
                        .h(24)
                        .px(10)
                        .flex_row()
                        .items_center()
                        .justify_between()
                        .bg(i % 2 ? rgb(0x23252f) : rgb(0x272935))
                        .hover([](Style &s) { s.background = Fill::solid(rgb(0x33374a)); })
                        .child(text("Row " + std::to_string(i + 1)))
                        .child(div()
                                   .text_color(muted)
                                   .font_family("JetBrains Mono")
                                   .child(text(std::to_string((i * 7919) % 1000) + " ms"))));
              return out;
            })
            .track_scroll(scroll)
            .grow()
            .rounded(8);
    // Color, family and text size are set on the root for the whole tree, and the parts above
    // override them where they differ. The list comes last and grows into the height the others
    // leave.
    return div()
        .id("demo")
        .size_full()
        .flex_col()
        .gap(16)
        .p(20)
        .bg(bg)
        .text_color(fg)
        .font_family("Inter")
        .text_size(14)
        .child(std::move(title))
        .child(div().flex_row().gap(20).child(std::move(fonts)).child(std::move(card)))
        .child(
            div().text_color(muted).child(text("100,000 rows, built only where they are in view:")))
        .child(std::move(rows));
  }
};

int run_gui_demo(probe::Args args) {
  std::string screenshot, sidebar_dir;
  bool gallery = false;
  bool rows_gallery = false;
  // A value option standing last without its value reaches the final branch and shows the usage.
  // If both galleries are asked for, the input gallery wins, because it is tested first below.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--screenshot" && i + 1 < args.size())
      screenshot = std::string(args[++i]);
    else if (args[i] == "--sidebar" && i + 1 < args.size())
      sidebar_dir = std::string(args[++i]);
    else if (args[i] == "--input-gallery")
      gallery = true;
    else if (args[i] == "--rows-gallery")
      rows_gallery = true;
    else {
      std::fprintf(stderr,
                   "usage: selvor-probe gui-demo [--input-gallery|--rows-gallery|--sidebar DIR] "
                   "[--screenshot FILE.png]\n");
      return 2;
    }

  // The real window with the collections under DIR open in its sidebar.
  if (!sidebar_dir.empty()) {
    // This mode always writes an image, to "sidebar.png" unless a file was named. The argument
    // list holds views into out and sidebar_dir, which both live until the call returns.
    const std::string out = screenshot.empty() ? "sidebar.png" : screenshot;
    std::vector<std::string_view> window_args{"--size", "1280x800", "--collection", sidebar_dir,
                                              out};
    return probe::window_screenshot(window_args);
  }
  QtPlatform platform;
  // Shared because the platform uses the store while the window lives, and the fallback renderer
  // below reads from it again.
  auto assets = std::make_shared<MemoryAssets>();
  for (auto &f : selvor::assets::embedded_files())
    assets->add(std::string(f.path), f.bytes);
  platform.set_asset_source(assets);
  // Fonts are registered from the store, so it must be filled first, and before any window lays
  // out text. A failure ends the probe without entering the event loop.
  if (auto r = register_asset_fonts(*assets, platform.text_system()); !r) {
    std::fprintf(stderr, "%s\n", r.error().message.c_str());
    return 1;
  }
  // Built on the platform and declared after it, so it is destroyed first.
  App app(platform);
  int status = 0;
  auto launched = [&] {
    // The three ways to open a window do not share one error type, so each result is brought to
    // this one and checked in a single place.
    std::expected<WindowId, selvor::Error> id;
    if (gallery) {
      selvor::register_selvor_actions();
      // The actions are registered before the key bindings that refer to them are applied.
      selvor::apply_key_bindings(selvor::KeymapPreset::Selvor, std::nullopt, app);
      auto opened = selvor::input::open_gallery_window(app);
      id = opened ? std::expected<WindowId, selvor::Error>(*opened)
                  : std::unexpected(opened.error().message);
    } else if (rows_gallery) {
      selvor::register_selvor_actions();
      id = probe::open_rows_gallery(app);
    } else {
      auto demo = app.create<GuiDemo>();
      WindowOptions options;
      options.title = "Selvor gui demo";
      options.size = {1040, 720};
      options.client_decorations = false;
      auto opened = app.open_window(options, [demo](Window &) { return AnyView::of(demo); });
      id = opened ? std::expected<WindowId, selvor::Error>(*opened)
                  : std::unexpected(opened.error().message);
    }
    // The loop is already running here, so the failure is noted in status and the platform is told
    // to quit; returning alone would leave the loop without a window.
    if (!id) {
      std::fprintf(stderr, "%s\n", id.error().message.c_str());
      status = 1;
      platform.quit();
      return;
    }
    auto closed = app.on_window_closed([&app](WindowId) {
      if (app.windows().empty())
        app.quit();
    });
    // The launch callback returns while the window is still open, so the subscription must not
    // depend on this local variable.
    closed.detach();
    if (screenshot.empty())
      return;
    // Give the window time to be mapped and drawn, then save what it draws and leave.
    WindowId wid = *id;
    // Runs after the launch callback has returned. The references are to variables of
    // run_gui_demo, which waits in the loop; wid belongs to the callback itself and is therefore
    // copied.
    app.foreground().post_at(app.foreground().now() + std::chrono::milliseconds(500), [&, wid] {
      // The window may have been closed during the half second, and then there is nothing to save.
      auto w = app.window(wid);
      if (!w) {
        status = 1;
        platform.quit();
        return;
      }
      (*w)->draw();
      // What the display shows of the window; where it cannot be read, what the window drew.
      bool saved = (*w)->platform_window().capture_to_png(screenshot);
      // Draws the window's last scene into an image at its own size and scale, which needs no
      // access to the display.
      if (!saved) {
        auto size = (*w)->viewport_size();
        saved = render_scene_to_png((*w)->scene(), static_cast<int>(size.width),
                                    static_cast<int>(size.height), (*w)->scale_factor(),
                                    assets.get(), screenshot);
      }
      if (!saved) {
        std::fprintf(stderr, "Could not write %s\n", screenshot.c_str());
        status = 1;
      } else {
        std::printf("%s\n", screenshot.c_str());
      }
      platform.quit();
    });
  };
  int loop = platform.run(launched);
  // A failure noted by a callback takes precedence, since the loop may end normally after quit.
  return status ? status : loop;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "gui-demo",
    "gui-demo [--input-gallery|--rows-gallery|--sidebar DIR] [--screenshot FILE.png]   open the "
    "demo, the text-field gallery, the rows gallery, or selvor's window with the collections "
    "under DIR (under Xvfb: xvfb-run)",
    run_gui_demo);
