#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace selvor {

// Stored spellings of an enumeration, in value order. Each enumeration specialises this
// beside its declaration with `name` (for messages) and `texts`.
template <class E> struct EnumTexts;

template <class E> constexpr std::span<const std::string_view> enum_texts() {
  return std::span<const std::string_view>(EnumTexts<E>::texts);
}

template <class E> constexpr std::string_view enum_text(E value) {
  return EnumTexts<E>::texts[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match of a stored spelling.
template <class E> constexpr std::optional<E> enum_from_text(std::string_view text) {
  const auto &texts = EnumTexts<E>::texts;
  for (std::size_t i = 0; i < std::size(texts); ++i)
    if (texts[i] == text)
      return static_cast<E>(i);
  return std::nullopt;
}

} // namespace selvor

#define SELVOR_ENUM_TEXTS(E, ...)                                                                  \
  template <> struct EnumTexts<E> {                                                                \
    static constexpr std::string_view name = #E;                                                   \
    static constexpr std::string_view texts[] = {__VA_ARGS__};                                     \
  }
