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
struct EvalError;
struct ParseErrorKind;

// What a custom syntax's evaluation sees: its inputs, evaluated when it asks for them, in the
// scope of the script that wrote the syntax.
class CustomEvalContext {
public:
  virtual ~CustomEvalContext() = default;
  virtual std::size_t input_count() const noexcept = 0;
  // The value of input i, or the error its evaluation ended with.
  virtual bool eval_input(std::size_t i, Dynamic &out, std::unique_ptr<EvalError> &error) = 0;
};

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
  // Runs the syntax when the script reaches it: true with the value in out, or false with the
  // error. The state is what the step callback left (may be null).
  std::function<bool(CustomEvalContext &ctx, const Dynamic *state, Dynamic &out,
                     std::unique_ptr<EvalError> &error)>
      eval;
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
