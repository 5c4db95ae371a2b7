#include "features/request/panels/response_body_view.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "components/scrollbars/scrollbar.h"
#include "components/search_bar.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_body_rows.h"
#include "features/request/rows/response_header_row.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "input/field_view.h"
#include "shell/animations.h"
#include "shell/focus.h"

#include <chrono>
#include <cmath>

namespace selvor::ui {

namespace {

using namespace std::chrono_literals;

constexpr auto copied_look = 2s;
constexpr auto copied_redraw = 2050ms;

gui::Div body_root(const ShellColors &c) {
  return gui::div()
      .id("response-body")
      .flex_col()
      .grow()
      .w_full()
      .min_h(0)
      .p(16)
      .bg(c.background)
      .font_family("JetBrains Mono")
      .text_size(13.5f)
      .line_height(gui::LineHeight::px(23));
}

gui::AnyElement no_response(const ShellColors &c) {
  return body_root(c).overflow_scroll().child(
      gui::div()
          .flex_col()
          .grow()
          .items_center()
          .justify_center()
          .font_family("Inter")
          .text_size(13)
          .text_color(c.text_placeholder)
          .child(gui::text("Send a request to see the response here")));
}

float shimmer_phase(const SelvorApp &app, gui::Instant now) {
  auto start = panels::active_response_started_at(app);
  if (!start || now < *start)
    return 0;
  double s = std::chrono::duration<double>(now - *start).count() / 1.4;
  return static_cast<float>(s - std::floor(s));
}

// The scrollbar's opacity now: fades in over 0.4 s; a fade-out starts after its hold.
float scrollbar_opacity(const shell::AnimationRecord &r, gui::Instant now) {
  if (!r.start)
    return r.target[0];
  if (now < *r.start)
    return r.start_value[0];
  return shell::eased_record_value(r, now, shell::scrollbar_fade_duration)[0];
}

gui::AnyElement body_scrollbar(SelvorApp &app, const ShellColors &c, gui::Instant now,
                               const gui::WeakEntity<SelvorApp> &weak) {
  components::ScrollbarProps props;
  props.id = "response-body-scrollbar";
  props.thumb = c.border;
  props.track = c.element_background;
  props.opacity = scrollbar_opacity(app.panels.response_scrollbar_fade, now);
  props.consume_press = false;
  components::use_scroll_handle(props, app.panels.response_rows_scroll);
  props.drag = [weak]() -> std::optional<float> {
    auto e = weak.upgrade();
    return e ? e->read().panels.response_scrollbar_drag : std::nullopt;
  };
  props.set_drag = [weak](std::optional<float> grab) {
    (void)weak.update(
        [&](SelvorApp &a, gui::Context<SelvorApp> &) { a.panels.response_scrollbar_drag = grab; });
  };
  return components::scrollbar(std::move(props));
}

gui::AnyElement search_bar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                           const ShellColors &c, const std::vector<TextMatch> &matches,
                           std::string_view query) {
  auto weak = cx.weak_self();
  auto flip = [weak](bool panels::PanelsState::*flag) {
    return [weak, flag](const gui::MouseUpEvent &, gui::Window &w) {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
        a.panels.*flag = !(a.panels.*flag);
        x.notify();
      });
      w.refresh();
    };
  };
  auto option = [&](const char *id, const char *label, bool on, bool panels::PanelsState::*flag) {
    auto d = gui::div()
                 .id(id)
                 .size(20)
                 .rounded(4)
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .flex_none()
                 .font_weight(gui::FontWeight::semibold)
                 .text_size(11)
                 .cursor_pointer()
                 .text_color(on ? c.text_accent : c.text_placeholder)
                 .on_click(flip(flag))
                 .child(gui::text(label));
    if (!on)
      d.hover([hover = c.element_hover, text = c.text](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
        s.text.color = text;
      });
    return d;
  };
  const bool has = !matches.empty();
  auto step = [&](const char *id, const char *icon, bool backwards) {
    auto d = gui::div().id(id).size(24).rounded(5).flex_row().items_center().justify_center().child(
        gui::svg(icon).size(13).color(has ? c.text_muted : c.text_placeholder));
    if (has)
      d.cursor_pointer()
          .hover(
              [hover = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_click([weak, backwards](const gui::MouseUpEvent &, gui::Window &w) {
            (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
              if (auto row = panels::search_response_body(a, backwards))
                panels::reveal_response_line(a, *row);
              x.notify();
            });
            w.refresh();
          });
    return d;
  };
  std::string counter = "0/0";
  gui::Hsla counter_color = query.empty() ? c.text_placeholder : c.error;
  // A large body still being searched shows what was found so far: not yet the count, and
  // not a miss.
  const bool running = panels::response_search_running(app);
  if (has) {
    auto current = current_match_index(matches, panels::active_response_selection(app),
                                       panels::active_shown_text(app));
    counter = std::to_string(current ? *current + 1 : 1) + "/" + std::to_string(matches.size()) +
              (running ? "\u2026" : "");
    counter_color = c.text_muted;
  } else if (running) {
    counter = "\u2026";
    counter_color = c.text_muted;
  }
  input::TextInputOptions options;
  options.placeholder = "Search response...";
  const FieldId field_id = field(FieldKind::ResponseSearch);
  input::FieldViewArgs args;
  args.field = field_id;
  args.input = hosted_input(app, cx.app(), field_id, options);
  args.focused = app.shell.focus.focused_field == field_id;
  args.focus_field = [weak](const FieldId &f) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
      shell::focus_field(a.shell, f);
      x.notify();
    });
  };
  (void)window;
  return components::search_bar_frame("response-search-bar", c)
      .child(input::single_line_field(args).w(260).h(28).flex_none().border_color(c.border))
      .child(gui::div().grow().min_w(4))
      .child(option("response-search-case", "Aa", app.panels.response_search_case_sensitive,
                    &panels::PanelsState::response_search_case_sensitive))
      .child(option("response-search-word", "W", app.panels.response_search_whole_word,
                    &panels::PanelsState::response_search_whole_word))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(2)
                 .pl(8)
                 .border(gui::layout::Edges{0, 0, 0, 1})
                 .border_color(c.border_variant)
                 .child(step("response-search-prev", "icons/arrow-up.svg", true))
                 .child(step("response-search-next", "icons/arrow-down.svg", false))
                 .child(gui::div()
                            .id("response-search-counter")
                            .min_w(40)
                            .ml(6)
                            .flex_none()
                            .whitespace_nowrap()
                            .text_color(counter_color)
                            .child(gui::text(counter))));
}

