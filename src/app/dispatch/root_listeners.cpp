/*
 * Connects the root element and the window to the handlers that change SelvorApp. Each listener
 * holds a weak handle and works inside its update, so it does nothing to an application object
 * that is gone. Handlers answer whether something changed, and only then is notify called to
 * redraw. Actions and key presses share one rule, root_key_handler_owns_keyboard: while it holds,
 * action listeners stand back and the key handler resolves the shortcuts itself, so one press does
 * not run an action twice.
 */
#include "app/dispatch/root_listeners.h"

#include "app/dispatch/app_action_dispatch.h"
#include "app/dispatch/root_drag.h"
#include "app/dispatch/root_key_handler.h"
#include "app/dispatch/root_pointer.h"
#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "gui/window/window.h"
#include "shell/focus.h"

namespace selvor {

// Both listener kinds keep a plain pointer to the gui::App, which must therefore outlive the
// element they are put on.
gui::Div with_root_key_listeners(gui::Div root, SelvorApp &, gui::Context<SelvorApp> &cx) {
  auto weak = cx.weak_self();
  gui::App *gui_app = &cx.app();
  // The builder methods return the same element; chained calls must not assign it to itself.
  for (AppActionIndex i = 0; i < app_action_count; ++i)
    root.on_action(app_action_type(i),
                   [weak, gui_app, i](const gui::Action &, gui::Window &window) {
                     // Stays false when the application object is gone or the key handler owns the
                     // keyboard, and the action is then propagated below.
                     bool handled = false;
                     (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
                       if (root_key_handler_owns_keyboard(a))
                         return;
                       auto r = dispatch_app_action(a, i, &window, *gui_app);
                       handled = r.handled;
                       if (handled) {
                         // last_input is written only for a handled action, so a declined one
                         // leaves the previous record in place.
                         a.last_input.action = i;
                         a.last_input.operation = std::string(r.operation);
                         c.notify();
                       }
                     });
                     if (!handled)
                       window.propagate();
                   });
  return root.on_key_down([weak, gui_app](const gui::KeyDownEvent &event, gui::Window &window) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      auto outcome = handle_root_key_down(RootKey{a, event, &window, *gui_app, weak});
      // Recorded even when nobody took the key: the stage is then 0 and the operation empty.
      a.last_input.stage = outcome.stage;
      a.last_input.stage_operation = outcome.operation;
      // The two named operations count as handled but ask for no redraw from here.
      if (outcome.handled() && outcome.operation != "toggle_fullscreen" &&
          outcome.operation != "nothing")
        c.notify();
    });
  });
}

gui::Div with_root_listeners(gui::Div root, SelvorApp &app, gui::Context<SelvorApp> &cx) {
  auto weak = cx.weak_self();
  // Wraps a handler that takes a position and answers whether to redraw, so that the same wrapper
  // serves move and press events alike.
  auto pointer = [weak](auto step) {
    return [weak, step](const auto &event, gui::Window &window) {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
        if (step(a, event.position, window))
          c.notify();
      });
    };
  };
  // A drag goes on outside the window, where no element is under the pointer, and ends at a
  // release there too: both listen in the capture phase.
  root.capture_mouse_move(
      pointer([](SelvorApp &a, gui::Point p, gui::Window &w) { return root_mouse_move(a, p, w); }));
  root.capture_mouse_up([weak](const gui::MouseUpEvent &event, gui::Window &) {
    // Other buttons must not end a drag that the left button holds.
    if (event.button != gui::MouseButton::left)
      return;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      if (root_left_release(a))
        c.notify();
    });
  });
  root.on_mouse_down(gui::MouseButton::left,
                     [weak](const gui::MouseDownEvent &event, gui::Window &window) {
                       (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
                         if (root_left_press(a, event.position, window, event.click_count))
                           c.notify();
                       });
                     })
      .on_mouse_down(gui::MouseButton::right,
                     pointer([](SelvorApp &a, gui::Point p, gui::Window &w) {
                       return root_right_press(a, p, w);
                     }));
  // The root moves on into the key listeners, so a root given to this function gets both sets and
  // needs no second call.
  return with_root_key_listeners(std::move(root), app, cx);
}

void guard_window_close(gui::Window &window, const gui::WeakEntity<SelvorApp> &self, gui::App &cx) {
  window.on_should_close([self, &cx](gui::Window &) {
    // The default applies when the application object no longer exists: with nobody to ask, the
    // window may close.
    bool close = true;
    (void)self.update(
        [&](SelvorApp &a, gui::Context<SelvorApp> &) { close = request_app_quit(a, cx, false); });
    return close;
  });
}

void guard_unshown_focus(gui::Window &window, const gui::WeakEntity<SelvorApp> &self) {
  window.on_key_to_unshown_focus([self](gui::Window &w) {
    (void)self.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      // Without the text input service there is no input to blur, so the focus is dropped in the
      // shell state directly.
      if (a.services.text_input)
        a.services.text_input->blur_focused_input(a);
      else
        shell::drop_focus(a.shell);
      // The root takes the window's focus after the field has lost it, so that keys have an
      // element to go to.
      a.shell.root_focus.focus(w);
      cx.notify();
    });
  });
}

} // namespace selvor
