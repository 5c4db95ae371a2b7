#pragma once

#include "input/field_id.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::input {

enum class ScriptSyntax : std::uint8_t { Scrivel = 0, Postman = 1, Bruno = 2 };

enum class HelpKind : std::uint8_t { Function = 0, Value = 1, Operator = 2, ResponsePath = 3 };

struct HelpEntry {
  std::string name; // what is inserted
  std::string signature;
  std::string description;
  HelpKind kind = HelpKind::Function;
};

// The catalogue of a field in the syntax its script is written in; none for other fields.
std::optional<std::vector<HelpEntry>> script_help_catalogue(const FieldId &field,
                                                            ScriptSyntax syntax);

struct ScriptCompletionItem {
  HelpEntry entry;
  std::uint8_t match_kind = 0; // 1: the word is in the name
  size_t match_start = 0, match_end = 0;
};

// A path of the last response with its value, for the check expression fields.
struct ResponsePath {
  std::string path, value;
};

std::vector<ScriptCompletionItem>
script_completion_items(const std::vector<HelpEntry> &catalogue, const FieldId &field,
                        std::string_view word, const std::vector<ResponsePath> &response_paths);

// The sample a completed call is filled with for one parameter of its signature: a callback,
// a header record, null or a quoted x; none for a blank parameter.
std::optional<std::string> sample_call_argument(std::string_view parameter);
// The samples of all a signature's parameters, joined with ", ".
std::string script_completion_call_arguments(std::string_view signature);
// The call that checks whether a Postman or Bruno entry translates: name(samples);
std::string availability_probe(const HelpEntry &entry);

struct ScriptCompletionState {
  std::string query;
  FieldId field;
  size_t start = 0;
  size_t selected = 0;
  // The user moved through the rows: Enter then takes the selected one.
  bool moved = false;
};

struct ScriptCompletionRow {
  ScriptCompletionItem item;
  bool selected = false;
  bool available = true;
};

class ScriptCompletions {
public:
  // What the refresh needs of the window besides the field's text.
  struct Context {
    ScriptSyntax syntax = ScriptSyntax::Scrivel;
    std::vector<ResponsePath> response_paths;
    // Whether a probe call translates without problems; every row is available without it.
    std::function<bool(std::string_view probe)> translates;
  };

  const std::optional<ScriptCompletionState> &state() const { return state_; }
  bool open() const { return state_.has_value(); }
  void close() { state_.reset(); }

  // `typed` false: the caret moved with no edit, and an open list follows it or closes.
  void refresh(const FieldId &focused, std::optional<std::string_view> text, size_t cursor,
               const Context &context, bool typed = true);
  std::vector<ScriptCompletionRow> rows(const Context &context) const;
  void move_selection(int delta, const Context &context);
  // Enter takes the selected row only when the user moved to it or the typed word begins its
  // name; otherwise Enter is the editor's newline.
  bool enter_accepts(const Context &context) const;

  struct Insertion {
    FieldId field;
    size_t start = 0, end = 0;
    std::string text;
    bool caret_before_last = false; // between the "()" of a function
  };
  std::optional<Insertion> accept(const Context &context, const FieldId &focused, size_t cursor);

private:
  std::vector<ScriptCompletionItem> items(const Context &context) const;
  std::optional<ScriptCompletionState> state_;
  // The word a row was just accepted as: the list stays shut on it until the word changes, so
  // the next Tab leaves the field instead of taking the same row again.
  struct Accepted {
    FieldId field;
    size_t start = 0;
    std::string word;
  };
  std::optional<Accepted> accepted_;
};

} // namespace selvor::input
