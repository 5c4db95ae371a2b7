/*
 * Draws the response pane in one of four states: a prompt without a response, an error box, the
 * header table, or the body with its optional note and search bar. The body is a uniform list
 * whose callback asks live_rows for the current inputs and then builds just the rows in the
 * requested range. State lives outside, in PanelsState and the inputs. Clicks change the app
 * through `update`, while scrollbar drags, hover fades and autoscroll steps go through `quiet`,
 * where the latter two notify only when their step reports a change.
 */
#include "features/request/panels/response_body_view.h"

#include "components/icon_button.h"
#include "components/scrollbars/scrollbar.h"
#include "components/search_bar.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_view_edits.h"
#include "features/request/rows/response_header_row.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/window/window.h"
#include "input/field_view.h"

#include <chrono>

namespace selvor::ui {

namespace {

using namespace std::chrono_literals;

constexpr auto copied_look = 2s;

// The shared frame of all the states. Its text size and line height repeat
// panels::response_font_size and panels::response_row_height, so they have to change together, or
// the text would no longer fit the fixed row height of the list.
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
          .accessible({.role = gui::AccessRole::label})
          .child(gui::text("Send a request to see the response here")));
}

// The grab position is held by the app, not by the element: set_drag stores it, and the next draw
// gets it back through scrollbar_drag. An empty grab clears it.
gui::AnyElement body_scrollbar(const panels::PanelsState &panels, const ResponseBodyInputs &in,
                               const ShellColors &c) {
  components::ScrollbarProps props;
  props.id = "response-body-scrollbar";
  props.thumb = c.border;
  props.track = c.element_background;
  props.opacity = in.scrollbar_opacity;
  props.consume_press = false;
  components::use_scroll_handle(props, panels.response_rows_scroll);
  props.drag = in.scrollbar_drag;
  props.set_drag = [quiet = in.quiet](std::optional<float> grab) {
    quiet([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      panels::set_response_scrollbar_drag(a, grab);
    });
  };
  return components::scrollbar(std::move(props));
}

// Dereferences in.matches unchecked, so the caller has to supply a list, if only an empty one,
// whenever the search bar is open.
gui::AnyElement search_bar(const panels::PanelsState &panels, const ResponseBodyInputs &in,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  const std::vector<TextMatch> &matches = *in.matches;
  const std::string_view query = in.search_query;
  // Makes a click handler from a plain function pointer, so the two options differ only in the
  // toggle they pass.
  auto flip = [update](void (*toggle)(SelvorApp &)) {
    return [update, toggle](const gui::MouseUpEvent &, gui::Window &w) {
      update([&](SelvorApp &a, gui::Context<SelvorApp> &) { toggle(a); });
      w.refresh();
    };
  };
  auto option = [&](const char *id, const char *label, bool on, void (*toggle)(SelvorApp &)) {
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
                 .on_click(flip(toggle))
                 .child(gui::text(label));
    // An option that is on gets no hover style, since the hover text colour would hide the accent
    // that marks it as on.
    if (!on)
      d.hover([hover = c.element_hover, text = c.text](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
        s.text.color = text;
      });
    return d;
  };
  const bool has = !matches.empty();
  auto step = [&](const char *id, const char *icon, bool backwards) {
    // The icon's tint says whether there is a match to step to; the box does not fade.
    auto d = components::icon_button(
        id, gui::svg(icon).size(13).color(has ? c.text_muted : c.text_placeholder),
        components::IconButtonStates{.hover = c.element_hover, .fades = false}, {24, 13, 5}, has);
    // Without matches the button has no click handler at all, so a step is never asked for from
    // here on an empty list.
    if (has)
      d.on_click([update, backwards](const gui::MouseUpEvent &, gui::Window &w) {
        update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
          panels::step_response_search(a, backwards);
        });
        w.refresh();
      });
    return d;
  };
  // The counter when there is nothing to count: in the placeholder colour for an empty query, in
  // the error colour for a query that found nothing.
  std::string counter = "0/0";
  gui::Hsla counter_color = query.empty() ? c.text_placeholder : c.error;
  // A large body still being searched shows what was found so far: not yet the count, and
  // not a miss.
  const bool running = in.search_running;
  // Matches are tested before `running`, so partial results show at once. search_current counts
  // from 0: 2 of 12 reads "3/12", with an ellipsis added while the search goes on. With no current
  // match the counter shows 1.
  if (has) {
    counter = std::to_string(in.search_current ? *in.search_current + 1 : 1) + "/" +
              std::to_string(matches.size()) + (running ? "\u2026" : "");
    counter_color = c.text_muted;
  } else if (running) {
    counter = "\u2026";
    counter_color = c.text_muted;
  }
  input::FieldViewArgs args;
  args.field = field(FieldKind::ResponseSearch);
  args.input = in.search_field.input;
  args.focused = in.search_field.focused;
  args.focus_field = [update](const FieldId &f) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { panels::focus_response_search(a, f); });
  };
  return components::search_bar_frame("response-search-bar", c)
      // In a narrow pane the field gives way: the steps and the counter stay in view.
      .child(input::single_line_field(args).w(260).h(28).grow(0).shrink(1).min_w(32).border_color(
          c.border))
      .child(gui::div().grow().min_w(4))
      .child(option("response-search-case", "Aa", panels.response_search_case_sensitive,
                    panels::toggle_response_search_case))
      .child(option("response-search-word", "W", panels.response_search_whole_word,
                    panels::toggle_response_search_word))
      .child(gui::div()
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .gap(2)
                 .pl(8)
                 .border(gui::layout::Edges{0, 0, 0, 1})
                 .border_color(c.border_variant)
                 .child(step("response-search-prev", "icons/arrow-up.svg", true))
                 .child(step("response-search-next", "icons/arrow-down.svg", false))
                 .child(gui::div()
                            .id("response-search-counter")
                            .min_w(28)
                            .ml(6)
                            .flex_none()
                            .whitespace_nowrap()
                            .text_color(counter_color)
                            .child(gui::text(counter))));
}

