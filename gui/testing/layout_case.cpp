/*
 * Turns a JSON description of a node tree into a LayoutCase, computes its layout and writes the
 * boxes back as JSON. read_layout_case parses the text and lets Builder walk it recursively,
 * checking each value and adding nodes to the tree children first, while a separate list records
 * them parents first. Any bad value throws a Fault carrying its path in the document, which
 * read_layout_case turns into an error. compute_boxes needs a case that was read successfully, and
 * boxes_json prints what it returns in the same order.
 */
#include "gui/testing/layout_case.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace gui::testing {
namespace {

// Keys apply in document order, so "gap" then "row_gap" means what it says.
using json = nlohmann::ordered_json;
using namespace gui::layout;

// Bounds the recursion in Builder::node. The root has depth 0, so a node at depth 200 still passes
// and one at 201 fails.
constexpr int max_depth = 200;

// Thrown from any depth of the walk and caught in read_layout_case, so the readers in between can
// return plain values.
struct Fault {
  std::string message;
};

// `where` is a path such as /children/0/style/width. The root's own path is empty and is shown as
// "/".
[[noreturn]] void fail(const std::string &where, const std::string &what) {
  throw Fault{fmt::format("{}: {}", where.empty() ? "/" : where, what)};
}

// The range is checked on the double, before narrowing, so the result is a finite float of at most
// ten million in size.
float number(const json &v, const std::string &where, bool allow_negative) {
  if (!v.is_number())
    fail(where, "expected a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 1e7)
    fail(where, "number out of range");
  if (!allow_negative && d < 0)
    fail(where, "must not be negative");
  return static_cast<float>(d);
}

// px number, "N%" or "auto" (when allowed).
Length length(const json &v, const std::string &where, bool allow_negative, bool allow_auto) {
  if (v.is_number())
    return Length::px(number(v, where, allow_negative));
  if (v.is_string()) {
    const std::string &s = v.get_ref<const std::string &>();
    if (s == "auto" && allow_auto)
      return Length::automatic();
    // The size test turns away a lone "%", which has no digits to read.
    if (s.size() > 1 && s.back() == '%') {
      std::string digits = s.substr(0, s.size() - 1);
      char *end = nullptr;
      double d = std::strtod(digits.c_str(), &end);
      // strtod alone would also take leading spaces, "inf", "0x10" and "1e3"; the character check
      // rejects them all. The `end` check catches leftovers such as "1-2". So "12.5%" becomes
      // percent(12.5), while "1e1%" is an error.
      bool ok = end == digits.c_str() + digits.size() && std::isfinite(d) && std::abs(d) <= 1e5 &&
                digits.find_first_not_of("+-.0123456789") == std::string::npos;
      // A negative percentage where none is allowed falls through to the general message below,
      // unlike a negative px number, which gets its own.
      if (ok && (allow_negative || d >= 0))
        return Length::percent(static_cast<float>(d));
    }
  }
  fail(where,
       allow_auto ? "expected a px number, \"N%\" or \"auto\"" : "expected a px number or \"N%\"");
}

// Matches the spelling exactly, including case. On failure the message lists the choices from the
// same table, for example: expected one of "nowrap", "wrap".
template <class E>
E keyword(const json &v, const std::string &where,
          std::initializer_list<std::pair<std::string_view, E>> names) {
  if (v.is_string()) {
    const std::string &s = v.get_ref<const std::string &>();
    for (const auto &[name, value] : names)
      if (name == s)
        return value;
  }
  std::string list;
  for (const auto &[name, value] : names)
    list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", name);
  fail(where, "expected one of " + list);
}

// Takes plain px only, with no percentages, "auto" or negative values. Each side is read with its
// index in the path, so a bad bottom padding of the root is reported at /style/padding/2.
Edges px_edges(const json &v, const std::string &where) {
  if (!v.is_array() || v.size() != 4)
    fail(where, "expected four px numbers (top, right, bottom, left)");
  float e[4];
  for (int i = 0; i < 4; ++i)
    e[i] = number(v[i], fmt::format("{}/{}", where, i), false);
  return {e[0], e[1], e[2], e[3]};
}

// Unlike padding and border, margins may be negative, a percentage or "auto".
LengthEdges margin_edges(const json &v, const std::string &where) {
  if (!v.is_array() || v.size() != 4)
    fail(where, "expected four margins (top, right, bottom, left)");
  Length e[4];
  for (int i = 0; i < 4; ++i)
    e[i] = length(v[i], fmt::format("{}/{}", where, i), true, true);
  return {e[0], e[1], e[2], e[3]};
}

// Keys that are absent keep the defaults of Style. An unknown key is an error rather than ignored,
// so a misspelled one cannot quietly leave a default in place. When two keys set the same field,
// the later one wins.
Style read_style(const json &v, const std::string &where) {
  Style s;
  if (!v.is_object())
    fail(where, "expected an object");
  for (const auto &[key, value] : v.items()) {
    const std::string at = fmt::format("{}/{}", where, key);
    if (key == "flex_direction") {
      s.flex_direction =
          keyword<FlexDirection>(value, at,
                                 {{"row", FlexDirection::row},
                                  {"column", FlexDirection::column},
                                  {"row-reverse", FlexDirection::row_reverse},
                                  {"column-reverse", FlexDirection::column_reverse}});
    } else if (key == "flex_wrap") {
      s.flex_wrap =
          keyword<FlexWrap>(value, at, {{"nowrap", FlexWrap::nowrap}, {"wrap", FlexWrap::wrap}});
    } else if (key == "flex_grow") {
      s.flex_grow = number(value, at, false);
    } else if (key == "flex_shrink") {
      s.flex_shrink = number(value, at, false);
    } else if (key == "flex_basis") {
      s.flex_basis = length(value, at, false, true);
    } else if (key == "width") {
      s.width = length(value, at, false, true);
    } else if (key == "height") {
      s.height = length(value, at, false, true);
    } else if (key == "min_width") {
      // The four min and max sizes accept "auto" just as width and height do.
      s.min_width = length(value, at, false, true);
    } else if (key == "max_width") {
      s.max_width = length(value, at, false, true);
    } else if (key == "min_height") {
      s.min_height = length(value, at, false, true);
    } else if (key == "max_height") {
      s.max_height = length(value, at, false, true);
    } else if (key == "padding") {
      s.padding = px_edges(value, at);
    } else if (key == "border") {
      s.border = px_edges(value, at);
    } else if (key == "margin") {
      s.margin = margin_edges(value, at);
    } else if (key == "gap") {
      s.set_gap(number(value, at, false));
    } else if (key == "row_gap") {
      s.row_gap = number(value, at, false);
    } else if (key == "column_gap") {
      s.column_gap = number(value, at, false);
    } else if (key == "align_items") {
      s.align_items = keyword<AlignItems>(value, at,
                                          {{"flex-start", AlignItems::flex_start},
                                           {"flex-end", AlignItems::flex_end},
                                           {"center", AlignItems::center},
                                           {"stretch", AlignItems::stretch},
                                           {"baseline", AlignItems::baseline}});
    } else if (key == "align_self") {
      s.align_self = keyword<AlignSelf>(value, at,
                                        {{"auto", AlignSelf::auto_},
                                         {"flex-start", AlignSelf::flex_start},
                                         {"flex-end", AlignSelf::flex_end},
                                         {"center", AlignSelf::center},
                                         {"stretch", AlignSelf::stretch},
                                         {"baseline", AlignSelf::baseline}});
    } else if (key == "align_content") {
      s.align_content = keyword<AlignContent>(value, at,
                                              {{"flex-start", AlignContent::flex_start},
                                               {"flex-end", AlignContent::flex_end},
                                               {"center", AlignContent::center},
                                               {"stretch", AlignContent::stretch},
                                               {"space-between", AlignContent::space_between},
                                               {"space-around", AlignContent::space_around},
                                               {"space-evenly", AlignContent::space_evenly}});
    } else if (key == "justify_content") {
      s.justify_content = keyword<JustifyContent>(value, at,
                                                  {{"flex-start", JustifyContent::flex_start},
                                                   {"flex-end", JustifyContent::flex_end},
                                                   {"center", JustifyContent::center},
                                                   {"space-between", JustifyContent::space_between},
                                                   {"space-around", JustifyContent::space_around},
                                                   {"space-evenly", JustifyContent::space_evenly}});
    } else if (key == "position") {
      s.position = keyword<Position>(value, at,
                                     {{"static", Position::static_},
                                      {"relative", Position::relative},
                                      {"absolute", Position::absolute}});
    } else if (key == "top") {
      // Insets may be negative, moving a box outwards past the edge it refers to.
      s.inset.top = length(value, at, true, true);
    } else if (key == "right") {
      s.inset.right = length(value, at, true, true);
    } else if (key == "bottom") {
      s.inset.bottom = length(value, at, true, true);
    } else if (key == "left") {
      s.inset.left = length(value, at, true, true);
    } else if (key == "overflow" || key == "overflow_x" || key == "overflow_y") {
      Overflow o = keyword<Overflow>(value, at,
                                     {{"visible", Overflow::visible},
                                      {"hidden", Overflow::hidden},
                                      {"scroll", Overflow::scroll}});
      // The tests exclude the other axis: "overflow" passes both and sets x and y, while
      // "overflow_x" passes only the first.
      if (key != "overflow_y")
        s.overflow_x = o;
      if (key != "overflow_x")
        s.overflow_y = o;
    } else {
      fail(at, "unknown style key");
    }
  }
  return s;
}

// Gives the same size whatever space is offered. `context` must point to an Extent that is still
// alive whenever the tree is computed.
Extent measure_fixed(void *context, const MeasureQuery &) {
  return *static_cast<const Extent *>(context);
}

// Fills the case it refers to, which must outlive it. A Fault can leave that case half built, so
// it is then to be thrown away.
struct Builder {
  LayoutCase &out;
  std::vector<NodeId> scratch;

  // Nodes are added children first; the pre-order list is filled by index afterwards.
  NodeId node(const json &v, const std::string &where, int depth,
              std::vector<std::pair<NodeId, std::size_t>> &order) {
    if (depth > max_depth)
      fail(where, fmt::format("nesting deeper than {} levels", max_depth));
    if (!v.is_object())
      fail(where, "expected a node object");
    // Checks all keys before any is used, so a misspelled "children" is reported instead of
    // yielding a leaf.
    for (const auto &[key, value] : v.items())
      if (key != "style" && key != "children" && key != "measure")
        fail(fmt::format("{}/{}", where, key), "unknown node key");
    Style style;
    if (auto it = v.find("style"); it != v.end())
      style = read_style(*it, where + "/style");
    // Reserves the node's place before its children take theirs. For a root A with children B and
    // C the slots are A 0, B 1 and C 2, though the ids are created in the order B, C, A. An index
    // is kept because the vector may reallocate during the recursion.
    std::size_t slot = order.size();
    order.emplace_back(no_node, 0);
    std::vector<NodeId> kids;
    if (auto it = v.find("children"); it != v.end()) {
      if (!it->is_array())
        fail(where + "/children", "expected an array of nodes");
      for (std::size_t i = 0; i < it->size(); ++i)
        kids.push_back(node((*it)[i], fmt::format("{}/children/{}", where, i), depth + 1, order));
    }
    NodeId id;
    if (auto it = v.find("measure"); it != v.end()) {
      // An empty "children" array still counts as a leaf and may be combined with "measure".
      if (!kids.empty())
        fail(where + "/measure", "only a leaf can be measured");
      if (!it->is_array() || it->size() != 2)
        fail(where + "/measure", "expected [width, height] in px");
      Extent e{number((*it)[0], where + "/measure/0", false),
               number((*it)[1], where + "/measure/1", false)};
      // The tree is given the address of this element, so `measures` must not move its elements as
      // more are added.
      Extent &stored = out.measures.emplace_back(e);
      id = out.tree.add_measured(style, measure_fixed, &stored);
    } else {
      // Needs the ids of the children, which is why they are built before their parent.
      id = out.tree.add(style, kids);
    }
    // Replaces the no_node placeholder. By the time the root returns, each slot holds a real id.
    order[slot].first = id;
    return id;
  }
};

} // namespace

// Returns either a complete case or a message, never a partly read one. The case is held by a
// unique_ptr, so its address stays the same when it is handed to the caller.
std::expected<std::unique_ptr<LayoutCase>, Error> read_layout_case(std::string_view text) {
  // The last argument turns off exceptions, so a syntax error comes back as a discarded value.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded())
    return std::unexpected(std::string("not valid JSON"));
  auto c = std::make_unique<LayoutCase>();
  try {
    Builder b{*c, {}};
    std::vector<std::pair<NodeId, std::size_t>> order;
    c->root = b.node(doc, "", 0, order);
    for (const auto &[id, unused] : order)
      c->preorder.push_back(id);
  } catch (const Fault &f) {
    // The half-built case is freed here with `c`.
    return std::unexpected(f.message);
  }
  const Style &rs = c->tree.style(c->root);
  // NaN marks an axis on which the root has no px size. A root with width 300 and height "auto" or
  // "50%" gets {300, NaN} as its available space.
  constexpr float none = std::numeric_limits<float>::quiet_NaN();
  c->available = {rs.width.unit == Length::Unit::px ? rs.width.value : none,
                  rs.height.unit == Length::Unit::px ? rs.height.value : none};
  return c;
}

// Computes the whole tree first and then reads the boxes, in preorder: a parent comes before its
// children, and siblings keep their document order. Box number i therefore belongs to the i-th
// node met when reading the JSON from the top.
std::vector<Box> compute_boxes(LayoutCase &c) {
  c.tree.compute(c.root, c.available);
  std::vector<Box> boxes;
  boxes.reserve(c.preorder.size());
  for (NodeId id : c.preorder)
    boxes.push_back(c.tree.box_in_root(id));
  return boxes;
}

// Works in double, so the result prints as a short decimal: 33.333332 gives 33.33. A value such as
// -0.001 rounds to negative zero, which compares equal to 0 and is replaced by plain zero.
double round2(float v) {
  double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
  return r == 0 ? 0.0 : r; // no "-0"
}

// Writes each box as [x, y, width, height], for example {"boxes": [[1.5, 2.5, 33.33, 10.25]]}. An
// empty span gives {"boxes": []}.
std::string boxes_json(std::span<const Box> boxes) {
  std::string out = "{\"boxes\": [";
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box &b = boxes[i];
    // The separator goes before every box but the first, so no comma trails at the end.
    out += fmt::format("{}[{}, {}, {}, {}]", i ? ", " : "", round2(b.x), round2(b.y),
                       round2(b.width), round2(b.height));
  }
  out += "]}";
  return out;
}

} // namespace gui::testing
