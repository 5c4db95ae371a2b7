/*
 * Copies a snippet for callers that reach the shell state through `update`, then posts a delayed
 * task that clears the "Copied" mark and redraws the window.
 */
#include "features/request/panels/copy_generated_code.h"

#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/code_copied.h"

namespace selvor::ui {

void copy_generated_code(gui::Window &window, const ShellUpdate &update,
                         const std::function<void(std::string)> &set_status,
                         const std::string &code) {
  window.app().platform().write_to_clipboard(code);
  gui::Instant now = window.now();
  update([&](shell::ShellState &s) { shell::mark_code_copied(s, now); });
  if (set_status)
    set_status("Copied generated code");
  auto &fg = window.app().foreground();
  // The task keeps the window's id and looks it up again, because the window may have closed
  // before the delay ends.
  fg.post_at(
      now + shell::code_copied_reset_delay, [update, &fg, &app = window.app(), id = window.id()] {
        bool changed = false;
        update([&](shell::ShellState &s) { changed = shell::reset_code_copied(s, fg.now()); });
        if (changed)
          if (auto w = app.window(id))
            (*w)->refresh();
      });
}

} // namespace selvor::ui