// Rows follow the record's order, and a header that occurs twice gets two rows, told apart by the
// index passed along.
gui::AnyElement headers_state(const ResponseRecord &r, const ShellColors &c) {
  auto root = body_root(c).overflow_scroll().accessible(
      {.role = gui::AccessRole::table, .name = "Response headers", .columns = {"Name", "Value"}});
  for (std::size_t i = 0; i < r.headers.size(); ++i)
    root.child(response_header_row(r.headers[i].name, r.headers[i].value, c.border_variant, c.info,
                                   c.text_muted, static_cast<std::uint32_t>(i)));
  return root;
}

// The keys that move a read-only text's view: by a line, a page, or to an end.
std::optional<float> scroll_key_delta(const gui::Keystroke &k, const gui::ScrollHandle &scroll) {
  // A positive delta moves towards the top and a negative one towards the end. No value means the
  // key is not a scroll key, and the caller then lets it pass on.
  const auto &m = k.modifiers;
  if (m.alt || m.shift || m.platform || m.function)
    return std::nullopt;
  const float line = panels::response_row_height;
  // A page keeps one line of the old view in sight: a viewport 460 high moves by 437. A viewport
  // lower than two lines, or not yet measured, still moves by one line.
  const float page = std::max(line, scroll.viewport().size.height - line);
  // One line more than the whole scroll range, so a single jump covers the distance to either end
  // from any position.
  const float all = scroll.max_offset().height + line;
  // With control held only home and end scroll; the arrows and page keys are left to others.
  if (m.control)
    return k.key == "home"  ? std::optional(all)
           : k.key == "end" ? std::optional(-all)
                            : std::nullopt;
  if (k.key == "up")
    return line;
  if (k.key == "down")
    return -line;
  if (k.key == "pageup")
    return page;
  if (k.key == "pagedown")
    return -page;
  if (k.key == "home")
    return all;
  if (k.key == "end")
    return -all;
  return std::nullopt;
}

gui::AnyElement copy_body_button(const panels::PanelsState &panels, bool enabled,
                                 const ShellColors &c, gui::Window &window,
                                 const shell::ViewUpdate &update) {
  const gui::Instant now = window.now();
  const auto &at = panels.response_copied_at;
  // The check mark shows for less than two seconds after a copy: a stamp 1.5 s old still counts,
  // one of exactly 2 s does not. A stamp later than this window time counts as just copied.
  const bool copied = at && (*at > now || now - *at < copied_look);
  // `copied` is tested first, here and for the border, so the confirmation shows even if the
  // button has since become disabled.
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
               // The icon takes the box's text colour, so the hover style can tint it.
               .text_color(icon)
               // A press here is no press on the text below: it keeps the selection to copy.
               .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &,
                                                         gui::Window &w) { w.stop_propagation(); })
               .child(gui::svg(copied ? "icons/check.svg" : "icons/copy.svg").size(14));
  // While the check mark shows there is no hover style, as its text colour would replace the
  // accent on the icon.
  if (enabled && !copied)
    d.hover([hover = c.element_hover, text = c.text](gui::Style &s) {
       s.background = gui::Fill::solid(hover);
       s.text.color = text;
     }).active([pressed = c.element_selected](gui::Style &s) {
      s.background = gui::Fill::solid(pressed);
    });
  // A click still copies while the check mark shows; only a disabled button has no handler. The
  // press handler above stays in both cases, so a disabled button also keeps the selection.
  if (enabled)
    d.on_click([update](const gui::MouseUpEvent &, gui::Window &w) {
      update([&](SelvorApp &a, gui::Context<SelvorApp> &x) { copy_response_selection(a, x, w); });
      w.refresh();
    });
  return d;
}

} // namespace

