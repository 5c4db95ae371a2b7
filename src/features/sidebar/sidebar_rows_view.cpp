#include "features/sidebar/sidebar_rows_view.h"

#include "components/cut_text_tip.h"
#include "components/icon_button.h"
#include "components/icon_slot.h"
#include "components/tooltip_card.h"
#include "domain/opencollection/item_names.h"
#include "domain/records/library_tree.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "features/request/request_views.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/request_labels.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/tree_edits.h"
#include "gui/element/animation.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/animations.h"
#include "shell/progress_overlay.h"
#include "shell/shell_colors.h"
#include "shell/shell_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace selvor::ui {

namespace {

using K = sidebar::SidebarRowKind;

// The hover background's alpha over the border colour at a full highlight.
constexpr float row_hover_alpha = 0.35f;

// From the row's right edge to the left edge of its delete button, once slid in.
constexpr float delete_size = 28, delete_slot = 2 + 4 + delete_size;

// What a request row keeps beside its label: the list's padding and border, the row's padding,
// the method badge and its gap, and the delete button's slot at the row's end. The label is
// fitted to what is left, so that it never lies under the delete button (a press on the name
// must open the request, not ask to delete it).
float label_reserve(bool compact, bool overflow) {
  constexpr float list_sides = 6 + 6 + 1, row_pad = 6, gap = 8;
  return list_sides + row_pad + (compact ? 36.f : 48.f) + gap + delete_slot +
         (overflow ? 8.f : 0.f);
}

float char_width(bool compact) { return compact ? 7.2f : 7.8f; }

// A method wider than its badge at 11 px (DELETE in a compact row, OPTIONS in any) is set
// smaller to stay on one line: broken in two it read as "DELET" over "E". The badge's font is
// monospaced, each letter 0.6 of its size wide.
float badge_text_size(const std::string &method, bool compact) {
  constexpr float full = 11, smallest = 7, advance = 0.6f, sides = 4;
  const float room = (compact ? 36.f : 48.f) - sides;
  const auto letters = static_cast<float>(method.size());
  if (letters * advance * full <= room)
    return full;
  return std::max(smallest, std::floor(room / (letters * advance) * 2) / 2);
}

// Each level indents 27 px while a request's label keeps its first ten characters; deeper
// levels step 4 px, enough to show the nesting, and stop where the label would keep fewer than
// six: at 27 px a step, five folders deep in the default sidebar left no label at all.
float row_indent(std::uint64_t depth, float sidebar_width, bool compact) {
  const float natural = depth == 0 ? 0.f : 21.f + 27.f * static_cast<float>(depth - 1);
  const float room = sidebar_width - label_reserve(compact, false);
  const float roomy = room - 10 * char_width(compact), floor = room - 6 * char_width(compact);
  if (natural <= roomy)
    return natural;
  // The deepest level that still indented by the full step.
  float at = 0;
  std::uint64_t d = 0;
  while (d + 1 < depth && (d == 0 ? 21.f : at + 27.f) <= roomy) {
    at = d == 0 ? 21.f : at + 27.f;
    ++d;
  }
  const float stepped =
      (d == 0 ? 21.f : at) + 4.f * static_cast<float>(depth - std::max<std::uint64_t>(d, 1));
  return std::min(stepped, std::max(floor, 21.f));
}

std::size_t char_count(const std::string &s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

// The first `n` characters of a UTF-8 text.
std::string first_chars(const std::string &s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == n)
        break;
      ++seen;
    }
  }
  return s.substr(0, i);
}

// The colours of a tooltip card, all a tooltip's closure keeps of the theme.
struct TipColors {
  gui::Hsla background, border, text;
  explicit TipColors(const ShellColors &p)
      : background(p.panel_background), border(p.border), text(p.text) {}
};

// A small card with the lines of text, shown while the pointer rests on the element.
gui::AnyElement tip_card(const TipColors &c, const std::vector<std::string> &lines) {
  auto card = components::tooltip_card(c.background, c.border)
                  .flex_col()
                  .gap(2)
                  .text_color(c.text)
                  .max_w(420);
  for (const auto &line : lines)
    card.child(gui::div().child(gui::text(line)));
  return card;
}

std::function<gui::AnyElement(gui::Window &)> text_tip(const ShellColors &p, std::string text) {
  return [c = TipColors(p), text = std::move(text)](gui::Window &) { return tip_card(c, {text}); };
}

