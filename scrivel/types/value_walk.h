#pragma once

#include "scrivel/types/dynamic.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace scrivel {

struct FnPtr;
class ScriptMap;
class ValueWalk;

// What one kind of value text writes for each thing the walk meets. The walk owns the parts
// every text needs alike: the depth limit and the guard against cells that hold themselves.
struct ValueTextStyle {
  std::string_view item_sep;
  std::string_view map_open;
  std::string_view key_sep;
  // Written instead of a value nested deeper than the limit.
  std::string_view too_deep;
  // Written instead of a shared cell met again (or one being written to).
  std::string_view seen_cell;
  // Written after a shared cell's value.
  std::string_view cell_suffix;
  // A cell is written once per text; otherwise once per path, so only cycles stop it.
  bool cells_once;
  void (*key)(std::string &out, std::string_view key);
  // Writes a value that holds no others (and any kind the style writes whole); returns false
  // for an array, map or function pointer whose items the walk should write.
  bool (*leaf)(ValueWalk &walk, const Dynamic &v);
  void (*fn_ptr)(ValueWalk &walk, const FnPtr &f);
  // The style for an array or map met outside every shared cell, where it differs.
  const ValueTextStyle *outside_cells = nullptr;
};

class ValueWalk {
public:
  ValueWalk(std::string &out, const ValueTextStyle &style) : out(out), style_(&style) {}

  void value(const Dynamic &v);
  // Each item through `value`, separated by the style's separator.
  void items(const Array &items);
  void map(const ScriptMap &map);

  std::string &out;
  // Whether the value being written sits inside a shared cell.
  bool inside_cell() const { return cells_ > 0; }

private:
  void cell(const Dynamic &v);

  const ValueTextStyle *style_;
  std::unordered_set<const void *> seen_;
  int depth_ = 0;
  int cells_ = 0;
};

} // namespace scrivel
