/*
 * Lays out, paints and wires up a text field inside a window. The window's text style is captured
 * first, the node is sized by the field's mode, prepaint shapes the caret's line and the lines in
 * view at the final size, and paint draws them and registers the input handlers. Paint then stores
 * the layout, origin and size in the field, where pointer handling, vertical motion and scrolling
 * read them until the next paint. Handlers hold only weak references to the field, so they do not
 * keep it alive.
 */
#include "input/text_input_element.h"

#include "gui/core/app.h"
#include "input/blink_manager.h"
#include "input/text_input.h"
#include "input/text_input_editing.h"
#include "input/text_input_handler.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace selvor::input {
namespace {

constexpr float scrollbar_thumb_width = 4;

gui::QuadPrimitive quad(gui::Bounds b, gui::Hsla c) {
  gui::QuadPrimitive q;
  q.bounds = b;
  q.background = gui::Fill::solid(c);
  return q;
}

float line_height_of(const gui::TextStyle &style, float rem) {
  return style.line_height.to_pixels(style.font_size.to_pixels(rem));
}

gui::TextParams params_of(const gui::TextStyle &style, float rem) {
  gui::TextParams p;
  p.font_size = style.font_size.to_pixels(rem);
  p.line_height = line_height_of(style, rem);
  return p;
}

gui::TextRun base_run(const TextInput &input, const gui::TextStyle &style) {
  gui::TextRun r;
  r.font = {style.font_family, style.font_weight, style.font_style};
  r.color = input.colors.text.value_or(style.color);
  return r;
}

// Shapes a line at most once per layout, so the caret's line can be requested again by the loop
// over visible lines. As a side effect it updates the field's row count for that line and its
// widest width.
void shape_into(TextInput &input, InputTextLayout &layout, size_t line) {
  for (auto &l : layout.lines)
    if (l.index == line)
      return;
  auto shaped = shaped_line(input, layout, line);
  if (!shaped)
    return;
  // Wrapping is only known after shaping, so the line index learns the real row count here. Total
  // height and the tops of later lines depend on it.
  if (layout.wrap_width)
    input.line_index.set_rows(line,
                              static_cast<uint32_t>(std::max<size_t>(1, shaped->rows().size())));
  float w = layout.wrap_width ? std::min(shaped->width(), *layout.wrap_width) : shaped->width();
  input.widest_line = std::max(input.widest_line, w);
  // The top stays 0 for now, since shaping other lines can still change how many rows lie above
  // this one.
  LaidOutLine l{line, displayed_line_start(input, line), 0, shaped};
  layout.lines.push_back(std::move(l));
}

} // namespace