gui::Div tree_row(const ShellColors &p, std::string id) {
  return gui::div()
      .id(std::move(id))
      .group("collection-header")
      .flex_row()
      .items_center()
      .gap(8)
      .py(6)
      .px(8)
      .rounded(6)
      .min_w(0)
      .hover([hover = p.border.with_alpha(0.35f)](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
      });
}

gui::AnyElement folder_icon(const ShellColors &p, bool open) {
  return gui::svg(open ? "icons/folder_open.svg" : "icons/folder.svg")
      .size(14)
      .flex_none()
      .color(p.text_muted);
}

// A name cut to fit its row shows whole under the pointer.
gui::AnyElement name_text(const std::string &name, const ShellColors &p) {
  auto drawn = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  return gui::div()
      .grow()
      .min_w(0)
      .font_weight(gui::FontWeight::medium)
      .whitespace_nowrap()
      .text_ellipsis()
      .overflow_hidden()
      .tooltip(components::tip_when_cut(drawn, name, text_tip(p, name)))
      .child(gui::text(name).layout_slot(drawn));
}

bool renaming_here(const SidebarRowContext &cx, const sidebar::RenameTarget &target) {
  return cx.rename_field && cx.state.rename == target;
}

gui::AnyElement collection_header(const SidebarRowContext &cx, const sidebar::SidebarRow &row) {
  const auto &collections = *cx.in.collections;
  if (row.index >= collections.size())
    return gui::div();
  const LibraryCollection &c = collections[row.index];
  const ShellColors &p = cx.colors;
  bool open = cx.in.expanded->contains(c.id) || row.flag;
  bool renaming = renaming_here(cx, sidebar::RenameTarget{FieldKind::CollectionRename, c.id, c.id});
  auto header =
      tree_row(p, "collection-header-" + c.id)
          .accessible({.role = gui::AccessRole::tree_item, .name = c.name, .expanded = open})
          .child(folder_icon(p, open));
  if (renaming)
    header.child(cx.rename_field());
  else
    header.child(name_text(c.name, p));
  if (auto it = cx.state.unreadable.find(c.id); it != cx.state.unreadable.end())
    header.child(
        gui::div()
            .id("collection-unreadable-" + c.id)
            .flex_none()
            .flex_row()
            .items_center()
            .gap(3)
            .text_size(11)
            .text_color(p.error)
            .tooltip(text_tip(p, it->second.size() == 1 ? std::string("1 file could not be read")
                                                        : fmt::format("{} files could not be read",
                                                                      it->second.size())))
            .child(gui::svg("icons/triangle-alert.svg").size(12).color(p.error))
            .child(gui::text(std::to_string(it->second.size()))));
  if (cx.in.collections_loading) {
    // In the run button's place, so that the header keeps its layout; the import loader's mark,
    // not the git views' spinner.
    header.child(
        components::icon_slot(ui::progress_spinner(gui::ElementId("collection-items-loading",
                                                                  std::hash<std::string>{}(c.id)),
                                                   cx.in.animations, p),
                              22));
  } else {
    header.child(components::icon_button("run-collection-" + c.id, "icons/play.svg", p.text_muted,
                                         std::nullopt, components::IconButtonSize{22, 13, 6})
                     .accessible({.role = gui::AccessRole::push_button, .name = "Run"})
                     .opacity(0)
                     .group_hover("collection-header", [](gui::Style &s) { s.opacity = 1; })
                     .on_mouse_down(gui::MouseButton::left, [update = cx.update,
                                                             id = c.id](const gui::MouseDownEvent &,
                                                                        gui::Window &w) {
                       w.stop_propagation();
                       update([&](SelvorApp &a, auto &) { sidebar::run_collection(a, id); });
                     }));
  }
  return header
      .on_mouse_down(
          gui::MouseButton::left,
          [update = cx.update, id = c.id, renaming](const gui::MouseDownEvent &, gui::Window &w) {
            w.stop_propagation();
            if (!renaming)
              update([&](SelvorApp &a, auto &) {
                sidebar::press_header(a, {FieldKind::CollectionRename, id, id});
              });
          })
      .on_mouse_down(gui::MouseButton::right, [update = cx.update, id = c.id](
                                                  const gui::MouseDownEvent &e, gui::Window &w) {
        w.stop_propagation();
        update([&](SelvorApp &a, auto &) { sidebar::open_collection_menu(a, id, e.position); });
      });
}

