// The response view's entry point that reads the app: it gathers what the view and its body
// show, and the view reads no app state itself.
#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/panels/request_badges.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_view.h"
#include "features/request/send/response_actions.h"
#include "features/themes/themes.h"
#include "gui/text/text_system.h"
#include "gui/window/window.h"
#include "input/field_colouring.h"
#include "shell/hosted_fields.h"
#include "shell/scrollbar_fade.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace selvor::ui {

namespace {

float response_shimmer_phase(const SelvorApp &app, gui::Instant now) {
  auto start = panels::active_response_started_at(app);
  if (!start || now < *start)
    return 0;
  double s = std::chrono::duration<double>(now - *start).count() / 1.4;
  return static_cast<float>(s - std::floor(s));
}

// The Body's rows as the list asks for them: read then, from the app as it is.
bool live_response_rows(const SelvorApp &s, ResponseBodyRowInputs &x, gui::Window &w) {
  const ResponseRecord *rec = panels::active_response(s);
  if (!rec)
    return false;
  // A text kept as lines is never written out whole for a frame.
  x.view = rec;
  x.text = rec->lines ? std::string_view() : shown_response_text(*rec);
  x.text_system = &w.app().text_system();
  // The list's own width, set for this frame before its rows are asked for: a row is clipped
  // there, so laying out more of it is wasted.
  const float list_width = s.panels.response_rows_scroll.viewport().size.width;
  x.clip_width = list_width > 0 ? list_width : w.viewport_size().width;
  x.row_starts = &rec->row_starts;
  x.folds = &rec->folds;
  x.folded = &s.shell.focus.collapsed_response_folds;
  x.visible = panels::visible_response_rows(s);
  // Read here, not held by the frame: a list dropped for a new query is freed off the main
  // thread.
  x.matches = panels::response_search_matches(s);
  x.language = response_language_for(rec->headers, rec->lines ? rec->body.view() : x.text);
  x.gutter_width = x.loading ? 0 : panels::response_text_x(rec->row_starts.size(), false);
  if (auto sel = panels::active_response_selection(s))
    x.selection = TextMatch{std::min(sel->first, sel->second), std::max(sel->first, sel->second)};
  return true;
}

ResponseBodyInputs response_body_inputs(SelvorApp &app, gui::Window &window,
                                        gui::Context<SelvorApp> &cx, shell::ViewUpdate quiet) {
  ResponseBodyInputs in;
  in.quiet = std::move(quiet);
  send::follow_response_search_tab(app);
  in.response = panels::active_response(app);
  const ResponseRecord *r = in.response;
  in.headers = app.response_panel == ResponsePanelTab::headers;
  if (!r || r->error || in.headers)
    return in;
  in.loading = panels::response_body_loading(app);
  in.phase = in.loading ? response_shimmer_phase(app, window.now()) : 0;
  // A large body is searched off the main thread; a step asked for meanwhile is taken when
  // the matches land.
  panels::refresh_response_search(app, cx.app(), [weak = cx.weak_self()] {
    (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &x) {
      if (auto step = panels::take_pending_search_step(a))
        if (auto row = panels::search_response_body(a, *step))
          panels::reveal_response_line(a, *row);
      x.notify();
    });
  });
  // A query typed selects its first match: the counter's number is then the match shown, and
  // the first Enter goes on to the next one instead of selecting the one the counter named.
  if (app.panels.response_search_open) {
    std::string query = panels::response_search_query(app);
    if (query != app.panels.response_search_seen) {
      app.panels.response_search_seen = std::move(query);
      app.panels.response_selection.reset();
      if (auto row = panels::search_response_body(app, false))
        panels::reveal_response_line(app, *row);
    }
  }
  in.matches = panels::response_search_matches(app);
  in.visible = panels::visible_response_rows(app);
  if (window.accessibility_on() && !in.loading) {
    // Read when a reader asks: a text kept as lines is written out whole only then. The same
    // reading while the response is.
    auto &kept = app.panels.reader_text;
    if (kept.of != r || kept.version != r->version || !kept.text)
      kept = {r, r->version,
              std::make_shared<const std::function<std::string_view()>>(
                  [weak = cx.weak_self()]() -> std::string_view {
                    auto e = weak.upgrade();
                    return e ? panels::active_shown_text(e->read()) : std::string_view();
                  })};
    in.text = kept.text;
    in.selection = panels::active_response_selection(app);
  }
  in.has_text = shown_response_size(*r) > 0;
  in.autoscroll = app.panels.response_autoscroll.armed;
  if (app.panels.response_search_open) {
    in.search_query = panels::response_search_query(app);
    in.search_running = panels::response_search_running(app);
    if (!in.matches->empty())
      in.search_current = current_match_index(*in.matches, panels::active_response_selection(app),
                                              panels::active_shown_text(app));
    const FieldId id = field(FieldKind::ResponseSearch);
    in.search_field = {shell::hosted_field_input(app, cx, id), app.shell.focus.focused_field == id,
                       nullptr};
    // Placeholders in the query take the colours they have in every template field.
    if (in.search_field.input) {
      const ShellColors colors = shell_colors_of(theme_colors(app));
      input::FieldTheme theme;
      theme.accent = colors.text_accent;
      theme.error = colors.error;
      const VariableContext scope = template_variable_context(app);
      (void)in.search_field.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
        t.set_highlight_layer(1, input::placeholder_highlights(t.text, scope, theme), icx);
      });
    }
  }
  in.live_rows = [weak = cx.weak_self()](ResponseBodyRowInputs &x, gui::Window &w) {
    auto e = weak.upgrade();
    return e && live_response_rows(e->read(), x, w);
  };
  in.scrollbar_opacity = layout::scrollbar_fade_value(
      app.shell.animations
          .scrollbar_fades[static_cast<std::size_t>(layout::ScrollbarFadeSlot::response_body)],
      window.now());
  in.scrollbar_drag = [weak = cx.weak_self()]() -> std::optional<float> {
    auto e = weak.upgrade();
    return e ? e->read().panels.response_scrollbar_drag : std::nullopt;
  };
  return in;
}

} // namespace

gui::AnyElement render_response_view(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c,
                                     gui::layout::Length panel_size) {
  ResponseViewInputs in;
  in.quiet = [weak = cx.weak_self()](const shell::AppChange &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) { fn(a, x); });
  };
  in.response = panels::active_response(app);
  in.tab = app.response_panel;
  in.tab_id = app.shell.tabs.active_request_tab_id;
  in.sending = panels::active_tab_sending(app);
  in.started_at = panels::active_response_started_at(app);
  in.animate = app.settings.animations;
  if (app.sends.pulse && app.sends.pulse->tab_id == in.tab_id)
    in.pulse = &*app.sends.pulse;
  in.tab_indicator = &app.shell.animations.response_tab_indicator;
  in.examples = &shell::active_request_tab(app.shell).request.examples;
  in.has_checks = panels::count_active_checks(shell::active_request_tab(app.shell).request) > 0;
  in.rows = &app.rows;
  if (in.tab == ResponsePanelTab::body || in.tab == ResponsePanelTab::headers)
    in.body = response_body_inputs(app, window, cx, in.quiet);
  return response_view(app.panels, in, window, c, shell::view_update_of(cx), panel_size);
}

} // namespace selvor::ui