// The area is the text's share of the element, without the gutter. The call also changes the
// field: it adjusts the scroll offsets, the widest line and the row counts, so it has to run
// before anything is drawn from them.
std::shared_ptr<InputTextLayout> lay_out_input(TextInput &input, gui::TextSystem &ts,
                                               const gui::TextStyle &style, float rem,
                                               gui::Size area) {
  auto layout = std::make_shared<InputTextLayout>();
  layout->text_system = &ts;
  layout->params = params_of(style, rem);
  layout->line_height = layout->params.line_height;
  layout->base_run = base_run(input, style);
  // At least one pixel, so that a field squeezed to nothing still has a positive width to wrap at.
  if (input.wrap && !input.is_single_line())
    layout->wrap_width = std::max(area.width, 1.f);
  layout->params.wrap_width = layout->wrap_width;
  layout->line_count = displayed_line_count(input);
  layout->text_len = input.text.size();
  float lh = layout->line_height;

  // The scroll range follows the text as it is now: a shortened line gives back its width,
  // and a scroll offset left from a longer text goes back to where the text fits.
  if (input.is_single_line() || input.widest_version != input.version) {
    // While the version stays the same the widest width only grows, so the horizontal range does
    // not shrink when a long line scrolls out of view.
    input.widest_line = 0;
    input.widest_version = input.version;
  }
  // The caret's line first: keeping it in view decides which lines are in view.
  size_t head_line = displayed_line_of(input, input.head());
  shape_into(input, *layout, head_line);
  // Evaluated on each call rather than stored, because shaping the visible lines changes the row
  // total.
  auto total_height = [&] {
    return input.is_single_line()
               ? lh
               : std::max(lh, static_cast<float>(input.line_index.total_rows()) * lh);
  };
  // Scrolls by the least amount that shows the caret. The 2 is the caret's painted width: with an
  // area 200 wide and the caret at 350, the scroll becomes 350 + 2 - 200 = 152.
  if (input.scroll_to_cursor) {
    gui::Point p = position_for_index(input, *layout, input.head());
    if (p.x < input.scroll_x)
      input.scroll_x = p.x;
    else if (p.x + 2 > input.scroll_x + area.width)
      input.scroll_x = p.x + 2 - area.width;
    if (p.y < input.scroll_y)
      input.scroll_y = p.y;
    else if (p.y + lh > input.scroll_y + area.height)
      input.scroll_y = p.y + lh - area.height;
  }
  // Lines in view.
  if (!input.is_single_line() && lh > 0) {
    // With 20 px lines, a scroll of 45 and a height of 100, this takes rows 2 to 8, which covers
    // the partly visible rows at both edges.
    size_t first_row = static_cast<size_t>(std::max(0.f, std::floor(input.scroll_y / lh)));
    size_t last_row =
        static_cast<size_t>(std::max(0.f, std::ceil((input.scroll_y + area.height) / lh)));
    size_t first = input.line_index.line_at_row(first_row);
    size_t last = input.line_index.line_at_row(last_row);
    for (size_t i = first; i <= last && i < layout->line_count; ++i)
      shape_into(input, *layout, i);
  }
  // The caret's line was pushed first, so the list can be out of order until here.
  std::sort(layout->lines.begin(), layout->lines.end(),
            [](const LaidOutLine &a, const LaidOutLine &b) { return a.index < b.index; });
  // Tops are read only once every line of this layout has reported its rows.
  for (auto &l : layout->lines)
    l.top = line_top(input, *layout, l.index);
  layout->width = input.widest_line;
  layout->height = total_height();
  // Clamped last, against the final size. The extra 2 leaves room for the caret after the end of
  // the widest line.
  input.scroll_x = std::clamp(input.scroll_x, 0.f, std::max(0.f, layout->width + 2 - area.width));
  input.scroll_y = std::clamp(input.scroll_y, 0.f, std::max(0.f, layout->height - area.height));
  return layout;
}

// Positive deltas move the content right and down, so they lower the scroll offsets. The result
// says whether anything moved, which lets callers pass on a wheel event or stop an animation at
// the limit.
bool scroll_by(TextInput &input, float dx, float dy) {
  if (!input.last_layout)
    return false;
  float tw = input.element_size.width - gutter_width(input);
  float mx = std::max(0.f, input.last_layout->width + 2 - tw);
  float my = std::max(0.f, input.last_layout->height - input.element_size.height);
  float nx = std::clamp(input.scroll_x - dx, 0.f, mx);
  float ny = std::clamp(input.scroll_y - dy, 0.f, my);
  if (nx == input.scroll_x && ny == input.scroll_y)
    return false;
  input.scroll_x = nx;
  input.scroll_y = ny;
  return true;
}

// The values are kept because measure gets no window and needs both of them.
void TextInputElement::prepare(gui::Window &window) {
  rem_ = window.rem_size();
  style_ = window.text_style();
}

