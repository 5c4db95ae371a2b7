#pragma once

// The iterable values of the iterator package: step ranges, the bits of an integer and a
// selection of a text's characters.

#include "scrivel/types/host_types.h"

#include <string>
#include <string_view>

namespace scrivel {

namespace type_ids {
inline constexpr TypeId step_range_i64 = 0x8ebc6af09c88c6e3ull;
inline constexpr TypeId step_range_f64 = 0x589965cc75374cc3ull;
inline constexpr TypeId bit_range = 0x1d8e4e27c47d124full;
inline constexpr TypeId chars_stream = 0xbb11a3f4c6e5d0a1ull;
inline constexpr TypeId float_range = 0x6c62272e07bb0142ull;
} // namespace type_ids

// A range of script floats. No built-in makes one (a host may) and no loop runs over it: it
// is only the first argument of range(r, step).
struct FloatRange {
  double start = 0;
  double end = 0;
};
using FloatRangeHost = SimpleHost<FloatRange, type_ids::float_range>;

// The type ids of the ranges of a sized integer type, made from the kind and the type's name.
constexpr TypeId sized_range_id(std::string_view kind, std::string_view type) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : kind)
    h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  for (char c : type)
    h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// from, from + step, ... strictly before to; dir +1 up, -1 down, 0 finished.
template <class T> struct StepRange {
  T from{}, to{}, step{};
  int dir = 0;
};

template <class T, TypeId Id> class StepRangeHost final : public HostValue {
public:
  explicit StepRangeHost(StepRange<T> r) : value(r) {}
  TypeId host_type_id() const noexcept override { return Id; }
  std::string_view host_type_name() const noexcept override;
  std::unique_ptr<HostValue> clone_host() const override {
    return std::make_unique<StepRangeHost>(value);
  }
  StepRange<T> value;
};
using StepRangeI64Host = StepRangeHost<std::int64_t, type_ids::step_range_i64>;
using StepRangeF64Host = StepRangeHost<double, type_ids::step_range_f64>;

// The source already shifted so that the next bit is bit 0.
struct BitRange {
  std::int64_t value = 0;
  unsigned remaining = 0;
};
using BitRangeHost = SimpleHost<BitRange, type_ids::bit_range>;

class CharsStreamHost final : public HostValue {
public:
  explicit CharsStreamHost(std::u32string c) : chars(std::move(c)) {}
  TypeId host_type_id() const noexcept override { return type_ids::chars_stream; }
  std::string_view host_type_name() const noexcept override;
  std::unique_ptr<HostValue> clone_host() const override {
    return std::make_unique<CharsStreamHost>(chars);
  }
  std::u32string chars;
};

} // namespace scrivel