gui::AnyElement folder_row(const SidebarRowContext &cx, const LibraryCollection &c,
                           const FolderNode &f, bool held_open) {
  const ShellColors &p = cx.colors;
  bool open = cx.in.expanded->contains(f.id) || held_open;
  bool renaming = renaming_here(cx, sidebar::RenameTarget{FieldKind::FolderRename, c.id, f.id});
  auto row = tree_row(p, "folder-header-" + f.id)
                 .accessible({.role = gui::AccessRole::tree_item, .name = f.name, .expanded = open})
                 .child(folder_icon(p, open));
  if (renaming)
    row.child(cx.rename_field());
  else
    row.child(name_text(f.name, p));
  // A press in the rename field reaches the row too: while renaming the folder does not fold,
  // or each press that places the caret would fold or unfold it.
  return row
      .on_mouse_down(gui::MouseButton::left,
                     [update = cx.update, cid = c.id, id = f.id,
                      renaming](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       if (!renaming)
                         update([&](SelvorApp &a, auto &) {
                           sidebar::press_header(a, {FieldKind::FolderRename, cid, id});
                         });
                     })
      .on_mouse_down(gui::MouseButton::right, [update = cx.update, cid = c.id, id = f.id](
                                                  const gui::MouseDownEvent &e, gui::Window &w) {
        w.stop_propagation();
        update([&](SelvorApp &a, auto &) { sidebar::open_folder_menu(a, cid, id, e.position); });
      });
}

// A file of the collection's folder that could not be read: its path and, below, why.
gui::AnyElement unreadable_row(const SidebarRowContext &cx, const LibraryCollection &c,
                               const sidebar::SidebarRow &row) {
  const ShellColors &p = cx.colors;
  auto it = cx.state.unreadable.find(c.id);
  if (it == cx.state.unreadable.end() || row.path_start >= it->second.size())
    return gui::div();
  const sidebar::UnreadableFile &file = it->second[row.path_start];
  return gui::div()
      .id(fmt::format("unreadable-item-{}-{}", c.id, row.path_start))
      .flex_row()
      .items_start()
      .gap(8)
      .py(4)
      .px(6)
      .rounded(6)
      .min_w(0)
      .bg(p.error.with_alpha(0.08f))
      .tooltip(text_tip(p, file.path + ": " + file.reason))
      .child(gui::div().pt(2).flex_none().child(
          gui::svg("icons/triangle-alert.svg").size(14).color(p.error)))
      .child(gui::div()
                 .flex_col()
                 .grow()
                 .min_w(0)
                 .overflow_hidden()
                 .child(gui::div()
                            .font_family("JetBrains Mono")
                            .text_size(12)
                            .whitespace_nowrap()
                            .text_ellipsis()
                            .overflow_hidden()
                            .child(gui::text(file.path)))
                 .child(gui::div().text_size(11).text_color(p.error).child(
                     gui::text("Not loaded: " + file.reason))));
}

gui::AnyElement skeleton_row(const SidebarRowContext &cx, std::uint64_t n) {
  const ShellColors &p = cx.colors;
  static constexpr float widths[] = {132, 96, 118};
  gui::AnyElement row =
      gui::div()
          .id(fmt::format("collections-skeleton-{}", n))
          .flex_row()
          .items_center()
          .gap(8)
          .py(6)
          .px(8)
          .child(gui::div().size(14).rounded(3).bg(p.text_muted.with_alpha(0.18f)))
          .child(gui::div().h(12).w(widths[n % 3]).rounded(4).bg(p.text_muted.with_alpha(0.22f)));
  if (!cx.in.animations)
    return row;
  return gui::with_animation(
      std::move(row), gui::ElementId("collections-skeleton", n),
      gui::Animation{std::chrono::milliseconds(1200)}.repeating(),
      [](gui::AnimatedStyle &s, float t, std::size_t) {
        s.opacity = 0.45f + 0.55f * (0.5f + 0.5f * std::sin(2 * std::numbers::pi_v<float> * t));
      });
}