// Runs during layout with only the raw element pointer given at registration, so the element must
// stay at the same address until layout is done. It shapes every line, since the height depends on
// all wrapped rows.
gui::layout::Extent TextInputElement::measure(void *self, const gui::layout::MeasureQuery &q) {
  auto *e = static_cast<TextInputElement *>(self);
  auto r = e->input_.update([&](TextInput &t, TextInput::Cx &cx) {
    auto &ts = cx.app().text_system();
    float lh = line_height_of(e->style_, e->rem_);
    // With neither a known nor a definite width, nothing wraps and the widest line decides the
    // width.
    bool intrinsic = !q.known_width && !q.available_width.is_definite();
    float width = q.known_width                     ? *q.known_width
                  : q.available_width.is_definite() ? q.available_width.value
                                                    : 0;
    auto layout = std::make_shared<InputTextLayout>();
    layout->text_system = &ts;
    layout->params = params_of(e->style_, e->rem_);
    layout->base_run = base_run(t, e->style_);
    if (t.wrap && !intrinsic)
      layout->params.wrap_width = std::max(0.f, width - gutter_width(t));
    size_t rows = 0;
    float widest = 0;
    for (size_t i = 0; i < displayed_line_count(t); ++i) {
      auto s = shaped_line(t, *layout, i);
      rows += s ? std::max<size_t>(1, s->rows().size()) : 1;
      widest = std::max(widest, s ? s->width() : 0.f);
    }
    rows = std::max<size_t>(rows, 1);
    // Caps the height but never below one row: a text of four rows with a limit of three is three
    // lines high and scrolls for the rest.
    if (t.max_lines && rows > std::max<uint32_t>(*t.max_lines, 1))
      rows = std::max<uint32_t>(*t.max_lines, 1);
    // The line numbers stand beside the text: an intrinsic width that left them out would
    // cut the widest row.
    return gui::layout::Extent{intrinsic ? widest + gutter_width(t) : width,
                               lh * static_cast<float>(rows)};
  });
  return r ? *r : gui::layout::Extent{};
}

// A single-line field has a fixed height of one line and a full field takes its parent's height.
// The remaining modes grow with their content, so only they need the measuring callback.
gui::layout::NodeId TextInputElement::request_layout(gui::Window &window) {
  prepare(window);
  InputMode mode = input_.read().mode;
  gui::layout::Style s;
  s.width = gui::layout::Length::percent(100);
  if (mode == InputMode::single_line) {
    s.height = gui::layout::Length::px(line_height_of(style_, rem_));
    node_ = window.layout_tree().add(s);
  } else if (mode == InputMode::full) {
    s.height = gui::layout::Length::percent(100);
    node_ = window.layout_tree().add(s);
  } else {
    node_ = window.layout_tree().add_measured(s, &TextInputElement::measure, this);
  }
  return node_;
}

void TextInputElement::prepaint(gui::Point parent_origin, gui::Window &window) {
  auto box = window.layout_tree().box(node_);
  bounds_ = {{parent_origin.x + box.x, parent_origin.y + box.y}, {box.width, box.height}};
  hitbox_ = window.insert_hitbox(bounds_);
  (void)input_.update([&](TextInput &t, TextInput::Cx &cx) {
    // The gutter cannot exceed the element, so the width left for the text is never negative.
    float g = std::min(bounds_.size.width, gutter_width(t));
    layout_ = lay_out_input(t, cx.app().text_system(), style_, rem_,
                            {bounds_.size.width - g, bounds_.size.height});
    // Recorded while the element's record is open, as paint runs after it closed.
    if (!layout_)
      return;
    if (t.text.empty() && !t.placeholder.empty()) {
      // Records the same string that paint shows, with line breaks turned into spaces in a
      // single-line field.
      std::string shown = t.placeholder;
      if (t.is_single_line())
        std::replace(shown.begin(), shown.end(), '\n', ' ');
      window.record_text(shown);
    } else {
      for (auto &l : layout_->lines)
        if (l.shaped)
          window.record_text(l.shaped->text());
    }
  });
}

