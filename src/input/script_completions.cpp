/*
 * Finds the word before the caret, matches it against the help entries of the focused field and
 * keeps the completion list open, moved or shut accordingly. The state holds just the query, the
 * field, the word's start and the selection; the rows are worked out again from the catalogue at
 * each call, so callers must pass a context that fits the open list. Accepting a row returns the
 * replacement for the caller to apply and remembers it, which the next refresh checks before it
 * opens a list.
 */
#include "input/script_completions.h"

#include "domain/text/ascii.h"
#include "input/text_boundaries.h"
#include "script/script_host.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <span>

namespace selvor::input {
namespace {

HelpEntry entry_of(const script::ScriptHelpEntry &row) {
  // The kind is carried over by its number, so both enums must keep the same values.
  return {std::string(row.name), std::string(row.signature), std::string(row.description),
          static_cast<HelpKind>(static_cast<std::uint8_t>(row.kind))};
}

std::vector<HelpEntry> from_rows(std::span<const script::ScriptHelpEntry> rows) {
  std::vector<HelpEntry> out;
  out.reserve(rows.size());
  for (auto &r : rows)
    out.push_back(entry_of(r));
  return out;
}

std::vector<HelpEntry> from_rows(std::span<const AssertionHelpRow> rows) {
  std::vector<HelpEntry> out;
  out.reserve(rows.size());
  for (auto &r : rows)
    out.push_back({std::string(r.name), std::string(r.insert_text), std::string(r.description),
                   static_cast<HelpKind>(r.kind)});
  return out;
}

std::string lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

bool is_script_field(const FieldId &f) {
  return f.kind == FieldKind::ScriptPreRequest || f.kind == FieldKind::ScriptAfterResponse ||
         f.kind == FieldKind::ScriptTests || f.kind == FieldKind::ScopeScript;
}

bool is_check_expression(const FieldId &f) {
  return f.kind == FieldKind::AssertExpression || f.kind == FieldKind::EnvCaptureExpression;
}

// An empty word takes every entry. A hit in the name comes before one in the description and
// carries its byte range: "256" in "sha256" gives 3 to 6. Case is ignored on both sides.
std::optional<ScriptCompletionItem> match(const HelpEntry &e, std::string_view word,
                                          std::string_view description) {
  if (word.empty())
    return ScriptCompletionItem{e, 0, 0, 0};
  std::string w = lower(word), n = lower(e.name);
  if (size_t at = n.find(w); at != std::string::npos)
    return ScriptCompletionItem{e, 1, at, at + w.size()};
  if (lower(description).find(w) != std::string::npos)
    return ScriptCompletionItem{e, 0, 0, 0};
  return std::nullopt;
}

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Whether `at` stands inside a comment or a quoted text: no name is typed there. Scrivel's
// block comments nest, JavaScript's do not.
bool in_comment_or_text(std::string_view text, size_t at, bool nested_comments) {
  size_t block = 0;
  char quote = 0;
  for (size_t i = 0; i < at; ++i) {
    const char c = text[i];
    // Nothing at or past `at` is looked at, so a comment mark split by the caret doesn't count as
    // one.
    const char next = i + 1 < at ? text[i + 1] : '\0';
    if (block > 0) {
      if (c == '*' && next == '/') {
        --block;
        // Stepping over the second character keeps it from being read again as part of another
        // mark.
        ++i;
      } else if (nested_comments && c == '/' && next == '*') {
        ++block;
        ++i;
      }
    } else if (quote) {
      // The escaped character is skipped, so \" does not end the text. A newline ends a text in '
      // or ", which keeps an unclosed quote from swallowing the lines below; a backtick text runs
      // on.
      if (c == '\\')
        ++i;
      else if (c == quote || (c == '\n' && quote != '`'))
        quote = 0;
    } else if (c == '/' && next == '/') {
      const size_t end = text.find('\n', i);
      if (end == std::string_view::npos || end >= at)
        return true;
      i = end;
    } else if (c == '/' && next == '*') {
      block = 1;
      ++i;
    } else if (c == '"' || c == '\'' || c == '`') {
      quote = c;
    }
  }
  return block > 0 || quote != 0;
}

} // namespace

std::optional<std::vector<HelpEntry>> script_help_catalogue(const FieldId &field,
                                                            ScriptSyntax syntax) {
  if (field.kind == FieldKind::AssertExpression || field.kind == FieldKind::EnvCaptureExpression)
    return from_rows(assertion_operand_catalog());
  if (field.kind == FieldKind::AssertOperator)
    return from_rows(assertion_operator_catalog());
  if (!is_script_field(field))
    return std::nullopt;
  // A scope script carries its phase in the field's row. Script fields that don't run before the
  // request get the tests table.
  const bool before = field.kind == FieldKind::ScriptPreRequest ||
                      (field.kind == FieldKind::ScopeScript &&
                       field.row == static_cast<uint64_t>(ScriptPhase::BeforeRequest));
  return from_rows(script::script_help_table(static_cast<selvor::ScriptSyntax>(syntax),
                                             before ? selvor::ScriptKind::before_request
                                                    : selvor::ScriptKind::tests));
}

std::vector<ScriptCompletionItem>
script_completion_items(const std::vector<HelpEntry> &catalogue, const FieldId &field,
                        std::string_view word, const std::vector<ResponsePath> &response_paths) {
  std::vector<ScriptCompletionItem> out;
  for (auto &e : catalogue)
    if (auto m = match(e, word, e.description))
      out.push_back(std::move(*m));
  if (is_check_expression(field)) {
    std::vector<ScriptCompletionItem> paths;
    // The limit counts the paths looked at, not those that match.
    for (size_t i = 0; i < response_paths.size() && i < 200; ++i) {
      auto &p = response_paths[i];
      // `out` holds just the catalogue's hits here, as the paths gather in their own list; a path
      // named like one of those hits is left out.
      bool listed = std::any_of(out.begin(), out.end(), [&](const ScriptCompletionItem &it) {
        return it.entry.name == p.path;
      });
      if (listed)
        continue;
      HelpEntry e{p.path, p.path, p.value, HelpKind::ResponsePath};
      if (auto m = match(e, word, p.value))
        paths.push_back(std::move(*m));
    }
    // The paths are sorted among themselves and follow the catalogue's hits, which keep their own
    // order.
    std::stable_sort(paths.begin(), paths.end(),
                     [](auto &a, auto &b) { return a.entry.name < b.entry.name; });
    for (auto &p : paths)
      out.push_back(std::move(p));
  }
  return out;
}

std::optional<std::string> sample_call_argument(std::string_view parameter) {
  std::string_view part = trim_ascii(parameter, " \t");
  if (part.empty())
    return std::nullopt;
  if (part.find("=>") != std::string_view::npos)
    return "() => {}";
  if (part.front() == '{')
    return "{key: \"x\", value: \"x\"}";
  if (part == "null")
    return "null";
  return "\"x\"";
}

std::string script_completion_call_arguments(std::string_view signature) {
  std::string samples;
  size_t open = signature.find('(');
  if (open == std::string_view::npos)
    return samples;
  size_t close = signature.rfind(')');
  std::string_view inner = close != std::string_view::npos && close > open
                               ? signature.substr(open + 1, close - open - 1)
                               : std::string_view();
  // A chained signature such as "expect(value).to.equal(x)" first yields "value).to.equal(x";
  // cutting at ")." leaves the first call's "value".
  if (size_t cut = inner.find(")."); cut != std::string_view::npos)
    inner = inner.substr(0, cut);
  std::vector<std::string> parts;
  int depth = 0;
  std::string cur;
  for (char c : inner) {
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    else if (c == ')' || c == ']' || c == '}')
      --depth;
    // A comma inside brackets does not split: "name, {a, b}" gives two parts, which become "x" and
    // a header record.
    if (c == ',' && depth == 0) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no comma after it. Empty parentheses give one blank part, which yields no
  // sample.
  parts.push_back(cur);
  for (const auto &p : parts) {
    auto sample = sample_call_argument(p);
    if (!sample)
      continue;
    if (!samples.empty())
      samples += ", ";
    samples += *sample;
  }
  return samples;
}

std::string availability_probe(const HelpEntry &e) {
  if (e.kind == HelpKind::Value || e.kind == HelpKind::Operator)
    return e.name + ";";
  // An assertion chain is probed with an ending, as in expect("x").to.equal("x"); while a value or
  // operator is probed by its bare name.
  std::string tail = e.signature.find(").to") != std::string::npos ? ".to.equal(\"x\")" : "";
  return e.name + "(" + script_completion_call_arguments(e.signature) + ")" + tail + ";";
}

// The selection is an index into this fresh list, which may be shorter than when it was set, so
// users of the index check it against the size.
std::vector<ScriptCompletionItem> ScriptCompletions::items(const Context &context) const {
  if (!state_)
    return {};
  auto catalogue = script_help_catalogue(state_->field, context.syntax);
  if (!catalogue)
    return {};
  return script_completion_items(*catalogue, state_->field, state_->query, context.response_paths);
}

void ScriptCompletions::refresh(const FieldId &focused, std::optional<std::string_view> text,
                                size_t cursor, const Context &context, bool typed) {
  auto catalogue =
      focused.is_none() ? std::nullopt : script_help_catalogue(focused, context.syntax);
  if (!catalogue || !text)
    return close();
  cursor = clamp_floor(*text, cursor);
  if (cursor == 0)
    return close();
  size_t start = cursor;
  // The dot belongs to a word, so "res.status" is looked up whole and replaced whole.
  while (start > 0 && word_char((*text)[start - 1]))
    --start;
  if (start == cursor || (start > 0 && (*text)[start - 1] == '{'))
    return close();
  std::string_view word = text->substr(start, cursor - start);
  if (accepted_ && accepted_->field == focused && accepted_->start == start &&
      accepted_->word == word)
    return close();
  // Any other word forgets the accepted one, so typing the same word again later can open the
  // list.
  accepted_.reset();
  // A number is no name ("1" would offer sha1), and a comment or a text holds none.
  if ((word[0] >= '0' && word[0] <= '9') ||
      in_comment_or_text(*text, start, context.syntax == ScriptSyntax::Scrivel))
    return close();
  auto found = script_completion_items(*catalogue, focused, word, context.response_paths);
  // A single row equal to the typed word has nothing to add.
  if (found.empty() || (found.size() == 1 && found[0].entry.name == word))
    return close();
  size_t selected = 0;
  bool moved = false;
  // The same field and start mean the same word is being typed on, so the selection is kept but
  // held within the new list: row 5 of a list now 3 long becomes row 2. A caret move alone never
  // opens a list at a new start.
  if (state_ && state_->field == focused && state_->start == start) {
    selected = std::min(state_->selected, found.size() - 1);
    moved = state_->moved;
  } else if (!typed) {
    return close();
  }
  state_ = ScriptCompletionState{std::string(word), focused, start, selected, moved};
}

bool ScriptCompletions::enter_accepts(const Context &context) const {
  if (!state_)
    return false;
  if (state_->moved)
    return true;
  const auto found = items(context);
  // This comparison minds case though the matching does not: "Res" lists "res.status", but Enter
  // takes it only after a move.
  return state_->selected < found.size() &&
         std::string_view(found[state_->selected].entry.name).starts_with(state_->query);
}

std::vector<ScriptCompletionRow> ScriptCompletions::rows(const Context &context) const {
  std::vector<ScriptCompletionRow> out;
  if (!state_)
    return out;
  // Without a translator, or outside the Postman and Bruno script fields, no row is probed and
  // each stays available.
  bool probe = is_script_field(state_->field) && context.syntax != ScriptSyntax::Scrivel &&
               context.translates;
  auto found = items(context);
  for (size_t i = 0; i < found.size(); ++i) {
    bool available = true;
    const HelpEntry &e = found[i].entry;
    if (probe && e.kind != HelpKind::ResponsePath)
      available = context.translates(availability_probe(e));
    // The item is moved out here, so `e` must not be read after this line.
    out.push_back({std::move(found[i]), i == state_->selected, available});
  }
  return out;
}

void ScriptCompletions::move_selection(int delta, const Context &context) {
  auto n = static_cast<long>(items(context).size());
  if (!state_ || n == 0)
    return;
  // The remainder keeps the sign in C++: from row 0 of 3, a step of -1 gives -1, which wraps to 2.
  long s = (static_cast<long>(state_->selected) + delta) % n;
  state_->selected = static_cast<size_t>(s < 0 ? s + n : s);
  state_->moved = true;
}

std::optional<ScriptCompletions::Insertion>
ScriptCompletions::accept(const Context &context, const FieldId &focused, size_t cursor) {
  if (!state_)
    return std::nullopt;
  auto found = items(context);
  std::optional<Insertion> out;
  if (state_->selected < found.size() && state_->field == focused) {
    const HelpEntry &e = found[state_->selected].entry;
    // A function gets its sample arguments in script fields; in the other fields its bare name
    // goes in.
    bool call = e.kind == HelpKind::Function && is_script_field(focused);
    // The range runs from the word's start to the caret, and is empty rather than reversed when
    // the caret stands before the start.
    out = Insertion{
        focused, state_->start, std::max(cursor, state_->start),
        call ? e.name + "(" + script_completion_call_arguments(e.signature) + ")" : e.name, call};
    accepted_ = Accepted{focused, state_->start, out->text};
  }
  // The list closes even when nothing is inserted, as when the focus is on another field.
  state_.reset();
  return out;
}

} // namespace selvor::input