// The order of the tests decides what is shown: no response, then an error, then headers, then the
// body. An error therefore hides the headers view too. The body path needs in.visible to be set,
// since its size is read directly.
gui::AnyElement response_body(const panels::PanelsState &panels, const ResponseBodyInputs &in,
                              gui::Window &window, const ShellColors &c,
                              const shell::ViewUpdate &update) {
  const ResponseRecord *r = in.response;
  if (!r)
    return no_response(c);
  // The right padding of 44 keeps the message clear of the copy button, which takes 8 of offset
  // and 28 of width, leaving a gap of 8. The button is always enabled here, whatever has_text
  // says.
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
            copy_body_button(panels, true, c, window, update)));
  if (in.headers)
    return headers_state(*r, c);

  const auto &scroll = panels.response_rows_scroll;
  // While a selection drag holds the pointer beyond the body, the body keeps scrolling frame
  // by frame without pointer moves.
  if (in.autoscroll)
    window.on_next_frame([quiet = in.quiet] {
      quiet([](SelvorApp &a, gui::Context<SelvorApp> &x) {
        if (panels::step_response_autoscroll(a))
          x.notify();
      });
    });

  auto root = body_root(c);
  // What stopped the exchange short of the answer (the redirect limit): said where a failure
  // is, since the status alone reads as the server's answer.
  if (r->note)
    root.child(gui::div()
                   .id("response-note")
                   .flex_none()
                   .mb(8)
                   .py(8)
                   .pl(14)
                   .pr(44) // the copy button's corner
                   .border(1)
                   .border_color(c.warning)
                   .rounded(8)
                   .bg(c.warning.with_alpha(0.12f))
                   .text_color(c.text)
                   .child(gui::text(*r->note)));
  if (panels.response_search_open)
    root.child(search_bar(panels, in, c, update));
  // Holds only what is fixed for this draw. Text, folds, matches and selection are filled in by
  // live_rows when the list asks for rows, so no view of the text is stored in the list's
  // callback.
  ResponseBodyRowInputs frame;
  frame.colors = c;
  frame.loading = in.loading;
  frame.phase = in.phase;
  frame.update = update;
  auto rows =
      gui::uniform_list("response-body-rows", in.visible->size(),
                        [live = in.live_rows, frame](std::size_t a, std::size_t b, gui::Window &w) {
                          ResponseBodyRowInputs x = frame;
                          // The inputs are filled into a copy, so one call leaves nothing behind
                          // for the next. If live_rows is empty or returns false, the list gets no
                          // rows rather than ones built from half-filled inputs.
                          if (!live || !live(x, w))
                            return std::vector<gui::AnyElement>{};
                          return build_response_body_rows(a, b, x);
                        })
          .item_height(panels::response_row_height)
          .track_scroll(scroll)
          .size_full();
  // To a reader the body is a read-only text it reads by line and word; the keyboard reaches it
  // and scrolls it.
  auto surface = gui::div()
                     .id("response-body-surface")
                     .accessible({.role = gui::AccessRole::text_field,
                                  .name = "Response body",
                                  .value = window.accessibility_on() ? std::optional(std::string())
                                                                     : std::nullopt,
                                  .long_value = in.text,
                                  .multi_line = true,
                                  .read_only = true,
                                  .text_selection = in.selection})
                     .track_focus(panels.response_body_focus)
                     .on_key_down([scroll](const gui::KeyDownEvent &e, gui::Window &w) {
                       const auto delta = scroll_key_delta(e.keystroke, scroll);
                       if (!delta)
                         return;
                       // The captured handle is const inside this lambda, so the scroll goes
                       // through a copy. That relies on copies of a handle sharing one scroll
                       // position with the list.
                       gui::ScrollHandle(scroll).scroll_by({0, *delta});
                       w.stop_propagation();
                       w.refresh();
                     })
                     .relative()
                     .grow()
                     .min_h(0)
                     .cursor(gui::CursorStyle::ibeam)
                     .on_hover([quiet = in.quiet](bool entered, gui::Window &w) {
                       quiet([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
                         // The pointer entering or leaving starts the scrollbar's fade from the
                         // window's clock, and the app is notified only when that changed
                         // something.
                         if (panels::fade_response_scrollbar(a, entered, w.now()))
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
                                .child(body_scrollbar(panels, in, c)));
  // Comes after the note and the search bar, so it grows into the height they leave. The root is
  // made relative for the copy button placed in its corner below.
  root.relative().child(std::move(surface));
  const bool scrolls = scroll.max_offset().height > 0;
  // Over the rows' corner, below the search bar when it is open: never over its counter.
  constexpr float search_bar_height = 28 + 8 + 1 + 8;
  // Added last so that it lies over the rows. Its top is 8, or 53 with the search bar open (8 +
  // 45), and it sits 12 further in when the body scrolls, because the scrollbar runs down that
  // side.
  root.child(gui::div()
                 .absolute()
                 .top(panels.response_search_open ? 8 + search_bar_height : 8)
                 .right(scrolls ? 20 : 8)
                 .child(copy_body_button(panels, in.has_text, c, window, update)));
  return root;
}

} // namespace selvor::ui
