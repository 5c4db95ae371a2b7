/*
 * Builds the list offered after an open "{{" and keeps the state of its popup. refresh decides
 * from the text before the caret whether the popup is open and with which query. rows,
 * move_selection and accept do not store a list but rebuild it from the source and that query, so
 * the selected index depends on template_completion_items giving a stable order. Each of them
 * therefore copes with a list that has shrunk since the last refresh.
 */
#include "input/template_completions.h"

#include "domain/dynamic/dynamic_variables.h"
#include "domain/template/template.h"
#include "input/field_kinds.h"
#include "input/text_boundaries.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace selvor::input {
namespace {

// ICU lowers letters beyond ASCII too. Query and candidate must both pass through here, or they
// would not compare.
std::string template_lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

// Braces take no part in matching; otherwise the query "}" would find each label that ends in
// braces.
std::string_view without_braces(std::string_view label) {
  while (!label.empty() && label.front() == '{')
    label.remove_prefix(1);
  while (!label.empty() && label.back() == '}')
    label.remove_suffix(1);
  return label;
}

bool defines(const Environment *env, const std::string &key) {
  return env && lookup_in_environment(*env, key).has_value();
}

} // namespace

std::vector<CompletionItem> template_completion_items(const TemplateCompletionSource &source,
                                                      std::string_view query) {
  std::vector<CompletionItem> all;
  const Environment *coll_env = nullptr, *global_env = nullptr;
  if (source.context) {
    const auto &c = *source.context;
    coll_env = selected_environment(c.collection_environments, c.selected_collection_environment);
    global_env = selected_environment(c.global_environments, c.selected_global_environment);
    // The collection's environment comes before the global one. This order fixes the indices and
    // goes with the check below, which leaves out a global variable whose key the collection's
    // environment already defines.
    for (const Environment *env : {coll_env, global_env}) {
      if (!env)
        continue;
      for (auto &row : env->variables) {
        if (!row.enabled || row.key.empty())
          continue;
        if (env == global_env && defines(coll_env, row.key))
          continue;
        all.push_back({"{{env." + row.key + "}}", env->name + " variable", row.secret});
      }
    }
    // Collection variables come last in precedence: a key that either environment defines is not
    // offered again in its plain form.
    if (!source.collection_name.empty())
      for (auto &row : c.collection_variables)
        if (row.enabled && !row.key.empty() && !defines(coll_env, row.key) &&
            !defines(global_env, row.key))
          all.push_back({"{{" + row.key + "}}", source.collection_name + " variable", row.secret});
  }
  for (auto &d : date_form_catalogue())
    all.push_back({std::string(d.inserted), std::string(d.description), false});
  for (auto &d : dynamic_variable_catalogue())
    all.push_back({"{{" + std::string(d.name) + "}}", std::string(d.description), false});
  if (query.empty())
    return all;
  std::string q = template_lower(query);
  std::vector<CompletionItem> out;
  // A match anywhere in label or detail is enough, so "stag" finds the variables of an environment
  // named Staging. The order of the full list is kept.
  for (auto &item : all)
    if (template_lower(without_braces(item.label)).find(q) != std::string::npos ||
        template_lower(item.detail).find(q) != std::string::npos)
      out.push_back(std::move(item));
  return out;
}

void TemplateCompletions::close() {
  state_.reset();
  previews_.clear();
}

void TemplateCompletions::refresh(const FieldId &focused, std::optional<std::string_view> text,
                                  size_t cursor, const TemplateCompletionSource &source) {
  if (focused.is_none() || !field_kind_row(focused.kind).template_completions || !text)
    return close();
  cursor = clamp_floor(*text, cursor);
  // The nearest "{{" that lies wholly before the caret counts. For "a {{ho" with the caret at 6,
  // open is 2 and the query is "ho".
  size_t open = text->substr(0, cursor).rfind("{{");
  if (open == std::string_view::npos)
    return close();
  std::string_view query = text->substr(open + 2, cursor - open - 2);
  // A "}}" before the caret means the placeholder is already closed; a line break or '&' ends it
  // as well.
  if (query.find("}}") != std::string_view::npos || query.find('\n') != std::string_view::npos ||
      query.find('&') != std::string_view::npos)
    return close();
  auto items = template_completion_items(source, query);
  if (items.empty())
    return close();
  size_t selected = 0;
  // Typing on in the same placeholder keeps the selection, cut to the new list: 7 becomes 2 when
  // three items remain. Another field or another "{{" starts at 0.
  if (state_ && state_->field == focused && state_->start == open)
    selected = std::min(state_->selected, items.size() - 1);
  state_ = TemplateCompletionState{std::string(query), focused, open, selected};
}

std::vector<TemplateCompletionRow> TemplateCompletions::rows(const TemplateCompletionSource &source,
                                                             const Preview &preview) {
  std::vector<TemplateCompletionRow> out;
  if (!state_)
    return out;
  auto items = template_completion_items(source, state_->query);
  // Integer division finds the page: entry 14 gives 12, so entries 12 to 23 are shown.
  size_t first = state_->selected / completion_page_size * completion_page_size;
  for (size_t i = first; i < items.size() && i < first + completion_page_size; ++i) {
    auto &item = items[i];
    auto it = previews_.find(item.label);
    // Only rows on the shown page ask for a preview. An empty result is cached too.
    if (it == previews_.end())
      it = previews_.emplace(item.label, preview ? preview(item.label) : std::string()).first;
    out.push_back({item.label, item.detail, it->second, i, item.secret, i == state_->selected});
  }
  return out;
}

void TemplateCompletions::move_selection(int delta, const TemplateCompletionSource &source) {
  if (!state_)
    return;
  auto n = static_cast<long>(template_completion_items(source, state_->query).size());
  if (n == 0)
    return;
  // The remainder keeps the sign of the dividend, so the sum must be signed: from 0 by -1 in a
  // list of 5 gives -1, then 4.
  long s = (static_cast<long>(state_->selected) + delta) % n;
  state_->selected = static_cast<size_t>(s < 0 ? s + n : s);
}

std::optional<TemplateCompletions::Insertion>
TemplateCompletions::accept(const TemplateCompletionSource &source, const FieldId &focused,
                            size_t cursor) {
  if (!state_)
    return std::nullopt;
  auto items = template_completion_items(source, state_->query);
  std::optional<Insertion> out;
  // Nothing is inserted when the focus has moved or the index is past the list, yet the popup
  // closes either way. The max keeps the range from ending before it starts.
  if (state_->selected < items.size() && state_->field == focused)
    out = Insertion{focused, state_->start, std::max(cursor, state_->start),
                    items[state_->selected].label};
  state_.reset();
  return out;
}

} // namespace selvor::input
