#pragma once

#include "domain/template/variable_context.h"
#include "input/field_id.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::input {

// What two opening braces offer: variables of the selected environments and of the active
// collection, the date forms and the dynamic values.
struct CompletionItem {
  std::string label; // inserted as is, braces included
  std::string detail;
  bool secret = false;
};

struct TemplateCompletionState {
  std::string query; // between the "{{" and the caret
  FieldId field;
  size_t start = 0; // the "{{"
  size_t selected = 0;
};

struct TemplateCompletionRow {
  std::string label, detail, preview;
  size_t index = 0;
  bool secret = false;
  bool selected = false;
};

// Where the list's variables come from.
struct TemplateCompletionSource {
  const VariableContext *context = nullptr;
  std::string collection_name; // empty when the tab belongs to no collection
};

inline constexpr size_t completion_page_size = 12;

std::vector<CompletionItem> template_completion_items(const TemplateCompletionSource &source,
                                                      std::string_view query);

// The popup's state of one window: opened, kept and closed by `refresh` after every edit or
// caret move of the focused field.
class TemplateCompletions {
public:
  // The preview of an entry, computed once while the popup stays open.
  using Preview = std::function<std::string(std::string_view label)>;

  const std::optional<TemplateCompletionState> &state() const { return state_; }
  bool open() const { return state_.has_value(); }

  // `text` and `cursor` of the focused field (none: no field has focus).
  void refresh(const FieldId &focused, std::optional<std::string_view> text, size_t cursor,
               const TemplateCompletionSource &source);
  void close();
  // The page of 12 that holds the selected entry.
  std::vector<TemplateCompletionRow> rows(const TemplateCompletionSource &source,
                                          const Preview &preview);
  void move_selection(int delta, const TemplateCompletionSource &source);

  // What accepting inserts: the range from the "{{" to the caret and the label.
  struct Insertion {
    FieldId field;
    size_t start = 0, end = 0;
    std::string text;
  };
  std::optional<Insertion> accept(const TemplateCompletionSource &source, const FieldId &focused,
                                  size_t cursor);

private:
  std::optional<TemplateCompletionState> state_;
  std::map<std::string, std::string> previews_;
};

} // namespace selvor::input
