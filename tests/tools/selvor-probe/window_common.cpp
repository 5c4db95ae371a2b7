#include "window_common.h"

#include "gui/platform/platform.h"
#include "gui/qt/qt_renderer.h"
#include "gui/scene/scene.h"
#include "gui/window/window.h"
#include "input/field_id.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace probe {

const gui::ElementRecord *find_element(gui::Window &w, std::string_view id) {
  for (auto &r : w.elements())
    if (r.id == id && r.visible)
      return &r;
  return nullptr;
}

void click_at(gui::Window &w, gui::Point at, gui::MouseButton button, int count,
              gui::Modifiers modifiers) {
  w.dispatch(gui::MouseMoveEvent{at, std::nullopt, modifiers});
  for (int i = 1; i <= count; ++i) {
    w.dispatch(gui::MouseDownEvent{button, at, modifiers, i});
    w.dispatch(gui::MouseUpEvent{button, at, modifiers, i});
  }
}

bool save_window_png(gui::Window &w, gui::Platform &platform, const std::string &path) {
  if (w.platform_window().capture_to_png(path))
    return true;
  auto size = w.viewport_size();
  return gui::render_scene_to_png(w.scene(), static_cast<int>(size.width),
                                  static_cast<int>(size.height), w.scale_factor(),
                                  platform.asset_source(), path);
}