gui::AnyElement headers_state(const ResponseRecord &r, const ShellColors &c) {
  auto root = body_root(c).overflow_scroll();
  for (const HeaderPair &h : r.headers)
    root.child(response_header_row(h.name, h.value, c.border_variant, c.info, c.text_muted));
  return root;
}

} // namespace

void copy_response_selection(SelvorApp &app, gui::App &cx, gui::Window &window,
                             const gui::WeakEntity<SelvorApp> &weak) {
  const ResponseRecord *r = panels::active_response(app);
  if (!r)
    return;
  std::string text;
  if (auto sel = panels::response_selection_text(app)) {
    text = *sel;
    set_status(app, "Copied response selection");
  } else if (r->error) {
    text = "Request failed: " + *r->error;
    set_status(app, "Copied error message");
  } else {
    text = std::string(shown_response_text(*r));
    set_status(app, "Copied response body");
  }
  cx.platform().write_to_clipboard(text);
  const gui::Instant now = window.now();
  app.panels.response_copied_at = now;
  cx.foreground().post_at(now + copied_redraw, [weak] {
    (void)weak.update([](SelvorApp &, gui::Context<SelvorApp> &x) { x.notify(); });
  });
}

gui::AnyElement render_copy_body_button(SelvorApp &app, bool enabled, const ShellColors &c,
                                        gui::Window &window, gui::Context<SelvorApp> &cx) {
  const gui::Instant now = window.now();
  const auto &at = app.panels.response_copied_at;
  const bool copied = at && (*at > now || now - *at < copied_look);
  gui::Hsla icon = copied ? c.text_accent : enabled ? c.text_muted : c.text_placeholder;
  gui::Hsla border = copied    ? c.text_accent.with_alpha(0.32f)
                     : enabled ? c.border
                               : c.border_variant;
  auto d = gui::div()
               .id("response-copy-body")
               .size(28)
               .rounded(6)
               .border(1)
               .border_color(border)
               .bg(enabled ? c.elevated_surface_background : c.element_background)
               .flex_row()
               .items_center()
               .justify_center()
               .cursor_pointer()
               // A press here is no press on the text below: it keeps the selection to copy.
               .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &,
                                                         gui::Window &w) { w.stop_propagation(); })
               .child(gui::svg(copied ? "icons/check.svg" : "icons/copy.svg").size(14).color(icon));
  if (enabled && !copied)
    d.hover([hover = c.element_hover](gui::Style &s) {
       s.background = gui::Fill::solid(hover);
     }).active([pressed = c.element_selected](gui::Style &s) {
      s.background = gui::Fill::solid(pressed);
    });
  if (enabled)
    d.on_click([weak = cx.weak_self()](const gui::MouseUpEvent &, gui::Window &w) {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
        copy_response_selection(a, x.app(), w, weak);
        x.notify();
      });
      w.refresh();
    });
  return d;
}

