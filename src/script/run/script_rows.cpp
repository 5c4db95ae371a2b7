/*
 * Reads header and form rows out of script values, and runs a script callback over header rows.
 * Elements of a list are turned into key and value records one by one, and those that do not fit
 * are dropped without an error. For callbacks, the rows of a request or response map are first
 * gathered into one array, then walked one step at a time, so a caller can stop between calls.
 * Values are looked at through shared cells, so a lazily made or shared value counts as what it
 * holds.
 */
#include "script/run/script_rows.h"

#include "script/js/js_null.h"
#include "script/run/event_loop.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

namespace {

const Dynamic *member(const scrivel::ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  return v ? &read_through(*v) : nullptr;
}

std::optional<KeyValue> key_value_row(const Dynamic &element) {
  const Dynamic &e = read_through(element);
  if (e.is(Kind::map)) {
    const auto &m = e.as_map();
    const Dynamic *disabled = member(m, "disabled");
    // Only a boolean true disables a row; the text "true" or the number 1 leaves it in.
    if (disabled && disabled->is_bool() && disabled->as_bool())
      return std::nullopt;
    const Dynamic *key = member(m, "key");
    // "name" is tried only when "key" is absent. A key that is present but empty still makes a
    // row, with an empty name.
    if (!key)
      key = member(m, "name");
    if (!key)
      return std::nullopt;
    const Dynamic *value = member(m, "value");
    return KeyValue{
        script_value_to_text(*key), value ? script_value_to_text(*value) : "", {}, true};
  }
  const std::string text = script_value_to_text(e);
  // "Host: a:80" has its first colon at 4, which gives "Host" and "a:80"; later colons stay in the
  // value.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    return std::nullopt;
  const std::string_view t = text;
  return KeyValue{std::string(trim_name(t.substr(0, colon))),
                  std::string(trim_name(t.substr(colon + 1))),
                  {},
                  true};
}

} // namespace

std::vector<KeyValue> script_key_value_rows(const Dynamic &list) {
  std::vector<KeyValue> rows;
  const Dynamic &l = read_through(list);
  if (!l.is(Kind::array))
    return rows;
  for (const Dynamic &element : l.as_array())
    if (auto row = key_value_row(element))
      rows.push_back(std::move(*row));
  return rows;
}

scrivel::Array header_rows_of(const scrivel::ScriptMap &object) {
  scrivel::Array rows;
  // An empty headerRows array still counts, so the result is then empty and headers is not
  // consulted.
  if (const Dynamic *list = member(object, "headerRows"); list && list->is(Kind::array)) {
    for (const Dynamic &row : list->as_array())
      rows.push_back(row.clone());
    return rows;
  }
  if (const Dynamic *headers = member(object, "headers"); headers && headers->is(Kind::map))
    for (const auto &e : headers->as_map().entries()) {
      scrivel::ScriptMap row;
      row.set("key", Dynamic::from_string(e.key));
      row.set("value", read_through(e.value).clone());
      rows.push_back(Dynamic::from_map(std::move(row)));
    }
  return rows;
}

scrivel::NativeResult invoke_fn_ptr(const scrivel::CallContext &ctx, const scrivel::FnPtr &f,
                                    std::vector<Dynamic> args) {
  return call_script_callback(ctx, f, std::move(args));
}

std::optional<std::expected<HeaderRowPair, scrivel::EvalErrorPtr>> HeaderRowCallbacks::next() {
  // A failure is remembered, so a further call ends the walk instead of running the callback on
  // the same row again.
  if (failed_ || at_ >= rows_.size())
    return std::nullopt;
  const Dynamic &row = rows_[at_];
  std::vector<Dynamic> args;
  args.push_back(row.clone());
  args.push_back(Dynamic::from_int(static_cast<std::int64_t>(at_)));
  auto result = invoke_fn_ptr(ctx_, callback_, std::move(args));
  if (!result) {
    failed_ = true;
    return std::unexpected(std::move(result.error()));
  }
  ++at_;
  // The pair gets its own clone of the row, separate from the one given to the callback.
  return HeaderRowPair{row.clone(), std::move(*result)};
}

std::expected<std::vector<HeaderRowPair>, scrivel::EvalErrorPtr>
header_rows_filter(const scrivel::CallContext &ctx, const scrivel::ScriptMap &object,
                   const scrivel::FnPtr &callback) {
  // The walk keeps references to the rows, the callback and the context, so this array has to live
  // as long as the walk.
  const scrivel::Array rows = header_rows_of(object);
  std::vector<HeaderRowPair> pairs;
  HeaderRowCallbacks walk(ctx, callback, rows);
  while (auto step = walk.next()) {
    // The outer optional ends the loop; the inner expected carries a callback failure, which drops
    // the pairs gathered so far.
    if (!*step)
      return std::unexpected(std::move(step->error()));
    pairs.push_back(std::move(**step));
  }
  return pairs;
}

} // namespace selvor::script
