/*
 * Declares the platform that ties the executors, the clock and the text system to one Qt
 * application. It owns them all and hands out references and bare pointers, which are good only
 * while it lives.
 */
#pragma once

#include "gui/exec/background_executor.h"
#include "gui/exec/clock.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"

#include <memory>

namespace gui {

class QtTextSystem;

// The platform on Qt: its event loop, windows, clipboard, dialogs and desktop services.
class QtPlatform final : public Platform {
public:
  QtPlatform();
  ~QtPlatform() override;

  const Clock &clock() const override { return clock_; }
  ForegroundExecutor &foreground() override { return foreground_; }
  BackgroundExecutor &background() override { return background_; }
  TextSystem &text_system() override;
  void set_asset_source(std::shared_ptr<const AssetSource> assets) override;
  // Null until a source is set; replacing the source can leave an earlier pointer dangling.
  const AssetSource *asset_source() const override { return assets_.get(); }
  std::expected<std::unique_ptr<PlatformWindow>, Error>
  open_window(const WindowOptions &options) override;
  std::optional<Bounds> primary_display_bounds() const override;
  void write_to_clipboard(const std::string &text) override;
  std::optional<ClipboardItem> read_from_clipboard() const override;
  bool open_url(const std::string &url) override;
  void reveal_path(const std::string &path) override;
  void beep() override;
  Task<std::optional<std::vector<std::string>>>
  prompt_for_paths(const PathPromptOptions &options) override;
  Task<std::optional<std::string>> prompt_for_new_path(const std::string &directory,
                                                       const std::string &name) override;
  void decode(ImageData &image) override;
  int run(std::function<void()> on_launched) override;
  void quit() override;
  // Only remembers the path; `run` starts it after the loop ends, and an empty path means no
  // restart.
  void restart_after_exit(const std::string &path) override { restart_path_ = path; }

private:
  void schedule_wake();
  void drain();

  // Must stay above `foreground_`, which is built with it: members are initialised in the order
  // they are declared.
  SystemClock clock_;
  ForegroundExecutor foreground_{clock_};
  ThreadPool background_;
  // The type is incomplete here, so the destructor has to be defined in the source file, where it
  // is complete.
  std::unique_ptr<QtTextSystem> text_;
  std::shared_ptr<const AssetSource> assets_;
  std::string restart_path_;
  // The folder of the last path an open dialog gave, where the next one opens.
  std::shared_ptr<std::string> last_prompt_folder_ = std::make_shared<std::string>();
  // Keeps the Qt timer and the wake flag out of this header.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace gui
