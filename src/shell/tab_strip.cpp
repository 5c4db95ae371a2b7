/*
 * Draws the window's tab strip and wires its presses, closes and drags. The renderer walks the
 * strip's order, turns each key into a description of one tab, and passes it to a shared builder
 * that knows nothing of tab kinds. The elements hold only copied ids and a weak app handle, so a
 * later event looks the state up again. A drag runs through the shared tab state: a press records
 * it, a move over another request tab reorders the tabs, and a release clears it.
 */
#include "shell/tab_strip.h"

#include "components/cut_text_tip.h"
#include "components/icon_button.h"
#include "features/git/git.h"
#include "features/runner/runner.h"
#include "gui/element/animation.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/app_handle.h"
#include "shell/bar_tooltip.h"
#include "shell/dropdown.h"
#include "shell/tab_edits.h"
#include "shell/tab_label.h"
#include "shell/tabs.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace selvor::ui {
namespace {

using Action = std::function<void(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &)>;

// What differs between the kinds of tab, filled in by the renderer and used up by `tab_chrome`.
// Fields left empty switch their feature off: no `drag_id` means no dragging, and no
// `tooltip_lines` means a tip for a cut label only.
struct TabContent {
  std::string group;
  std::string reveal_id;
  gui::ElementId id;
  gui::AnyElement mark;
  std::string label;
  Action activate;
  Action close;
  std::vector<std::string> tooltip_lines;
  // The tab holds edits that only it keeps.
  bool unsaved = false;
  // Read only when `unsaved` is set. It carries the tab's id, so that the marks of several tabs
  // have different element ids.
  std::string unsaved_mark_id;
  // The request tab's id: such a tab can be dragged to another request tab's place.
  std::string drag_id;
};

// How far the pointer moves with the button held before a press becomes a drag.
constexpr float drag_threshold = 4;

// The width a tab starts from before the strip squeezes it, and the one its reveal animation grows
// to.
constexpr float tab_width = 190;

// Builds one tab from its description. `previous_inactive` and `first` describe its place in the
// strip, which the tab can't work out itself. Without a `fill_width` the fixed minimum width is
// the floor.
gui::AnyElement tab_chrome(TabContent t, bool active, bool previous_inactive, bool first,
                           std::optional<float> fill_width, bool animations, const ShellColors &c,
                           const AppHandle &app) {
  // Squeezed past their narrowest, the tabs take the width that fills the strip with whole tabs.
  const float narrowest = fill_width.value_or(shell::strip_tab_min_width);
  // Single colours are copied out so that the hover callbacks capture these values and not the
  // whole colour set.
  gui::Hsla text = c.text, hover = c.element_hover;
  auto tab = gui::div()
                 .id(t.id)
                 .accessible({.role = gui::AccessRole::page_tab,
                              .name = t.label,
                              .description = t.unsaved ? "unsaved" : "",
                              .selected = active})
                 .group(t.group)
                 .flex_row()
                 .items_center()
                 .relative()
                 .overflow_hidden()
                 .w(tab_width)
                 .basis(tab_width)
                 // The active tab's close button takes 22 px of its body more than an
                 // inactive tab's padding: its floor is that much higher, so that squeezed
                 // tabs show their labels alike instead of the current one keeping a letter.
                 .min_w(active ? narrowest + shell::active_strip_tab_extra : narrowest)
                 .max_w(std::max(232.f, narrowest + shell::active_strip_tab_extra))
                 .shrink(1)
                 .h(32)
                 .border(gui::layout::Edges{1, 1, 0, first ? 0.f : 1.f})
                 .border_color(active ? c.border : gui::Hsla{})
                 .text_color(active ? c.text : c.text_muted);
  if (active)
    tab.bg(c.background);
  else
    tab.hover([=](gui::Style &s) { s.text.color = text; });
  // A label cut to fit the tab shows whole under the pointer.
  auto drawn_label = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  // Lines supplied with the tab win. Otherwise the tip gets the same slot as the label's text
  // below; both must hold the one pointer for the tip to know the drawn layout.
  if (!t.tooltip_lines.empty())
    tab.tooltip(lines_tooltip(std::move(t.tooltip_lines), c));
  else
    tab.tooltip(components::tip_when_cut(drawn_label, t.label, lines_tooltip({t.label}, c)));
  // A thin line parts two inactive neighbours. Next to the active tab it is left out, as that tab
  // has its own border and background.
  if (!active && previous_inactive)
    tab.child(gui::div().absolute().left(0).top(8).w(1).h(16).bg(c.border));
  // The active tab's 32 px of right padding clear the close button, which is 20 px wide and sits 6
  // px from the edge, with 6 px to spare. An inactive tab gives that room to its label, and the
  // button covers the label's end on hover.
  auto body =
      gui::div()
          .id("tab-body")
          .flex_row()
          .items_center()
          .gap(7)
          .pl(10)
          .pr(active ? 32 : 10)
          .grow()
          .min_w(0)
          .h_full()
          .cursor_pointer()
          // The press activates the tab and, on a request tab, may start a drag.
          .on_mouse_down(
              gui::MouseButton::left,
              [app, a = t.activate, id = t.drag_id](const gui::MouseDownEvent &e, gui::Window &w) {
                // The press ends here and does not reach handlers around the tab.
                w.stop_propagation();
                with_app(app, w, [&](SelvorApp &s, gui::Context<SelvorApp> &cx) {
                  // Activation comes first, then the drag is noted with the pointer's x. It starts
                  // as not moved, so a plain click reorders nothing.
                  a(s, cx, w);
                  if (!id.empty())
                    s.shell.tabs.tab_drag = shell::TabState::TabDrag{id, e.position.x, false};
                });
              })
          .child(std::move(t.mark))
          .child(gui::div()
                     .min_w(0)
                     .text_size(12.5f)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     // A path is told apart by its end (/anything/alpha, /anything/beta).
                     .when(t.label.starts_with('/'), [](gui::Div &d) { d.text_ellipsis_start(); })
                     .when(!t.label.starts_with('/'), [](gui::Div &d) { d.text_ellipsis(); })
                     .child(gui::text(t.label).layout_slot(std::move(drawn_label))));
  // The dot doesn't shrink, so a squeezed tab shortens its label and keeps the mark.
  if (t.unsaved)
    body.child(gui::div()
                   .id(gui::ElementId(t.unsaved_mark_id))
                   .flex_none()
                   .size(6)
                   .rounded(999)
                   .bg(c.text_accent));
  tab.child(std::move(body));
  std::string close_group = t.group + "-close";
  gui::Hsla placeholder = c.text_placeholder;
  // The icon lights up while the pointer is over the button's group, not only over the icon.
  auto close =
      components::icon_button(
          "tab-close",
          gui::div()
              .text_color(placeholder)
              .group_hover(close_group, [=](gui::Style &s) { s.text.color = text; })
              .child(gui::svg("icons/x.svg").size(14)),
          std::nullopt, components::IconButtonSize{20, 14, 10})
          .accessible({.role = gui::AccessRole::push_button, .name = "Close tab"})
          .group(close_group)
          .absolute()
          .top(6)
          .right(6)
          .opacity(active ? 1.f : 0.f)
          .group_hover(t.group, [](gui::Style &s) { s.opacity = 1; })
          // Shown under the pointer even on a tab that is not current.
          .hover([=](gui::Style &s) {
            s.opacity = 1;
            s.background = gui::Fill::solid(hover);
          })
          .on_mouse_down(gui::MouseButton::left,
                         on_left_press(app, [a = t.close](SelvorApp &s, auto &cx, gui::Window &w) {
                           a(s, cx, w);
                         }));
  // An inactive tab's button is hidden by opacity alone: the element stays in the tab with its
  // press handler.
  tab.child(std::move(close));
  // This handler belongs to the tab under the pointer: `id` is the tab being passed over, while
  // `drag->id` is the one being dragged.
  if (!t.drag_id.empty())
    tab.on_mouse_move([app, id = t.drag_id](const gui::MouseMoveEvent &e, gui::Window &w) {
      // A move without the left button held reorders nothing, even if a drag is still recorded.
      if (e.pressed_button != gui::MouseButton::left)
        return;
      bool moved = false;
      (void)app.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
        auto &drag = a.shell.tabs.tab_drag;
        if (!drag || drag->id == id)
          return;
        // A press at x 100 is still a click at 103 and becomes a drag at 104. Once `moved` is set
        // the distance is not checked again, so the tab can be dragged back past its starting
        // point.
        if (!drag->moved && std::abs(e.position.x - drag->start_x) < drag_threshold)
          return;
        drag->moved = true;
        moved = shell::move_request_tab_onto(a.shell, drag->id, id);
        if (moved)
          cx.notify();
      });
      // `moved` is carried out of the callback, and stays false if the callback never ran or the
      // order did not change.
      if (moved)
        w.refresh();
    });

  using namespace std::chrono_literals;
  if (!animations)
    return tab;
  // The tab fades and widens into place: at p = 0 it has opacity 0.9 and no width, at 0.5 it has
  // 0.95 and 95 px, at 1 it is opaque and 190 px wide.
  return gui::with_animation(std::move(tab), gui::ElementId(t.reveal_id),
                             gui::Animation{160ms, gui::ease_out_quint},
                             [](gui::AnimatedStyle &s, float p, std::size_t) {
                               s.opacity = 0.9f + 0.1f * p;
                               s.width = tab_width * p;
                             });
}

