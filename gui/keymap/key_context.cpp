/*
 * Fills one element's context by feeding each blank-separated word to add or set, which keep
 * identifiers and keys free of duplicates, so a lookup can stop at its first hit.
 */
#include "gui/keymap/key_context.h"

#include <algorithm>

namespace gui {

KeyContext KeyContext::with_defaults() {
  KeyContext context;
  context.set("os", "linux");
  return context;
}

std::expected<KeyContext, Error> KeyContext::parse(std::string_view text) {
  KeyContext context;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(" \t", i);
    if (start == std::string_view::npos)
      break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The first "=" splits the word, so "a=b=c" gives key "a" with value "b=c", while "=full" and
    // "mode=" are errors.
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos) {
      context.add(std::string(word));
    } else {
      if (eq == 0 || eq + 1 == word.size())
        return std::unexpected("Invalid key context '" + std::string(text) + "': entry '" +
                               std::string(word) + "' needs a key and a value");
      context.set(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
    }
    i = end;
  }
  return context;
}

void KeyContext::add(std::string identifier) {
  if (std::find(identifiers_.begin(), identifiers_.end(), identifier) == identifiers_.end())
    identifiers_.push_back(std::move(identifier));
}

void KeyContext::set(std::string key, std::string value) {
  // A repeated key keeps its place and takes the new value: "mode=a mode=b" leaves one entry, mode
  // = b.
  for (auto &[k, v] : entries_)
    if (k == key) {
      v = std::move(value);
      return;
    }
  entries_.emplace_back(std::move(key), std::move(value));
}

bool KeyContext::contains(std::string_view name) const {
  return std::find(identifiers_.begin(), identifiers_.end(), name) != identifiers_.end() ||
         get(name) != nullptr;
}

// The pointer refers into entries_, so a later set() can change the value behind it or, by growing
// the vector, leave it dangling.
const std::string *KeyContext::get(std::string_view key) const {
  for (const auto &[k, v] : entries_)
    if (k == key)
      return &v;
  return nullptr;
}

} // namespace gui
