#pragma once

#include "gui/core/error.h"
#include "gui/exec/clock.h"
#include "gui/exec/task.h"
#include "gui/geometry/geometry.h"
#include "gui/platform/cursor.h"
#include "gui/window/input_event.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

class AssetSource;
class BackgroundExecutor;
class ForegroundExecutor;
class ImageData;
class PlatformWindow;
class Scene;
class TextSystem;

class InputHandler;
struct AccessTree;

enum class WindowBackground : std::uint8_t { opaque, transparent, blurred, mica, mica_alt };

struct Tiling {
  bool top = false, left = false, right = false, bottom = false;
  static Tiling all() { return {true, true, true, true}; }
  bool any() const { return top || left || right || bottom; }
  friend bool operator==(const Tiling &, const Tiling &) = default;
};

enum class Decorations : std::uint8_t { server, client };

struct WindowOptions {
  std::optional<Bounds> bounds; // centred on the primary display when unset
  Size size{1040, 720};
  std::optional<Size> min_size;
  std::string title;
  std::string app_id;
  // The root view draws its own title bar and caption buttons.
  bool client_decorations = true;
  // Kept above the other windows (a short task the user must not lose behind them).
  bool always_on_top = false;
  Point window_control_offset{9, 9};
  WindowBackground background = WindowBackground::opaque;
};

// What a platform window reports back to its gui::Window.
struct PlatformWindowCallbacks {
  std::function<void()> frame;                      // draw now
  std::function<bool(const PlatformInput &)> input; // true when handled
  std::function<void()> resized;
  std::function<void(bool)> active_changed;
  std::function<bool()> should_close; // false refuses the close
  std::function<void()> closed;
  std::function<InputHandler *()> input_handler;
  // A reader's default action on a node of the last tree, and its focus action.
  std::function<bool(std::uint32_t)> access_press;
  std::function<bool(std::uint32_t)> access_focus;
};

// The OS window under a gui::Window.
class PlatformWindow {
public:
  virtual ~PlatformWindow() = default;
  virtual void set_callbacks(PlatformWindowCallbacks callbacks) = 0;
  virtual Size content_size() const = 0;
  virtual float scale_factor() const = 0;
  virtual bool is_active() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual Decorations decorations() const = 0;
  virtual Tiling tiling() const = 0;
  // Pixels left transparent show what lies beneath (a compositor blends the window).
  virtual bool is_transparent() const { return false; }
  virtual void set_title(const std::string &title) = 0;
  virtual void set_background(WindowBackground background) = 0;
  virtual void set_client_inset(float inset) = 0;
  virtual void set_cursor(CursorStyle cursor) = 0;
  virtual void request_frame() = 0;
  // A frame only an animation wants; a window drawn at the display's pace treats it as any.
  virtual void request_animation_frame() { request_frame(); }
  virtual void present(const Scene &scene) = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximized() = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void start_move() = 0;
  virtual void start_resize(ResizeEdge edge) = 0;
  // Asks for a new content size; the window reports it back through `resized`.
  virtual void request_size(Size) {}
  virtual void close() = 0;
  // The input method should ask the handler again (the focused input or its caret moved).
  virtual void invalidate_input_handler() {}
  // Whether a screen reader listens: frames describe their elements only then.
  virtual bool accessibility_active() const { return false; }
  // The frame's described elements, drawn just now (only while a reader listens).
  virtual void accessibility_changed(const AccessTree &) {}
  // Saves what the display shows of the window as a PNG; false where that cannot be read.
  virtual bool capture_to_png(const std::string &) { return false; }
};

// One item on the clipboard: its text entries (an image-only item has none).
struct ClipboardItem {
  std::vector<std::string> texts;
  std::string text() const;
};

// A choice of the open dialog's file type list: "Images" with "*.png" and "*.jpg".
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};

struct PathPromptOptions {
  bool files = true;
  bool directories = false;
  bool multiple = false;
  std::string prompt;
  // Offered in order, with every file after them; none: every file.
  std::vector<FileFilter> filters;
  // Where the dialog opens; empty: the folder of the last path chosen, else the user's home.
  std::string directory;
};

// The OS services under the framework.
class Platform {
public:
  virtual ~Platform() = default;
  virtual const Clock &clock() const = 0;
  virtual ForegroundExecutor &foreground() = 0;
  virtual BackgroundExecutor &background() = 0;
  virtual TextSystem &text_system() = 0;

  // Asset source: installed before the loop; fonts in it are registered from memory.
  virtual void set_asset_source(std::shared_ptr<const AssetSource> assets) = 0;
  virtual const AssetSource *asset_source() const = 0;

  virtual std::expected<std::unique_ptr<PlatformWindow>, Error>
  open_window(const WindowOptions &options) = 0;
  virtual std::optional<Bounds> primary_display_bounds() const = 0;

  virtual void write_to_clipboard(const std::string &text) = 0;
  virtual std::optional<ClipboardItem> read_from_clipboard() const = 0;
  // True when a program took the address (false: nothing could open it).
  virtual bool open_url(const std::string &url) = 0;
  virtual void reveal_path(const std::string &path) = 0;
  virtual void beep() = 0;
  // Answered once; none on cancel or error.
  virtual Task<std::optional<std::vector<std::string>>>
  prompt_for_paths(const PathPromptOptions &options) = 0;
  virtual Task<std::optional<std::string>> prompt_for_new_path(const std::string &directory,
                                                               const std::string &name) = 0;

  // Decodes on first use; fills in image.size / decodable.
  virtual void decode(ImageData &image) = 0;

  // Runs the main loop until quit(); returns the exit status.
  virtual int run(std::function<void()> on_launched) = 0;
  virtual void quit() = 0;
  // Starts `path` once this process has ended.
  virtual void restart_after_exit(const std::string &path) = 0;
};

} // namespace gui