gui::AnyElement icon_mark(const char *path, const ShellColors &c) {
  return gui::svg(path).size(12).flex_none().color(c.text_accent);
}

} // namespace

gui::AnyElement render_tab_strip(const SelvorApp &app, gui::Window &, gui::Context<SelvorApp> &cx,
                                 const ShellColors &c) {
  const shell::ShellState &s = app.shell;
  const shell::TabKey active = shell::active_tab_key(s);
  // The event callbacks capture this weak handle, so the elements do not keep the app alive.
  const AppHandle weak = cx.weak_self();
  const bool animations = app.settings.animations;
  const std::optional<float> fill_width = shell::fit_tab_strip(s).tab_width;
  // A release anywhere ends a tab drag, in the strip or not.
  auto strip = gui::div()
                   .id("request-tabs")
                   .accessible({.role = gui::AccessRole::page_tab_list, .name = "Tabs"})
                   .flex_row()
                   .items_end()
                   .h(32)
                   .min_w(0)
                   .capture_mouse_up([weak](const gui::MouseUpEvent &, gui::Window &) {
                     (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
                       a.shell.tabs.tab_drag.reset();
                     });
                   });
  // Both flags describe the tabs drawn so far. A skipped key leaves them as they were, so two
  // inactive tabs on either side of it still get their dividing line.
  bool first = true, previous_inactive = false;
  for (const shell::TabKey &key : shell::tab_strip_order(s)) {
    TabContent t;
    switch (key.kind) {
    case shell::TabKind::request: {
      const shell::RequestTab *tab = nullptr;
      for (const auto &r : s.tabs.request_tabs)
        if (r.id == key.id)
          tab = &r;
      // A key without a matching tab draws nothing. `continue` goes on to the next key, where
      // `break` would only leave the switch and draw an empty tab.
      if (!tab)
        continue;
      t.group = "request-tab";
      t.reveal_id = "request-tab-reveal-" + tab->id;
      t.id = tab->id;
      t.mark = gui::div()
                   .text_size(gui::FontSize::rem(0.75f))
                   .child(method_label(tab->request.method, c));
      t.label = layout::request_tab_label(*tab, app.collections(),
                                          app.settings.label_requests_by_endpoint);
      // The id is copied, not the `tab` pointer: the vector it points into may have changed by the
      // time of the press.
      t.activate = [id = tab->id](SelvorApp &a, auto &, gui::Window &) {
        shell::activate_request_tab(a.shell, id);
      };
      t.close = [id = tab->id](SelvorApp &a, auto &, gui::Window &) {
        // With unsaved edits the first press only reports them in the status; a second one closes
        // the tab.
        shell::close_tab_asking(a, id);
      };
      t.unsaved = shell::tab_has_unsaved_edits(app, *tab);
      t.unsaved_mark_id = "unsaved-mark-" + tab->id;
      t.drag_id = tab->id;
      break;
    }
    case shell::TabKind::runner: {
      // Only the tab's existence is checked here; its label comes from the runner service.
      bool found = false;
      for (const auto &r : s.tabs.runner_tabs)
        found = found || r.id == key.id;
      if (!found)
        continue;
      t.group = "runner-tab";
      t.reveal_id = "runner-tab-reveal";
      t.id = key.id;
      t.mark = icon_mark("icons/play.svg", c);
      t.label = app.services.runner->runner_tab_label(app, key.id);
      t.activate = [key](SelvorApp &a, auto &, gui::Window &) {
        shell::activate_tab(a.shell, key);
      };
      t.close = [key](SelvorApp &a, auto &, gui::Window &) {
        a.services.runner->close_runner_tab(a, key.id);
      };
      break;
    }
    case shell::TabKind::extensions:
      // Tab keys of this kind compare equal whatever their id, so the strip has one such tab and
      // fixed ids are enough.
      t.group = "extensions-tab";
      t.reveal_id = "extensions-tab-reveal";
      t.id = "extensions-strip-tab";
      t.mark = icon_mark("icons/puzzle.svg", c);
      t.label = "Extensions";
      t.activate = [key](SelvorApp &a, auto &, gui::Window &) {
        shell::activate_tab(a.shell, key);
      };
      t.close = [](SelvorApp &a, auto &, gui::Window &) {
        a.services.themes->close_theme_gallery(a);
      };
      break;
    case shell::TabKind::uncommitted_changes:
      t.group = "diff-tab";
      t.reveal_id = "diff-tab-reveal";
      t.id = "git-diff-strip-tab";
      // The git tab icons are the bundled stock set's; the asset table has no other copy.
      t.mark = icon_mark("icons/stock/diff.svg", c);
      t.label = layout::project_diff_tab_label(app.services.git->project_diff_commit(app));
      t.activate = [](SelvorApp &a, auto &, gui::Window &) {
        a.services.git->show_project_diff_page(a);
      };
      t.close = [](SelvorApp &a, auto &, gui::Window &) {
        a.services.git->close_project_diff_view(a);
        // This follows the close, so that it scrolls to whichever tab is active afterwards.
        shell::scroll_to_active_tab(a.shell);
      };
      break;
    case shell::TabKind::git_graph:
      t.group = "graph-tab";
      t.reveal_id = "graph-tab-reveal";
      t.id = "git-graph-strip-tab";
      t.mark = icon_mark("icons/stock/git_graph.svg", c);
      {
        // The subject is read once, so the title and the tooltip describe the same path and
        // folder. This is the one kind that supplies tooltip lines, so its tip doesn't depend on
        // the label being cut.
        const GitGraphSubject g = app.services.git->git_graph_subject(app);
        t.label = layout::git_graph_tab_title(g.history_path, g.repository_folder);
        t.tooltip_lines = layout::git_graph_tab_tooltip_lines(g.history_path, g.repository_folder);
      }
      t.activate = [](SelvorApp &a, auto &, gui::Window &) {
        a.services.git->show_git_graph_page(a);
      };
      t.close = [](SelvorApp &a, auto &, gui::Window &) {
        a.services.git->close_git_graph_page(a);
      };
      break;
    case shell::TabKind::none:
      continue;
    }
    // Request and runner tabs match the active key by kind and id, the special tabs by kind alone.
    const bool is_active = key == active;
    strip.child(tab_chrome(std::move(t), is_active, previous_inactive, first, fill_width,
                           animations, c, weak));
    previous_inactive = !is_active;
    first = false;
  }
  return strip;
}

} // namespace selvor::ui
