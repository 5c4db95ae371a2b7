/*
 * Writes a value as text by recursion: `value` picks the form, and containers and cells come back
 * to it for what they hold. The current style, the depth and the set of cells met are shared by
 * the whole walk.
 */
#include "scrivel/types/value_walk.h"

#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

// Deeper values are cut short so that a hostile script cannot exhaust the stack through a
// text of its data.
constexpr int max_depth = 256;

} // namespace

void ValueWalk::value(const Dynamic &v) {
  struct Nest {
    int &depth;
    explicit Nest(int &d) : depth(++d) {}
    ~Nest() { --depth; }
  } nest(depth_);
  // The outermost value has depth 1, so the 257th level is the first to be cut.
  if (depth_ > max_depth) {
    out += style_->too_deep;
    return;
  }
  const ValueTextStyle *style = style_;
  bool container = v.kind() == Kind::array || v.kind() == Kind::map;
  // The switched style also applies to the items inside, until the saved one is put back at the
  // end.
  if (container && cells_ == 0 && style_->outside_cells)
    style_ = style_->outside_cells;
  if (v.kind() == Kind::shared)
    cell(v);
  else if (style_->leaf(*this, v)) {
  } else if (v.kind() == Kind::array) {
    out += '[';
    items(v.as_array());
    out += ']';
  } else if (v.kind() == Kind::map) {
    map(v.as_map());
  } else if (v.kind() == Kind::fn_ptr) {
    style_->fn_ptr(*this, v.as_fn_ptr());
  }
  style_ = style;
}

void ValueWalk::items(const Array &items) {
  bool first = true;
  for (const Dynamic &e : items) {
    if (!first)
      out += style_->item_sep;
    first = false;
    value(e);
  }
}

void ValueWalk::map(const ScriptMap &map) {
  out += style_->map_open;
  bool first = true;
  for (const auto &e : map.entries()) {
    if (!first)
      out += style_->item_sep;
    first = false;
    style_->key(out, e.key.view());
    out += style_->key_sep;
    value(e.value);
  }
  out += '}';
}

void ValueWalk::cell(const Dynamic &v) {
  SharedCell &cell = v.as_shared();
  if (cell.writing() || !seen_.insert(&cell).second) {
    out += style_->seen_cell;
    return;
  }
  ++cell.borrow;
  ++cells_;
  value(cell.value);
  --cells_;
  --cell.borrow;
  // Forgetting the cell on the way out lets an array holding it twice write it twice; only a cell
  // inside itself is stopped.
  if (!style_->cells_once)
    seen_.erase(&cell);
  out += style_->cell_suffix;
}

} // namespace scrivel
