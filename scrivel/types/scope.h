#pragma once

#include "scrivel/types/dynamic.h"
#include "scrivel/types/stable_stack.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace scrivel {

// The variables and constants a script sees: parallel lists of values and names, oldest
// first. A constant is a variable whose value is read-only. Function frames are pushed on
// the same lists during a run and removed when the call returns.
class Scope {
public:
  Scope() = default;
  Scope(const Scope &) = delete;
  Scope &operator=(const Scope &) = delete;
  ~Scope() { rewind(0); }

  std::size_t size() const noexcept { return values_.size(); }
  bool empty() const noexcept { return values_.empty(); }

  void push(ImmutableString name, Dynamic value, ValueAccess access = ValueAccess::read_write) {
    value.set_access_mode(access);
    names_.push_back(std::move(name));
    values_.push_back(std::move(value));
  }
  // A function's argument: a copy the callee owns, so only a container or a read-only value
  // needs its access set. The storage must exist (slots() makes it).
  [[gnu::always_inline]] void push_argument(const ImmutableString &name, Dynamic &&value) {
    if (!value.is_scalar() || value.is_read_only())
      value.set_access_mode(ValueAccess::read_write);
    names_.push_back_reserved(name);
    values_.push_back_reserved(std::move(value));
  }
  // A function frame of n arguments named by names, unit until the caller fills them (the
  // values must then be what push_argument would store). The storage must exist.
  [[gnu::always_inline]] Dynamic *push_frame(const ImmutableString *names, std::size_t n) {
    names_.push_n_reserved(
        n, [&](ImmutableString *p, std::size_t i) { new (p) ImmutableString(names[i]); });
    return values_.push_n_reserved(n, [](Dynamic *p, std::size_t) { new (p) Dynamic(); });
  }
  // The same frame under names that outlive it (a function's parameters), lent without a
  // count: only pop_lent_frame may take it down.
  [[gnu::always_inline]] Dynamic *push_lent_frame(const ImmutableString *names, std::size_t n) {
    names_.push_n_reserved(n, [&](ImmutableString *p, std::size_t i) {
      new (p) ImmutableString(ImmutableString::lent(names[i]));
    });
    return values_.push_n_reserved(n, [](Dynamic *p, std::size_t) { new (p) Dynamic(); });
  }
  // The same frame holding the values moved out of args (what push_argument would store).
  [[gnu::always_inline]] void push_lent_frame_from(const ImmutableString *names, Dynamic *args,
                                                   std::size_t n) {
    names_.push_n_reserved(n, [&](ImmutableString *p, std::size_t i) {
      new (p) ImmutableString(ImmutableString::lent(names[i]));
    });
    values_.push_n_reserved(
        n, [&](Dynamic *p, std::size_t i) { new (p) Dynamic(std::move(args[i])); });
  }
  // Takes down a frame of n that push_lent_frame made at start, and whatever lies above it.
  [[gnu::always_inline]] void pop_lent_frame(std::size_t start, std::size_t n) {
    if (__builtin_expect(values_.size() != start + n, 0))
      rewind(start + n);
    for (std::size_t k = n; k-- > 0;) {
      Dynamic &v = values_[start + k];
      if (v.is_shared())
        break_self_cycle(v);
      v.~Dynamic();
    }
    values_.forget_above(start);
    names_.forget_above(start);
    if (!aliases_.empty() && aliases_.size() > start)
      aliases_.resize(start);
  }
  // Takes down everything above len after a throw, lent frames among it: the values are
  // released, the names are not (a lent one was never counted; a counted one is lost).
  void drop_frames_keeping_names(std::size_t len) noexcept {
    for (std::size_t i = values_.size(); i > len; --i) {
      if (values_[i - 1].is_shared())
        break_self_cycle(values_[i - 1]);
      values_.pop_back();
    }
    names_.forget_above(std::min(len, names_.size()));
    if (aliases_.size() > len)
      aliases_.resize(len);
  }
  void push_constant(ImmutableString name, Dynamic value) {
    push(std::move(name), std::move(value), ValueAccess::read_only);
  }
  [[gnu::always_inline]] void rewind(std::size_t len) {
    if (len >= values_.size())
      return;
    for (std::size_t i = values_.size(); i > len; --i) {
      if (values_[i - 1].is_shared())
        break_self_cycle(values_[i - 1]);
      values_.pop_back();
      names_.pop_back();
    }
    if (!aliases_.empty() && aliases_.size() > len)
      aliases_.resize(len);
  }
  // Position of the newest variable of that name at or above floor.
  std::optional<std::size_t> find(std::string_view name, std::size_t floor = 0) const noexcept {
    for (std::size_t i = values_.size(); i > floor; --i)
      if (names_[i - 1].view() == name)
        return i - 1;
    return std::nullopt;
  }
  bool contains(std::string_view name) const noexcept { return find(name).has_value(); }
  Dynamic *get(std::string_view name) noexcept {
    auto i = find(name);
    return i ? &values_[*i] : nullptr;
  }
  void add_alias(std::size_t position, ImmutableString alias) {
    if (aliases_.size() < position + 1)
      aliases_.resize(position + 1);
    for (const auto &a : aliases_[position])
      if (a == alias)
        return;
    aliases_[position].push_back(std::move(alias));
  }
  const std::vector<ImmutableString> *aliases(std::size_t position) const noexcept {
    return position < aliases_.size() ? &aliases_[position] : nullptr;
  }
  // Removes [from, to) and keeps what follows.
  void erase(std::size_t from, std::size_t to) {
    values_.erase(from, to);
    names_.erase(from, to);
    if (aliases_.size() > from)
      aliases_.erase(aliases_.begin() + from, aliases_.begin() + std::min(to, aliases_.size()));
  }

  Dynamic &value(std::size_t i) noexcept { return values_[i]; }
  // The values as one array that never moves, for slot access by position.
  Dynamic *slots() {
    values_.ensure_storage();
    names_.ensure_storage();
    return values_.data();
  }
  const Dynamic &value(std::size_t i) const noexcept { return values_[i]; }
  const ImmutableString &name(std::size_t i) const noexcept { return names_[i]; }

private:
  StableStack<Dynamic> values_;
  StableStack<ImmutableString> names_;
  std::vector<std::vector<ImmutableString>> aliases_;
};

} // namespace scrivel
