// The request page's and the body row's entry points that read the app: each gathers what its
// view shows and hands it to the view, which reads no app state itself.
#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "features/git/git.h"
#include "features/request/panels/body_row.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/request_page.h"
#include "features/request/panels/request_view.h"
#include "features/request/panels/response_view.h"
#include "gui/window/window.h"
#include "shell/main_area.h"
#include "shell/panel_widths.h"
#include "shell/side_panels.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <utility>

namespace selvor::ui {
namespace {

// A handle that runs a change on the live app without a redraw, for what a frame measures.
shell::ViewUpdate page_measure_of(const gui::WeakEntity<SelvorApp> &weak) {
  // The handle is copied into the closure, so a measurement may arrive after this call returns. It
  // is weak and the update's result is dropped: a late measurement neither keeps the app alive nor
  // reports an error.
  return [weak](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) { fn(a, x); });
  };
}

} // namespace

gui::AnyElement render_request_page(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  RequestPageInputs in;
  in.method = tab.request.method;
  in.url = tab.request.url;
  in.method_menu_open = app.shell.menus.method_menu_open;
  in.main_width = layout::main_area_width(app.layout);
  in.sending = app.services.requests->is_active_tab_sending(app);
  // A drag of another panel's divider leaves this false, so the kind is checked as well as the
  // drag itself.
  in.split_dragging =
      app.layout.panel_drag && app.layout.panel_drag->kind == layout::PanelDragKind::response_split;
  in.response_hidden = app.layout.response_hidden;
  in.heights = layout::split_heights(app.layout);
  const FieldId url = field(FieldKind::Url);
  in.url_field = template_field_inputs(app);
  // Completes the inputs made on the line before, so the two calls must stay in this order.
  host_template_field(app, cx, url, in.url_field);
  in.url_completions = caret_completions(app, cx.weak_self(), url, c);
  // Both view callbacks hold references to the app, window and context, so they are for building
  // this frame and must not be kept. The weak handle in `measure` has no such limit.
  in.request_view = [&] { return render_request_view(app, window, cx, c); };
  in.response_view = [&](float height) {
    // The page decides the height and passes it in pixels.
    return render_response_view(app, window, cx, c, gui::layout::Length::px(height));
  };
  in.measure = page_measure_of(cx.weak_self());
  return request_page(app.rows, in, c, shell::view_update_of(cx));
}

gui::AnyElement render_body_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                const ShellColors &c, std::uint8_t idle_stage) {
  const GitPanelView git = app.services.git->git_panel_view(app);
  BodyRowInputs in;
  in.idle_stage = idle_stage;
  // The sidebar is left out when the user collapsed it or when the layout makes it give way. A git
  // panel that is open but not docked left adds the sidebar's own width to that question: with a
  // 260 px sidebar the argument is 260, and with the panel closed or docked left it is 0.
  in.sidebar_collapsed =
      app.layout.sidebar_collapsed ||
      layout::sidebar_gives_way(app.layout,
                                git.open && !git.docked_left ? app.layout.sidebar_width_px : 0);
  in.git_open = git.open;
  in.git_docked_left = git.docked_left;
  in.code_panel_open = app.layout.code_panel_open;
  in.sync_panel_open = app.layout.sync_panel_open;
  in.env_panel_open = app.layout.env_panel_open;
  in.scripts_panel_open = app.layout.shared_scripts_panel_open;
  // Each slot is a callback, so a panel is built only if the row asks for it, and the flags above
  // can rule it out at no cost. They hold references and serve this frame only.
  in.sidebar = [&] { return render_sidebar_slot(app, window, cx, c); };
  in.git_panel = [&] { return render_git_panel_slot(app, window, cx, c); };
  // The row's div is moved through to the main area, which gets it to build on.
  in.main_area = [&](gui::Div row) { return render_main_area(app, c, window, cx, std::move(row)); };
  in.code_panel = [&] { return render_code_side_panel(app, window, cx, c); };
  in.sync_panel = [&] { return render_sync_panel_slot(app, window, cx, c); };
  in.env_panel = [&] { return render_env_side_panel(app, window, cx, c); };
  in.scripts_panel = [&] { return render_scripts_panel_slot(app, window, cx, c); };
  return body_row(in, page_measure_of(cx.weak_self()));
}

} // namespace selvor::ui