void TextInputElement::paint(gui::Window &window) {
  if (!layout_)
    return;
  auto weak = input_.downgrade();
  gui::HitboxId hb = hitbox_;
  (void)input_.update([&](TextInput &t, TextInput::Cx &cx) {
    bool focused = t.is_focused(window);
    // Focus changes of this window reach the field.
    if (t.focus_window != window.id()) {
      t.focus_window = window.id();
      t.focus_subscription =
          window.on_focus_change([weak](const gui::FocusChange &c, gui::Window &) {
            (void)weak.update([&](TextInput &in, TextInput::Cx &icx) {
              gui::FocusId id = in.focus_handle.id();
              // Only the last entry of each focus path counts, so the field acts when it gains or
              // loses focus itself, not when its place among the ancestors changes.
              bool now = !c.current.empty() && c.current.back() == id;
              bool before = !c.previous.empty() && c.previous.back() == id;
              if (now && !before) {
                in.had_focus = true;
                (void)in.blink_manager.update(
                    [](BlinkManager &m, gui::Context<BlinkManager> &mc) { m.focus_gained(mc); });
                icx.emit(TextInputEvent{TextInputEventKind::focused, {}});
                icx.notify();
              } else if (before && !now) {
                in.had_focus = false;
                (void)in.blink_manager.update(
                    [](BlinkManager &m, gui::Context<BlinkManager> &mc) { m.focus_lost(mc); });
                // Losing focus ends a drag at once, so later pointer moves no longer change the
                // selection, and it closes the undo group.
                in.mouse_selecting = false;
                in.close_undo_group();
                icx.emit(TextInputEvent{TextInputEventKind::blurred, {}});
                icx.notify();
              }
            });
          });
    }
    if (focused)
      window.handle_input(t.focus_handle, std::make_shared<TextInputHandler>(weak, bounds_));
    window.set_cursor(hb, gui::CursorStyle::ibeam);

    window.on_mouse_event<gui::MouseDownEvent>(
        [weak, hb](const gui::MouseDownEvent &e, gui::DispatchPhase phase, gui::Window &w) {
          if (phase != gui::DispatchPhase::bubble || e.button != gui::MouseButton::left ||
              !w.is_hovered(hb))
            return;
          (void)weak.update([&](TextInput &in, TextInput::Cx &icx) {
            if (!in.focus_handle.is_focused(w))
              in.focus_handle.focus(w);
            mouse_down(in, e.position, e.click_count, e.modifiers.shift, icx);
          });
          // The press goes on: the field's frame focuses the field in the window's state.
        });
    // There is no hover test here, so a selection drag continues outside the field. mouse_drag
    // ignores moves that did not begin with a press in it.
    window.on_mouse_event<gui::MouseMoveEvent>(
        [weak](const gui::MouseMoveEvent &e, gui::DispatchPhase phase, gui::Window &) {
          if (phase != gui::DispatchPhase::bubble || e.pressed_button != gui::MouseButton::left)
            return;
          (void)weak.update(
              [&](TextInput &in, TextInput::Cx &icx) { mouse_drag(in, e.position, icx); });
        });
    window.on_mouse_event<gui::MouseUpEvent>(
        [weak](const gui::MouseUpEvent &e, gui::DispatchPhase phase, gui::Window &) {
          if (phase != gui::DispatchPhase::bubble || e.button != gui::MouseButton::left)
            return;
          (void)weak.update([&](TextInput &in, TextInput::Cx &icx) {
            // A release anywhere ends the drag, and only a field that was really dragging is
            // notified.
            if (std::exchange(in.mouse_selecting, false))
              icx.notify();
          });
        });
    // A single-line field takes no wheel events, leaving them to the views around it.
    if (!t.is_single_line())
      window.on_mouse_event<gui::ScrollWheelEvent>(
          [weak, hb](const gui::ScrollWheelEvent &e, gui::DispatchPhase phase, gui::Window &w) {
            if (phase != gui::DispatchPhase::bubble || !w.is_hovered(hb))
              return;
            bool moved = false;
            (void)weak.update([&](TextInput &in, TextInput::Cx &icx) {
              moved = scroll_by(in, e.delta.x, e.delta.y);
              if (moved)
                icx.notify();
            });
            // At the end of its range the field lets the event through, so an enclosing view can
            // scroll instead.
            if (moved)
              w.stop_propagation();
          });

    auto &scene = window.paint_scene();
    window.push_content_mask(bounds_);
    float g = std::min(bounds_.size.width, gutter_width(t));
    gui::Point origin{bounds_.origin.x + g, bounds_.origin.y};
    float lh = layout_->line_height;
    // Maps a point of the text to the window. offset_at_window_point does the reverse with the
    // same origin and scroll, so the two have to change together.
    auto at = [&](float x, float y) {
      return gui::Point{origin.x + x - t.scroll_x, origin.y + y - t.scroll_y};
    };
    auto rows_of = [](const LaidOutLine &l) {
      return std::max<size_t>(1, l.shaped ? l.shaped->rows().size() : 1);
    };
    // Line highlights across the whole width.
    for (auto &h : t.line_highlights)
      for (auto &l : layout_->lines)
        if (l.index == h.line)
          scene.push(quad({{bounds_.origin.x, at(0, l.top).y},
                           {bounds_.size.width, lh * static_cast<float>(rows_of(l))}},
                          h.color));
    // Line numbers, right-aligned 14 px before the gutter's edge.
    if (g > 0) {
      auto &ts = cx.app().text_system();
      for (auto &l : layout_->lines) {
        gui::TextRun r = layout_->base_run;
        r.color = t.line_number_color;
        std::string n = std::to_string(l.index + 1);
        r.len = n.size();
        auto nl = ts.layout(n, {r}, layout_->params);
        // Placed at the line's top, so a wrapped line carries its number on the first row only.
        // The horizontal scroll is left out, which keeps the numbers in place.
        scene.push(gui::TextPrimitive{
            {bounds_.origin.x + g - 14 - nl->width(), origin.y + l.top - t.scroll_y}, nl});
      }
    }
    // The selection, row by row, while the field has the keys: a selection left highlighted
    // in a field the user moved away from reads as text the next keys would replace.
    if (focused && t.has_selection() && !t.text.empty())
      for (auto &l : layout_->lines) {
        if (!l.shaped)
          continue;
        for (auto &row : l.shaped->rows()) {
          size_t rs = l.start + row.start, re = l.start + row.end;
          size_t a = std::max(t.sel_start, rs), b = std::min(t.sel_end, re);
          // True when the selection runs on beyond this line's last row, thus over its line break.
          // The highlight then gets a small tail, which also makes a selected empty line visible.
          // For "ab\ncd" with 1..4 selected, the first line shows "b" plus the tail and the second
          // shows "c".
          bool past_end = t.sel_end > re && &row == &l.shaped->rows().back();
          if (a > b || (a == b && !past_end))
            continue;
          float xa = l.shaped->x_for_index(a - l.start), xb = l.shaped->x_for_index(b - l.start);
          // The start of a wrapped row is also the end of the row before it, so its x is set to
          // the left edge explicitly.
          if (&row != &l.shaped->rows().front() && a == rs)
            xa = 0;
          if (past_end)
            xb += 0.3f * lh;
          float y = l.top + lh * static_cast<float>(l.shaped->row_for_index(a - l.start));
          scene.push(quad({at(xa, y), {std::max(xb - xa, 0.f), lh}}, t.colors.selection));
        }
      }
    // The text, or the placeholder of an empty field.
    if (t.text.empty() && !t.placeholder.empty()) {
      gui::TextRun r = layout_->base_run;
      r.color = t.colors.placeholder;
      std::string shown = t.placeholder;
      if (t.is_single_line())
        std::replace(shown.begin(), shown.end(), '\n', ' ');
      gui::TextParams p = layout_->params;
      // A layout holds one line: the lines of a longer placeholder go one under the other.
      float y = 0;
      for (auto part : std::views::split(std::string_view(shown), '\n')) {
        const std::string line(part.begin(), part.end());
        r.len = line.size();
        auto pl = cx.app().text_system().layout(line, {r}, p);
        scene.push(gui::TextPrimitive{at(0, y), pl});
        // Advances by the part's full height when it wraps, and by at least one line height for an
        // empty part.
        y += std::max(pl->size().height, lh);
      }
    } else {
      for (auto &l : layout_->lines)
        if (l.shaped && !l.shaped->text().empty())
          scene.push(gui::TextPrimitive{at(0, l.top), l.shaped});
    }
    // The caret.
    bool shown = t.blink_manager && t.blink_manager.read().caret_shown();
    if (focused && shown) {
      gui::Point p = position_for_index(t, *layout_, t.head());
      // Falls back from the caret colour to the field's text colour, then to the inherited style.
      gui::Hsla c = t.colors.caret.value_or(t.colors.text.value_or(style_.color));
      scene.push(quad({at(p.x, p.y), {2, lh}}, c));
    }
    // A text taller than its box shows how much lies beyond: a thin thumb at the right edge,
    // as long as the box's share of the text and placed by the scroll offset.
    const float view_h = bounds_.size.height;
    if (!t.is_single_line() && view_h > 0 && layout_->height > view_h + 0.5f) {
      // For a view of 100 over a text of 400 the thumb is 25 long. At scroll 150 of 300 it sits
      // halfway, 37.5 below the top. The minimum of 16 keeps it visible for very long texts.
      const float thumb = std::min(view_h, std::max(16.f, view_h * view_h / layout_->height));
      const float along = std::clamp(t.scroll_y / (layout_->height - view_h), 0.f, 1.f);
      gui::QuadPrimitive bar = quad(
          {{bounds_.right() - scrollbar_thumb_width - 1, bounds_.top() + (view_h - thumb) * along},
           {scrollbar_thumb_width, thumb}},
          gui::Hsla{t.colors.placeholder.h, t.colors.placeholder.s, t.colors.placeholder.l, 0.45f});
      bar.corner_radii = gui::Corners<float>::all(scrollbar_thumb_width / 2);
      scene.push(bar);
    }
    window.pop_content_mask();

    // These have to be stored before the pending click and the drag scrolling below, because both
    // convert window points through them.
    t.last_layout = layout_;
    t.text_origin = origin;
    t.element_size = bounds_.size;
    // The request was already met when this layout was made, so later frames leave the user's own
    // scrolling alone.
    t.scroll_to_cursor = false;
    if (std::exchange(t.focus_requested, false) && !focused) {
      // The handle is copied into the deferred call, which therefore does not depend on the field
      // still being there.
      gui::FocusHandle h = t.focus_handle;
      window.defer([h, &window] { h.focus(window); });
    }
    // A click kept back for a painted layout is replayed here once, with its point and click
    // count.
    if (auto click = std::exchange(t.pending_click, std::nullopt))
      mouse_down(t, click->first, click->second, false, cx);
    // Keep scrolling while a drag holds the pointer outside the text.
    if (t.mouse_selecting) {
      // Half the distance outside the text, from 2 to 40 px per frame: 1 px away gives 2, 30 gives
      // 15 and 200 gives 40. Inside the text it is zero.
      auto speed = [](float d) { return d > 0 ? std::clamp(d * 0.5f, 2.f, 40.f) : 0.f; };
      gui::Point m = t.last_mouse;
      float right = bounds_.right(), left = origin.x;
      float vx = speed(m.x - right) - speed(left - m.x);
      float vy =
          t.is_single_line() ? 0 : speed(m.y - bounds_.bottom()) - speed(bounds_.top() - m.y);
      // scroll_by subtracts its deltas, hence the minus signs. Although the pointer has not moved,
      // other text now lies under it, so the drag is applied again. Another frame is requested
      // only while the scroll still moves, which ends the loop at the edge of the text.
      if ((vx != 0 || vy != 0) && scroll_by(t, -vx, -vy)) {
        mouse_drag(t, m, cx);
        window.request_animation_frame();
      }
    }
  });
}

} // namespace selvor::input
