/*
 * Wraps the commit graph in a full-size page and keeps its drags going through mouse listeners.
 * The git service holds the drag state: a move updates it and a left release ends it, each
 * redrawing only when a drag was running. The history menu is added last, after the graph.
 */
#include "shell/git_graph_slot.h"

#include "features/git/git.h"

#include "features/git/git_views.h"
#include "gui/element/div.h"
#include "shell/app_handle.h"

namespace selvor::ui {

gui::AnyElement render_git_graph_page(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                      const ShellColors &c, float window_height) {
  // The listeners run after this call has returned, so they hold a weak handle rather than the
  // `app` reference.
  const AppHandle weak = cx.weak_self();
  auto graph = git_graph::render_git_graph_page(app, cx, c);
  auto page = gui::div()
                  .id("git-graph-page")
                  .flex_col()
                  .relative()
                  .w_full()
                  .h_full()
                  .min_w(0)
                  .bg(c.background)
                  // A drag follows the pointer anywhere in the window, not only over the page.
                  .capture_mouse_move([weak](const gui::MouseMoveEvent &e, gui::Window &w) {
                    // Stays false when no drag is running, so ordinary pointer movement over the
                    // window costs no redraw.
                    bool moved = false;
                    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                      if (!a.services.git->git_graph_dragging(a))
                        return;
                      // Only the horizontal position counts; moving straight up or down passes the
                      // same x again.
                      a.services.git->update_git_graph_drag(a, e.position.x);
                      moved = true;
                      x.notify();
                    });
                    if (moved)
                      w.refresh();
                  })
                  // A release anywhere ends the drag, over the page or not.
                  .capture_mouse_up([weak](const gui::MouseUpEvent &e, gui::Window &w) {
                    // Releasing the right or middle button in mid-drag leaves the drag running.
                    if (e.button != gui::MouseButton::left)
                      return;
                    bool ended = false;
                    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                      if (!a.services.git->git_graph_dragging(a))
                        return;
                      a.services.git->end_git_graph_drag(a);
                      ended = true;
                      x.notify();
                    });
                    if (ended)
                      w.refresh();
                  })
                  .child(std::move(graph));
  // A shown git panel hosts the history menu itself.
  if (!app.services.git->panel_visible(app))
    if (auto menu = git::render_git_history_menu(app, cx, window_height))
      page.child(std::move(*menu));
  return page;
}

} // namespace selvor::ui
