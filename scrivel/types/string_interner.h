#pragma once

#include "scrivel/types/immutable_string.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace scrivel {

// A bounded cache that lets equal short texts share one string, so that names the parser and
// the evaluator make again and again are allocated once. A text is stored only the second
// time a text with its low hash bits is offered, so one-off texts cost a hash and a bit test.
class StringInterner {
public:
  // Texts longer than this are never stored.
  static constexpr std::size_t longest_text = 32;

  // The stored string equal to `text`, or a new one.
  ImmutableString intern(std::string_view text);
  // The stored equal of `s`, or `s` itself (which may thereby be stored).
  ImmutableString intern_immutable(ImmutableString s);

  // Above this many entries the table is trimmed; 0 turns interning off.
  void set_maximum(std::uint64_t maximum) { maximum_ = maximum; }
  std::uint64_t maximum() const { return maximum_; }
  std::size_t size() const { return table_.size(); }

private:
  template <class Make> ImmutableString intern_with(std::string_view text, Make make);
  void trim(std::uint64_t kept);

  std::unordered_map<std::uint64_t, ImmutableString> table_;
  std::uint64_t maximum_ = 256;
  std::array<std::uint64_t, 4> filter_{};
};

} // namespace scrivel