// Guide lines of the nesting levels over the row's height.
gui::Div with_indent(gui::AnyElement content, const sidebar::SidebarRow &row, bool first,
                     const SidebarViewInputs &in, const ShellColors &p) {
  float indent = 0;
  std::vector<float> guides;
  bool nested_kind = row.kind == K::Folder || row.kind == K::Request || row.kind == K::Note ||
                     row.kind == K::Unreadable;
  if (row.kind == K::Favorite || (row.kind == K::Note && row.flag)) {
    indent = 27;
    guides.push_back(20);
  } else if (nested_kind) {
    indent = row_indent(row.depth, in.width, in.compact);
    // Each level's guide sits 7 px left of that level's indent.
    float last = -1;
    for (std::uint64_t k = 1; k <= row.depth; ++k)
      if (const float x = row_indent(k, in.width, in.compact) - 7.f; x > last) {
        guides.push_back(x);
        last = x;
      }
  }
  // By depth only: a folder's flag says that the search holds it open, not that it is nested.
  bool nested = row.kind == K::Favorite || (nested_kind && row.depth >= 1);
  float top = first ? 0.f : (nested ? 2.f : 4.f);
  // A column, so that the row spans the sidebar and its delete button sits at the edge.
  auto wrap = gui::div().relative().flex_col().pl(indent).pt(top).child(std::move(content));
  for (float x : guides)
    wrap.child(gui::div().absolute().left(x).top(0).bottom(0).w(1).bg(p.border));
  return wrap;
}

struct RowLabel {
  std::string text;
  bool is_name = false;
};

// The name when there is one and rows are not labelled by endpoint, else the endpoint; a
// history row's endpoint keeps its query, as sends to one path differ by it.
RowLabel row_label(bool by_endpoint, const RequestItem &item, bool history) {
  auto name = opencollection::explicit_request_name(item);
  if (name && !by_endpoint)
    return {*name, true};
  return {history ? sidebar::endpoint_with_query_text(item.request)
                  : sidebar::endpoint_text(item.request),
          false};
}

} // namespace

std::string fit_request_label(float sidebar_width, bool compact, const std::string &label,
                              bool overflow, float indent, bool keep_query_end) {
  float w = char_width(compact);
  float a = sidebar_width - label_reserve(compact, overflow) - indent + 1;
  std::size_t n = char_count(label);
  if (w * static_cast<float>(n) <= a)
    return label;
  const auto keep = static_cast<std::size_t>(
      std::max(std::max(static_cast<long>(std::floor(a / w)), 1L) - 1, 0L));
  const std::size_t query = label.find('?');
  if (!keep_query_end || query == std::string::npos)
    return first_chars(label, keep) + "\u2026";
  // Sends to one path differ in their query's last values: the cut keeps them and takes from
  // the middle, no more than half the room.
  const std::size_t tail = std::min(char_count(label.substr(query)), keep / 2);
  const std::string start = first_chars(label, n - tail);
  return first_chars(label, keep - tail) + "\u2026" + label.substr(start.size());
}

gui::AnyElement render_request_hover_card(const sidebar::SidebarState &state,
                                          const SidebarViewInputs &in, const RequestItem *hovered,
                                          const ShellColors &p, bool overflow, gui::Instant now) {
  const auto &anim = in.shell->animations;
  const std::string &id = anim.sidebar_hover_row;
  if (id.empty() || state.selected_request == id)
    return gui::div();
  float t = shell::eased_record_value(anim.sidebar_list_hover, now, shell::indicator_duration)[0];
  auto span = state.row_spans.find(id);
  const RequestItem *item = hovered;
  if (t <= 0 || span == state.row_spans.end() || !item)
    return gui::div();
  float width = in.width;
  std::string label = row_label(in.label_by_endpoint, *item, in.view == SidebarView::history).text;
  if (fit_request_label(width, in.compact, label, overflow, 0) == label)
    return gui::div();
  std::string url =
      apply_path_params(request_url_with_query(item->request), item->request.path_params);
  if (trim_unicode(url).empty())
    return gui::div();
  return gui::anchored(
      gui::Point{width + 6 - 4 * (1 - t), span->second.top},
      gui::div()
          .id("sidebar-hover-card")
          .flex_row()
          .items_center()
          .h(span->second.height)
          .max_w(480)
          .px(10)
          .rounded(6)
          .border(1)
          .border_color(p.border)
          .bg(p.panel_background)
          .text_color(p.text)
          .opacity(t)
          .font_family("JetBrains Mono")
          .text_size(11.5f)
          .overflow_hidden()
          .child(gui::div().min_w(0).whitespace_nowrap().text_ellipsis().overflow_hidden().child(
              gui::text(std::move(url)))));
}