std::string json_escape(std::string_view s) {
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

// The overlap checker of the window checks: reads the painted scene, not the code that built it.

struct Clip {
  gui::Bounds bounds;
  float top = -1e9f, bottom = 1e9f, left = -1e9f, right = 1e9f; // the window left out
  // The clip that sets that edge scrolls across it: what it cuts off there can be brought into
  // view. An outer scroller does not help a box inside it that cuts.
  bool top_scrolls = false, bottom_scrolls = false, left_scrolls = false, right_scrolls = false;
};

// The edge of the clip pushed inside `outer`, and whether it scrolls: the tighter edge wins.
std::pair<float, bool> tighter_edge(float outer, bool outer_scrolls, float inner,
                                    bool inner_scrolls, bool lower_is_tighter) {
  const float d = lower_is_tighter ? outer - inner : inner - outer;
  if (d > 0.5f)
    return {inner, inner_scrolls};
  if (d < -0.5f)
    return {outer, outer_scrolls};
  return {outer, outer_scrolls || inner_scrolls};
}

// One visual row of a painted text.
struct Row {
  std::string text;
  gui::Bounds full;    // where the row lies, cut or not
  gui::Bounds visible; // what of it the clips leave
  bool mono = false;
  size_t order = 0; // its place in the scene's paint order
};

// An icon or an opaque box as the clips leave it, with its place in the paint order.
struct Painted {
  std::string path;
  gui::Bounds shown;
  size_t order = 0;
};

bool is_word_byte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

std::string shown_text(std::string_view s) {
  std::string out = "\"";
  out += s.size() > 40 ? std::string(s.substr(0, 40)) + "…" : std::string(s);
  return out + "\"";
}

std::string whole_px(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

bool no_area(const gui::Bounds &b) { return b.size.width <= 0.5f || b.size.height <= 0.5f; }

// The cells of a row list, by element id: a key cell and the note cell beside it should
// never leave the value (what the user came to read) narrower than themselves.
struct RowCells {
  selvor::FieldKind key, value, note;
};
constexpr selvor::FieldKind no_note = selvor::FieldKind::None;
constexpr RowCells row_lists[] = {
    {selvor::FieldKind::ParamKey, selvor::FieldKind::ParamValue, selvor::FieldKind::ParamDesc},
    {selvor::FieldKind::HeaderKey, selvor::FieldKind::HeaderValue, selvor::FieldKind::HeaderDesc},
    {selvor::FieldKind::FormKey, selvor::FieldKind::FormValue, selvor::FieldKind::FormDesc},
    {selvor::FieldKind::MultipartKey, selvor::FieldKind::MultipartValue,
     selvor::FieldKind::MultipartDesc},
    {selvor::FieldKind::EnvVarKey, selvor::FieldKind::EnvVarValue, no_note},
    {selvor::FieldKind::RequestVarKey, selvor::FieldKind::RequestVarValue, no_note},
    {selvor::FieldKind::EnvCaptureName, selvor::FieldKind::EnvCaptureExpression, no_note},
};

// A row of controls beside a search field or a tool strip: what it holds must be drawn
// within it, not cut off by the pane it sits in.
bool is_control_row(std::string_view id) {
  return id.ends_with("-search-bar") || id.ends_with("-toolbar") || id == "git-graph-search";
}

std::vector<std::string> cell_and_row_faults(gui::Window &w) {
  std::vector<std::string> faults;
  std::map<std::string, const gui::ElementRecord *, std::less<>> by_id;
  for (const auto &e : w.elements())
    if (e.visible && !e.id.empty() && !no_area(e.bounds))
      by_id.try_emplace(e.id, &e);
  const auto cell = [&](selvor::FieldKind kind, std::uint64_t row) -> const gui::ElementRecord * {
    if (kind == no_note)
      return nullptr;
    auto it = by_id.find(selvor::field_element_id(selvor::field(kind, row)).to_string());
    return it == by_id.end() ? nullptr : it->second;
  };
  for (const RowCells &list : row_lists)
    for (std::uint64_t row = 0; row < 64; ++row) {
      const gui::ElementRecord *key = cell(list.key, row), *value = cell(list.value, row);
      const gui::ElementRecord *note = cell(list.note, row);
      if (!key || !value)
        continue;
      // The room of the row's cells together: with enough of it for each to be read, the
      // value keeps at least as much as the cells beside it.
      const float room = key->bounds.size.width + value->bounds.size.width +
                         (note ? note->bounds.size.width : 0.f);
      for (const gui::ElementRecord *other : {key, note}) {
        if (!other)
          continue;
        const float kw = other->bounds.size.width, vw = value->bounds.size.width;
        if (vw + 1 < kw && room >= 240)
          faults.push_back("a value cell is narrower than the cell beside it: " + value->id +
                           " is " + whole_px(vw) + " px, " + other->id + " " + whole_px(kw) +
                           " px");
      }
    }
  for (const auto &r : w.elements()) {
    if (!r.visible || !is_control_row(r.id) || no_area(r.bounds))
      continue;
    const std::string inside = r.id_path + "/";
    for (const auto &e : w.elements()) {
      if (e.id.empty() || !e.id_path.starts_with(inside) || no_area(e.bounds))
        continue;
      if (e.bounds.left() < r.bounds.left() - 0.5f || e.bounds.right() > r.bounds.right() + 0.5f)
        faults.push_back("a control of " + r.id + " is cut by its pane: " + e.id + " spans x " +
                         whole_px(e.bounds.left()) + ".." + whole_px(e.bounds.right()) + " of " +
                         whole_px(r.bounds.left()) + ".." + whole_px(r.bounds.right()));
    }
    if (r.bounds.right() > w.viewport_size().width + 0.5f)
      faults.push_back(r.id + " runs past the window's edge");
  }
  return faults;
}

} // namespace

std::vector<std::string> layout_faults(gui::Window &w) {
  std::vector<std::string> faults;
  const gui::Size view = w.viewport_size();
  const gui::Bounds window{{0, 0}, view};
  std::vector<Clip> clips{{window}};
  std::vector<gui::Transform> transforms;
  std::vector<Row> rows;
  std::vector<Painted> icons, boxes;
  size_t order = 0;
  for (const auto &command : w.scene().commands()) {
    ++order;
    if (const auto *c = std::get_if<gui::PushClip>(&command)) {
      const Clip &outer = clips.back();
      const auto [top, top_scrolls] =
          tighter_edge(outer.top, outer.top_scrolls, c->bounds.top(), c->scrolls_y, false);
      const auto [bottom, bottom_scrolls] =
          tighter_edge(outer.bottom, outer.bottom_scrolls, c->bounds.bottom(), c->scrolls_y, true);
      const auto [left, left_scrolls] =
          tighter_edge(outer.left, outer.left_scrolls, c->bounds.left(), c->scrolls_x, false);
      const auto [right, right_scrolls] =
          tighter_edge(outer.right, outer.right_scrolls, c->bounds.right(), c->scrolls_x, true);
      clips.push_back({outer.bounds.intersect(c->bounds), top, bottom, left, right, top_scrolls,
                       bottom_scrolls, left_scrolls, right_scrolls});
    } else if (std::holds_alternative<gui::PopClip>(command)) {
      if (clips.size() > 1)
        clips.pop_back();
    } else if (const auto *t = std::get_if<gui::PushTransform>(&command)) {
      transforms.push_back(t->transform);
    } else if (std::holds_alternative<gui::PopTransform>(command)) {
      if (!transforms.empty())
        transforms.pop_back();
    } else if (const auto *icon = std::get_if<gui::SvgPrimitive>(&command)) {
      if (transforms.empty() && icon->color.a > 0.05f)
        if (auto shown = clips.back().bounds.intersect(icon->bounds); !no_area(shown))
          icons.push_back({icon->path, shown, order});
    } else if (const auto *q = std::get_if<gui::QuadPrimitive>(&command)) {
      if (transforms.empty() && (q->background.is_gradient() || q->background.color.a > 0.9f))
        if (auto shown = clips.back().bounds.intersect(q->bounds); !no_area(shown))
          boxes.push_back({{}, shown, order});
    } else if (const auto *p = std::get_if<gui::TextPrimitive>(&command)) {
      // A text moving through an animation is caught after it settles.
      if (!transforms.empty() || !p->layout)
        continue;
      const auto &layout = *p->layout;
      const bool mono = std::ranges::any_of(layout.runs(), [](const gui::TextRun &r) {
        return r.font.family.find("Mono") != std::string::npos;
      });
      const auto &text = layout.text();
      const auto &laid = layout.rows();
      for (size_t i = 0; i < laid.size(); ++i) {
        const auto &r = laid[i];
        if (r.end <= r.start || r.width <= 0.5f)
          continue;
        Row row;
        row.text = text.substr(r.start, r.end - r.start);
        while (!row.text.empty() && (row.text.back() == ' ' || row.text.back() == '\n'))
          row.text.pop_back();
        if (row.text.empty())
          continue;
        const float x = layout.position_for_index(r.start).x;
        row.full = {{p->origin.x + x, p->origin.y + layout.line_height() * static_cast<float>(i)},
                    {r.width, layout.line_height()}};
        row.visible = clips.back().bounds.intersect(row.full);
        row.mono = mono;
        row.order = order;
        if (no_area(row.visible))
          continue;
        // A word broken across two rows; in code, only where the row before had a place
        // between words to end at (a word longer than the line can only be cut).
        const auto breaks_between_words = [&] {
          for (size_t b = laid[i - 1].start; b < r.start; ++b)
            if (!is_word_byte(static_cast<unsigned char>(text[b])) && text[b] != '_')
              return true;
          return false;
        };
        if (i > 0 && r.start > 0 && is_word_byte(static_cast<unsigned char>(text[r.start - 1])) &&
            is_word_byte(static_cast<unsigned char>(text[r.start])) &&
            (!mono || breaks_between_words()))
          faults.push_back("a word is broken across two lines: " +
                           shown_text(text.substr(laid[i - 1].start, r.start - laid[i - 1].start)) +
                           " / " + shown_text(row.text));
        const float cut = row.full.size.width - row.visible.size.width;
        const bool past_window = row.full.right() > view.width + 1 || row.full.left() < -1;
        // Cut by the window's bottom or top itself: no box inside the window ends first.
        const Clip &clip = clips.back();
        const bool past_window_y =
            (row.full.bottom() > view.height + 1 && clip.bottom > view.height + 1) ||
            (row.full.top() < -1 && clip.top < -1);
        // A row's box is taller than its letters: a cut of its leading alone is not seen.
        const float cut_y = row.full.size.height - row.visible.size.height;
        if (past_window && row.visible.right() > view.width - 0.5f)
          faults.push_back("text runs past the window's edge: " + shown_text(row.text) +
                           " ends at x " + whole_px(row.full.right()) + " of " +
                           whole_px(view.width));
        else if (past_window_y)
          faults.push_back("text runs past the window's edge: " + shown_text(row.text) +
                           " spans y " + whole_px(row.full.top()) + ".." +
                           whole_px(row.full.bottom()) + " of " + whole_px(view.height));
        else if (!mono && cut > 2 &&
                 !(row.full.right() > row.visible.right() + 0.5f ? clip.right_scrolls
                                                                 : clip.left_scrolls) &&
                 row.visible.size.height > row.full.size.height / 2)
          faults.push_back("text is cut: " + shown_text(row.text) + " shows " +
                           whole_px(row.visible.size.width) + " of its " +
                           whole_px(row.full.size.width) + " px");
        else if (!mono && cut_y > row.full.size.height / 4 &&
                 !(row.full.bottom() > row.visible.bottom() + 0.5f ? clip.bottom_scrolls
                                                                   : clip.top_scrolls))
          faults.push_back("text is cut: " + shown_text(row.text) + " shows " +
                           whole_px(row.visible.size.height) + " of its " +
                           whole_px(row.full.size.height) + " px in height");
        rows.push_back(std::move(row));
      }
    }
  }
  // Two texts over each other: a row shares more than a sliver with a row of another text.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) {
      auto both = rows[i].visible.intersect(rows[j].visible);
      if (both.size.width > 2 &&
          both.size.height > std::min(rows[i].visible.size.height, rows[j].visible.size.height) / 2)
        faults.push_back("two texts overlap: " + shown_text(rows[i].text) + " and " +
                         shown_text(rows[j].text) + " at x " + whole_px(both.left()) + ", y " +
                         whole_px(both.top()));
    }
  // A text and an icon seen through each other, as a field's text under the buttons beside
  // it; an icon on a box of its own that hides the text (a faded scroll edge) is not.
  for (const auto &row : rows)
    for (const auto &icon : icons) {
      auto both = row.visible.intersect(icon.shown);
      if (both.size.width <= 2 || both.size.height <= icon.shown.size.height / 2)
        continue;
      const size_t first = std::min(row.order, icon.order), last = std::max(row.order, icon.order);
      const bool hidden = std::ranges::any_of(boxes, [&](const Painted &b) {
        return b.order > first && b.order < last && b.shown.contains(both.center());
      });
      if (!hidden)
        faults.push_back("a text runs under an icon: " + shown_text(row.text) + " and " +
                         icon.path + " at x " + whole_px(both.left()) + ", y " +
                         whole_px(both.top()));
    }
  // A panel whose box the window cannot hold (what lies inside one may scroll).
  for (const auto &e : w.elements()) {
    if (!e.visible || !e.id.ends_with("panel") || no_area(e.bounds))
      continue;
    if (e.bounds.right() > view.width + 1 || e.bounds.bottom() > view.height + 1 ||
        e.bounds.left() < -1 || e.bounds.top() < -1)
      faults.push_back("panel " + e.id + " runs past the window's edge (" +
                       whole_px(e.bounds.left()) + ".." + whole_px(e.bounds.right()) + " × " +
                       whole_px(e.bounds.top()) + ".." + whole_px(e.bounds.bottom()) + " in " +
                       whole_px(view.width) + " × " + whole_px(view.height) + ")");
  }
  for (auto &f : cell_and_row_faults(w))
    faults.push_back(std::move(f));
  std::ranges::sort(faults);
  faults.erase(std::ranges::unique(faults).begin(), faults.end());
  return faults;
}

} // namespace probe
