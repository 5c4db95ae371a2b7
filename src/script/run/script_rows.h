#pragma once

#include "domain/records/body.h"
#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/fn_ptr.h"

#include <expected>
#include <optional>
#include <utility>
#include <vector>

namespace selvor::script {

// Rows of a script's header or form list: a map gives its "key" (else "name") and "value"
// unless "disabled" is true; anything else its text split at the first colon, both sides
// trimmed. Elements that fit neither give nothing; every row is enabled.
std::vector<KeyValue> script_key_value_rows(const scrivel::Dynamic &list);

// The header rows of a request- or response-like map: its "headerRows" when that is an array,
// else one {key, value} map per entry of its "headers" map, else none.
scrivel::Array header_rows_of(const scrivel::ScriptMap &object);

// Calls a script function without `this`: missing arguments are unit, surplus ones dropped.
scrivel::NativeResult invoke_fn_ptr(const scrivel::CallContext &ctx, const scrivel::FnPtr &f,
                                    std::vector<scrivel::Dynamic> args);

// A header row and what the callback gave for it.
using HeaderRowPair = std::pair<scrivel::Dynamic, scrivel::Dynamic>;

// Calls the callback with a copy of each row and its position, one row at a time; the first
// failing call ends the walk with that failure.
class HeaderRowCallbacks {
public:
  HeaderRowCallbacks(const scrivel::CallContext &ctx, const scrivel::FnPtr &callback,
                     const scrivel::Array &rows)
      : ctx_(ctx), callback_(callback), rows_(rows) {}
  std::optional<std::expected<HeaderRowPair, scrivel::EvalErrorPtr>> next();

private:
  const scrivel::CallContext &ctx_;
  const scrivel::FnPtr &callback_;
  const scrivel::Array &rows_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Every (row, result) pair of the object's header rows, or the first callback failure.
std::expected<std::vector<HeaderRowPair>, scrivel::EvalErrorPtr>
header_rows_filter(const scrivel::CallContext &ctx, const scrivel::ScriptMap &object,
                   const scrivel::FnPtr &callback);

} // namespace selvor::script