gui::AnyElement render_request_row(const SidebarRowContext &cx, const RequestRowArgs &args) {
  const ShellColors &p = cx.colors;
  const RequestItem &item = *args.request;
  bool compact = cx.in.compact;
  bool by_endpoint = cx.in.label_by_endpoint;
  auto name = opencollection::explicit_request_name(item);
  auto [label, use_name] =
      row_label(by_endpoint, item, args.source.kind == sidebar::RequestSource::Kind::history);
  const std::string whole = label;
  const bool history = args.source.kind == sidebar::RequestSource::Kind::history;
  label = fit_request_label(cx.in.width, compact, label, args.overflow, args.indent, history);
  // The hover card beside the sidebar shows a cut endpoint within the URL it gives.
  const bool label_cut =
      label != whole && (use_name || fit_request_label(cx.in.width, compact, whole, args.overflow,
                                                       0, history) == whole);
  std::optional<std::string> status;
  const bool in_collection = args.source.kind == sidebar::RequestSource::Kind::collection;
  // A collection's request was used when it was last sent from here: the time its file was
  // written or its entry saved says nothing about that.
  std::uint64_t used_at_ms = in_collection ? 0 : item.saved_at_ms;
  if (cx.in.last_responses) {
    auto mark = cx.in.last_responses->find(
        last_response_key(in_collection ? args.source.collection_id : "", item.id));
    if (mark != cx.in.last_responses->end()) {
      status = last_response_text(mark->second);
      if (in_collection)
        used_at_ms = mark->second.sent_at_ms;
    }
  }
  std::string detail = by_endpoint && name ? *name : std::string();
  if (status)
    detail += (detail.empty() ? "" : " \u00b7 ") + *status;
  std::string age;
  if (cx.in.show_age && used_at_ms != 0) {
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A clock before 1970 counts as "now": every time then lies in the future.
    age = sidebar::relative_age_label(used_at_ms,
                                      static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0)));
  }
  std::string second = detail;
  if (!age.empty())
    second += (second.empty() ? "" : " \u00b7 ") + age;
  bool selected = cx.state.selected_request == item.id;
  // The method's colour in the theme of this frame, as the request bar draws it.
  const ShellColors &colors = cx.colors;
  gui::Hsla badge = method_color(item.request.method, colors);

  bool renaming = args.source.kind == sidebar::RequestSource::Kind::collection &&
                  renaming_here(cx, sidebar::RenameTarget{FieldKind::RequestRename,
                                                          args.source.collection_id, item.id});
  auto text_column = gui::div()
                         .id(args.id_prefix + "-label-" + item.id)
                         .flex_col()
                         .grow()
                         .min_w(0)
                         .overflow_hidden();
  // What the fitting left may still not fit beside a compact row's age: it ends in "…" then.
  auto label_drawn = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  if (renaming)
    text_column.child(cx.rename_field());
  else
    text_column.child(gui::div()
                          .font_family(use_name ? "Inter" : "JetBrains Mono")
                          .text_size(compact ? 12 : 13)
                          .whitespace_nowrap()
                          .overflow_hidden()
                          .text_ellipsis()
                          .child(gui::text(label).layout_slot(label_drawn)));
  auto second_drawn = std::make_shared<std::shared_ptr<const gui::TextLayout>>();
  if (!compact && !second.empty())
    // The delete button's slot ends the column: a long name ends in "…" before it.
    text_column.child(gui::div()
                          .text_size(11)
                          .text_color(p.text_muted)
                          .whitespace_nowrap()
                          .overflow_hidden()
                          .text_ellipsis()
                          .child(gui::text(second).layout_slot(second_drawn)));
  // A label or second line cut to fit shows whole under the pointer.
  components::TipBuilder whole_texts = [label_cut, whole, label, label_drawn, second, second_drawn,
                                        c = TipColors(p)](gui::Window &) -> gui::AnyElement {
    const bool whole_label = label_cut || components::drawn_cut(label_drawn, label);
    const bool second_cut = components::drawn_cut(second_drawn, second);
    if (!whole_label && !second_cut)
      return gui::div();
    std::vector<std::string> lines;
    if (whole_label)
      lines.push_back(whole);
    if (second_cut)
      lines.push_back(second);
    return components::whole_text_tip(tip_card(c, lines));
  };

  // The highlight fades the hover background and the delete button in together.
  float highlight = shell::sidebar_row_hover_value(*cx.in.shell, item.id, cx.now);
  const float delete_right = 2.f + (args.overflow ? 8.f : 0.f) + 4.f * highlight;
  // The label ends where the delete button's slot starts, shown or not: the button never
  // covers it, so a press on the name opens the request.
  constexpr float row_pad = 6;
  const float label_room = delete_slot + (args.overflow ? 8.f : 0.f) - row_pad;
  gui::Hsla background =
      selected ? p.text_accent.with_alpha(0.18f) : p.border.with_alpha(row_hover_alpha * highlight);
  // A reader hears the method and the request's name; the endpoint, the last status and the
  // age follow.
  const std::string endpoint = row_label(true, item, history).text;
  std::string said = name ? endpoint : std::string();
  if (status)
    said += (said.empty() ? "" : " \u00b7 ") + *status;
  if (!age.empty())
    said += (said.empty() ? "" : " \u00b7 ") + age;
  auto row =
      gui::div()
          .id(args.id_prefix + "-" + item.id)
          .accessible({.role = history ? gui::AccessRole::list_item : gui::AccessRole::tree_item,
                       .name = item.request.method + " " + (name ? *name : endpoint),
                       .description = std::move(said),
                       .selected = selected})
          .flex_row()
          .items_center()
          .gap(8)
          .px(6)
          .min_h(compact ? 24 : 44)
          .rounded(6)
          .relative()
          .bg(background)
          .child(gui::div()
                     .id(args.id_prefix + "-main-" + item.id)
                     .flex_row()
                     .items_center()
                     .gap(8)
                     .grow()
                     .min_w(0)
                     .pr(label_room)
                     .tooltip(std::move(whole_texts))
                     .child(gui::div()
                                .id(args.id_prefix + "-method-" + item.id)
                                .w(compact ? 36 : 48)
                                .flex_none()
                                .flex_row()
                                .justify_center()
                                .py(2)
                                .rounded(4)
                                .bg(badge.with_alpha(0.16f))
                                .text_color(badge)
                                .font_family("JetBrains Mono")
                                .text_size(badge_text_size(item.request.method, compact))
                                .whitespace_nowrap()
                                .overflow_hidden()
                                .child(gui::text(item.request.method)))
                     .child(std::move(text_column)));
  if (compact && !age.empty())
    // On one line, as the badge: "12s" over "ago" read as two things.
    row.child(gui::div()
                  .flex_none()
                  .whitespace_nowrap()
                  .text_size(11)
                  .text_color(p.text_muted)
                  .child(gui::text(age)));
  if (cx.spans)
    row.child(gui::canvas(
                  [spans = cx.spans, id = item.id](gui::Bounds b, gui::Window &) {
                    (*spans)[id] = sidebar::RowSpan{b.top(), b.size.height};
                  },
                  {})
                  .absolute()
                  .top(0)
                  .left(0)
                  .size_full());
  // The button has a slot of its own beside the label, so no fade under it is needed.
  row.child(
      gui::div()
          .absolute()
          .top(0)
          .bottom(0)
          .right(delete_right)
          .flex_row()
          .items_center()
          .opacity(highlight)
          .child(gui::div()
                     .id(args.id_prefix + "-delete-" + item.id)
                     .accessible({.role = gui::AccessRole::push_button, .name = "Delete"})
                     .group("history-item-delete")
                     .size(delete_size)
                     .flex_none()
                     .flex_row()
                     .items_center()
                     .justify_center()
                     .rounded(6)
                     .hover([on = method_color("DELETE", colors)](gui::Style &s) {
                       s.background = gui::Fill::solid(on.with_alpha(0.22f));
                     })
                     .child(gui::svg("icons/x.svg").size(15).color(p.text_muted))
                     .on_mouse_down(gui::MouseButton::left,
                                    [update = cx.update, id = item.id, kind = args.source.kind](
                                        const gui::MouseDownEvent &e, gui::Window &w) {
                                      w.stop_propagation();
                                      update([&](SelvorApp &a, auto &) {
                                        if (kind == sidebar::RequestSource::Kind::history)
                                          sidebar::remove_history_request(a, id);
                                        else if (kind == sidebar::RequestSource::Kind::favorites)
                                          sidebar::remove_favorite(a, id);
                                        else
                                          // A saved request goes only once confirmed: its
                                          // file goes with it, and a stray press on the x
                                          // would lose it.
                                          sidebar::ask_delete_request(a, id, e.position);
                                      });
                                    })));
  // Hover and presses sit on the whole row, not on its main part: the delete button lies beside
  // that part, and the pointer on its way to the button must keep the row hovered.
  row.on_hover([update = cx.update, id = item.id](bool over, gui::Window &w) {
    gui::Instant now = w.now();
    update([&](SelvorApp &a, auto &) { sidebar::hover_sidebar_row(a, id, over, now); });
  });
  return row
      .on_mouse_down(gui::MouseButton::left,
                     [update = cx.update, id = item.id, renaming](const gui::MouseDownEvent &e,
                                                                  gui::Window &w) {
                       w.stop_propagation();
                       if (renaming)
                         return;
                       bool new_tab = e.modifiers.control;
                       update([&](SelvorApp &a, auto &) {
                         if (new_tab)
                           sidebar::open_request_tab(a, id);
                         else
                           sidebar::open_request_in_active_tab(a, id);
                       });
                     })
      .on_mouse_down(gui::MouseButton::right, [update = cx.update, id = item.id](
                                                  const gui::MouseDownEvent &e, gui::Window &w) {
        w.stop_propagation();
        update([&](SelvorApp &a, auto &) { sidebar::open_request_menu(a, id, e.position); });
      });
}

