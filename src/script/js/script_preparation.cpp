/*
 * Turns a JavaScript script into its prepared form: the translated text, whether it can run, the
 * failure message if not, and diagnostics as byte ranges in the script as written. Translation is
 * delegated, and its result is moved over piece by piece, with messages placed in the source
 * before they are copied anywhere. The Postman paths left in the translated text are then checked
 * against fixed lists, and each one without an equivalent adds a diagnostic but does not stop the
 * run.
 */
#include "script/js/script_preparation.h"

#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/prepare_script.h"

#include <algorithm>
#include <array>
#include <vector>

namespace selvor::script {

namespace {

// The parts are views into `path` and live no longer than it does. There is always at least one
// part, as an empty path gives one empty part, so callers may read parts[0] unchecked.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The test includes path.size() so that a trailing dot yields an empty last part: "pm." gives
  // "pm" and "".
  while (at <= path.size()) {
    std::size_t dot = path.find('.', at);
    if (dot == std::string_view::npos)
      dot = path.size();
    parts.push_back(path.substr(at, dot - at));
    at = dot + 1;
  }
  return parts;
}

bool listed(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The legacy postman.* functions the translation knows; the Postman emulation owns the rest.
constexpr std::array<std::string_view, 11> legacy_postman_functions = {
    "setEnvironmentVariable",    "getEnvironmentVariable", "clearEnvironmentVariable",
    "setGlobalVariable",         "getGlobalVariable",      "clearGlobalVariable",
    "clearEnvironmentVariables", "clearGlobalVariables",   "setNextRequest",
    "getResponseHeader",         "getResponseCookie"};

// Byte ranges of the text's lines, their line feeds (and a carriage return before one)
// excluded; made once, so that placing many diagnostics stays linear.
class LineTable {
public:
  // Keeps a view of the text, which must outlive the table. The first start is always 0, even for
  // an empty text, and line_of relies on that.
  explicit LineTable(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n')
        starts_.push_back(i + 1);
  }
  std::pair<std::size_t, std::size_t> range(std::size_t line) const {
    if (line >= starts_.size())
      return {text_.size(), text_.size()};
    const std::size_t start = starts_[line];
    std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
    if (end > start && text_[end - 1] == '\r')
      --end;
    return {start, end};
  }
  std::size_t line_of(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin()) -
           1;
  }

private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

std::optional<std::size_t> first_line_containing(const LineTable &lines, std::string_view text,
                                                 std::string_view what) {
  const std::size_t at = text.find(what);
  if (at == std::string_view::npos)
    return std::nullopt;
  return lines.line_of(at);
}

} // namespace

// Looks at no more than three parts, so whatever follows an accepted name is accepted too:
// "pm.response.x" passes on its second part alone, while "pm.info.x" fails on its third.
bool postman_path_has_equivalent(std::string_view path) {
  const auto parts = split_path(path);
  if (parts.size() == 1)
    return parts[0] == "pm" || parts[0] == "postman";
  if (parts[0] == "postman")
    return parts[1] == "__execution" ||
           std::find(legacy_postman_functions.begin(), legacy_postman_functions.end(), parts[1]) !=
               legacy_postman_functions.end();
  if (parts[0] != "pm")
    return false;
  const std::string_view second = parts[1];
  if (listed(second, {"expect", "request", "cookies", "require", "response", "sendRequest",
                      "setNextRequest"}))
    return true;
  // A bare object such as "pm.info" passes without a third part, so a script may refer to the
  // object itself.
  auto third_in = [&](std::initializer_list<std::string_view> words) {
    return parts.size() == 2 || listed(parts[2], words);
  };
  if (second == "info")
    return third_in({"eventName", "iteration", "requestId", "requestName", "iterationCount"});
  if (second == "test")
    return third_in({"index", "skip"});
  if (second == "vault")
    return third_in({"get", "set", "unset"});
  if (second == "visualizer")
    return third_in({"set", "clear"});
  if (second == "execution")
    return third_in({"location", "runRequest", "skipRequest", "setNextRequest"});
  if (listed(second,
             {"globals", "variables", "environment", "iterationData", "collectionVariables"}))
    return third_in({"id", "get", "set", "has", "name", "unset", "clear", "toJSON", "values",
                     "toObject", "replaceIn", "mutations", "syncVariablesTo", "syncVariablesFrom"});
  return false;
}

// "Syntax error at L:C: ..." of the parser, placed in the text it was given: placed again at
// the offset in the stored script (a Bruno script is parsed with a prelude before it).
std::string placed_in_script(std::string_view message, std::string_view text, std::size_t offset) {
  constexpr std::string_view head = "Syntax error at ";
  if (!message.starts_with(head))
    return std::string(message);
  // Searches for a colon followed by a space, which skips the colon inside the position: in
  // "Syntax error at 7:3: bad" it finds the one after 3. The tail is kept from that colon on, so
  // only the position changes.
  const std::size_t colon = message.find(": ", head.size());
  if (colon == std::string_view::npos)
    return std::string(message);
  return std::string(head) + bruno_script::source_position(text, offset) +
         std::string(message.substr(colon));
}

// The script kind is ignored, so the same syntax and text are handled alike for every kind.
PreparedScript prepare_javascript_script(ScriptSyntax syntax, ScriptKind, std::string_view text) {
  auto prepared = bruno_script::prepare_script_text(syntax, text);
  PreparedScript out;
  out.text = std::move(prepared.text);
  out.line_origins = std::move(prepared.line_origins);
  for (auto &c : prepared.call_texts)
    out.call_texts.push_back({c.offset, std::move(c.method), std::move(c.callee)});
  // Has to run before the failure and the diagnostics are filled in below, as both copy these
  // messages.
  for (auto &d : prepared.diagnostics)
    if (d.offset && !d.line)
      d.message = placed_in_script(d.message, text, *d.offset);
  // A script that does not parse, or whose translation the engine cannot compile, fails its
  // run with that message at the script's own position, never with the translation's.
  if (!prepared.parsed && !prepared.diagnostics.empty()) {
    out.runnable = false;
    out.failure = prepared.diagnostics.front().message;
  }
  // Only the first such diagnostic sets the failure, and a parse failure set above takes
  // precedence. The marker prefix is cut from the failure text but stays in the diagnostic's own
  // message.
  for (const auto &d : prepared.diagnostics)
    if (out.runnable && d.message.starts_with(bruno_script::kTranslationFails)) {
      out.runnable = false;
      out.failure = "The translation does not compile at " +
                    bruno_script::source_position(text, d.offset.value_or(0)) + ": " +
                    d.message.substr(bruno_script::kTranslationFails.size());
    }
  // Built over the script as written, not over the translation, because the ranges reported below
  // refer to the former.
  const LineTable lines(text);
  for (const auto &d : prepared.diagnostics) {
    if (d.offset) {
      // An offset past the end is clamped and gives an empty range there. Otherwise the range runs
      // to the line's end: offset 4 in "ab\ncdef\ng" gives {4, 7}.
      const std::size_t start = std::min(*d.offset, text.size());
      const std::size_t feed = text.find('\n', start);
      out.diagnostics.push_back(
          {start, feed == std::string_view::npos ? text.size() : feed, d.message});
    } else if (d.line) {
      const auto [start, end] = lines.range(*d.line);
      out.diagnostics.push_back({start, end, d.message});
    } else {
      out.diagnostics.push_back({0, 0, d.message});
    }
  }
  // Reads out.text, since prepared.text has been moved from by now.
  for (const std::string &path : bruno_script::list_postman_references(out.text)) {
    if (postman_path_has_equivalent(path))
      continue;
    std::pair<std::size_t, std::size_t> range{0, 0};
    // The path comes from the translation and may not occur literally in the source. The
    // diagnostic then keeps the empty range at 0, and otherwise covers the whole first line that
    // contains the path.
    if (auto line = first_line_containing(lines, text, path))
      range = lines.range(*line);
    out.diagnostics.push_back({range.first, range.second, "no Selvor equivalent: " + path});
  }
  return out;
}

} // namespace selvor::script