gui::AnyElement render_response_body(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const ResponseRecord *r = panels::active_response(app);
  if (!r)
    return no_response(c);
  if (r->error)
    return body_root(c)
        .overflow_scroll()
        .relative()
        .child(gui::div()
                   .id("response-error")
                   .pt(14)
                   .pr(44)
                   .pb(14)
                   .pl(14)
                   .border(1)
                   .border_color(c.error)
                   .rounded(8)
                   .bg(c.error.with_alpha(0.1f))
                   .text_color(c.error)
                   .child(gui::text("Request failed: " + *r->error)))
        .child(gui::div().absolute().top(8).right(8).child(
            render_copy_body_button(app, true, c, window, cx)));
  if (app.response_panel == ResponsePanelTab::headers)
    return headers_state(*r, c);

  const gui::Instant now = window.now();
  const bool loading = panels::response_body_loading(app);
  const float phase = loading ? shimmer_phase(app, now) : 0;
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
  auto matches = panels::response_search_matches(app);
  auto visible = panels::visible_response_rows(app);
  const bool has_text = shown_response_size(*r) > 0;
  auto weak = cx.weak_self();
  auto &scroll = app.panels.response_rows_scroll;
  // While a selection drag holds the pointer beyond the body, the body keeps scrolling frame
  // by frame without pointer moves.
  if (app.panels.response_autoscroll.armed)
    window.on_next_frame([weak] {
      (void)weak.update([](SelvorApp &a, gui::Context<SelvorApp> &x) {
        if (panels::step_response_autoscroll(a))
          x.notify();
      });
    });

  auto root = body_root(c);
  if (app.panels.response_search_open) {
    std::string query = panels::response_search_query(app);
    root.child(search_bar(app, window, cx, c, *matches, query));
  }
  ResponseBodyRowInputs in;
  in.colors = c;
  in.loading = loading;
  in.phase = phase;
  in.update = shell::view_update_of(cx);
  auto rows =
      gui::uniform_list(
          "response-body-rows", visible->size(),
          [weak, in](std::size_t a, std::size_t b, gui::Window &w) {
            auto e = weak.upgrade();
            if (!e)
              return std::vector<gui::AnyElement>{};
            const SelvorApp &s = e->read();
            const ResponseRecord *rec = panels::active_response(s);
            if (!rec)
              return std::vector<gui::AnyElement>{};
            ResponseBodyRowInputs x = in;
            // A text kept as lines is never written out whole for a frame.
            x.view = rec;
            x.text = rec->lines ? std::string_view() : shown_response_text(*rec);
            x.text_system = &w.app().text_system();
            // The list's own width, set for this frame before its rows are asked for: a row
            // is clipped there, so laying out more of it is wasted.
            const float list_width = s.panels.response_rows_scroll.viewport().size.width;
            x.clip_width = list_width > 0 ? list_width : w.viewport_size().width;
            x.row_starts = &rec->row_starts;
            x.folds = &rec->folds;
            x.folded = &s.shell.focus.collapsed_response_folds;
            x.visible = panels::visible_response_rows(s);
            // Read here, not held by the frame: a list dropped for a new query is freed off
            // the main thread.
            x.matches = panels::response_search_matches(s);
            x.language =
                response_language_for(rec->headers, rec->lines ? rec->body.view() : x.text);
            x.gutter_width = x.loading ? 0 : panels::response_text_x(rec->row_starts.size(), false);
            if (auto sel = panels::active_response_selection(s))
              x.selection =
                  TextMatch{std::min(sel->first, sel->second), std::max(sel->first, sel->second)};
            return build_response_body_rows(a, b, x);
          })
          .item_height(panels::response_row_height)
          .track_scroll(scroll)
          .size_full();
  auto surface = gui::div()
                     .id("response-body-surface")
                     .relative()
                     .grow()
                     .min_h(0)
                     .cursor(gui::CursorStyle::ibeam)
                     .on_hover([weak](bool entered, gui::Window &w) {
                       (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                         auto &fade = a.panels.response_scrollbar_fade;
                         const float target = entered ? 1.f : 0.f;
                         if (fade.target[0] == target && fade.set)
                           return;
                         const gui::Instant t = w.now();
                         fade.start_value = {scrollbar_opacity(fade, t), 0, 1};
                         fade.target = {target, 0, 1};
                         fade.start = entered ? t : t + std::chrono::seconds(1);
                         fade.set = true;
                         x.notify();
                       });
                       w.refresh();
                     })
                     .child(std::move(rows))
                     .child(gui::div()
                                .absolute()
                                .top(0)
                                .right(-8)
                                .w(14)
                                .h(gui::layout::Length::percent(100))
                                .child(body_scrollbar(app, c, now, weak)));
  root.relative().child(std::move(surface));
  const bool scrolls = scroll.max_offset().height > 0;
  // Over the rows' corner, below the search bar when it is open: never over its counter.
  constexpr float search_bar_height = 28 + 8 + 1 + 8;
  root.child(gui::div()
                 .absolute()
                 .top(app.panels.response_search_open ? 8 + search_bar_height : 8)
                 .right(scrolls ? 20 : 8)
                 .child(render_copy_body_button(app, has_text, c, window, cx)));
  return root;
}

} // namespace selvor::ui