gui::AnyElement render_sidebar_row(const SidebarRowContext &cx, std::size_t index) {
  if (index >= cx.rows.rows.size())
    return gui::div();
  const auto &row = cx.rows.rows[index];
  const ShellColors &p = cx.colors;
  const auto &collections = *cx.in.collections;
  bool project = cx.in.view == SidebarView::project;
  gui::AnyElement content;
  switch (row.kind) {
  case K::FavoritesHeader: {
    bool open = cx.in.expanded->contains(std::string(sidebar::favorites_group_id));
    content =
        tree_row(p, std::string(sidebar::favorites_group_id))
            .child(folder_icon(p, open))
            .child(name_text("Favorites", p))
            .on_mouse_down(gui::MouseButton::left, [update = cx.update](const gui::MouseDownEvent &,
                                                                        gui::Window &w) {
              w.stop_propagation();
              update([](SelvorApp &a, auto &) {
                sidebar::toggle_expanded(a, std::string(sidebar::favorites_group_id));
              });
            });
    break;
  }
  case K::Favorite:
    if (row.index >= cx.in.favorites->size())
      return gui::div();
    content = render_request_row(cx, {"favorite-item",
                                      &(*cx.in.favorites)[row.index],
                                      {sidebar::RequestSource::Kind::favorites, {}},
                                      cx.overflow,
                                      26});
    break;
  case K::NoCollections:
    content = gui::div()
                  .id("collections-empty")
                  .border(1)
                  .border_color(p.border)
                  .rounded(8)
                  .p(10)
                  .text_color(p.text_muted)
                  .child(gui::text(project ? "No project requests found." : "No collections yet."));
    break;
  case K::Skeleton:
    content = skeleton_row(cx, row.index);
    break;
  case K::CollectionHeader:
    content = collection_header(cx, row);
    break;
  case K::Folder:
  case K::Request: {
    if (row.index >= collections.size())
      return gui::div();
    const LibraryCollection &c = collections[row.index];
    const CollectionNode *node = sidebar::resolve_row_node(c, cx.rows.paths, row);
    if (!node)
      return gui::div();
    if (const auto *f = std::get_if<FolderNode>(node))
      content = folder_row(cx, c, *f, row.flag != 0);
    else
      content = render_request_row(cx, {"collection-item",
                                        &std::get<RequestItem>(*node),
                                        {sidebar::RequestSource::Kind::collection, c.id},
                                        cx.overflow,
                                        row_indent(row.depth, cx.in.width, cx.in.compact)});
    break;
  }
  case K::Unreadable:
    if (row.index >= collections.size())
      return gui::div();
    content = unreadable_row(cx, collections[row.index], row);
    break;
  case K::Note:
    content = gui::div()
                  .py(10)
                  .text_size(12)
                  .text_color(p.text_muted)
                  .child(gui::text(std::string(row.note)));
    break;
  }
  return with_indent(std::move(content), row, index == 0, cx.in, p);
}

} // namespace selvor::ui
