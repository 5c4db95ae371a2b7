#pragma once

#include "scrivel/types/immutable_string.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivel {

class Dynamic;
struct ParseErrorKind;

// What a custom syntax's step callback answers: the next segment it wants, that it is complete
// (done), or a parse error.
struct CustomSyntaxStep {
  std::optional<std::string> next;
  bool done = false;
  std::shared_ptr<ParseErrorKind> error;
};

// A registered custom syntax, keyed by its first keyword. The callback gets the segments read
// so far and the look-ahead text (empty unless asked for); state starts null and the callback
// may set it (it ends up in the node).
struct CustomSyntaxEntry {
  std::function<CustomSyntaxStep(const std::vector<std::string> &segments,
                                 std::string_view look_ahead,
                                 std::shared_ptr<const Dynamic> &state)>
      step;
  bool scope_may_be_changed = false;
  bool look_ahead = false;
};

struct CustomSyntaxSet {
  std::map<std::string, CustomSyntaxEntry, std::less<>> syntaxes;

  const CustomSyntaxEntry *find(std::string_view keyword) const {
    const auto it = syntaxes.find(keyword);
    return it == syntaxes.end() ? nullptr : &it->second;
  }
};

} // namespace scrivel
