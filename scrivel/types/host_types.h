/*
 * Boxes two kinds of integer range and a byte as host values, so that a Dynamic can carry them.
 * SimpleHost pairs a plain value with a type id fixed at compile time, and host_as compares that
 * id before it casts back to the box. The cast is only as good as the ids: two value types sharing
 * one id would be mistaken for each other.
 */
#pragma once

#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

namespace scrivel {

namespace type_ids {
inline constexpr TypeId exclusive_range = 0xd6e8feb86659fd93ull;
inline constexpr TypeId inclusive_range = 0xa0761d6478bd642full;
inline constexpr TypeId u8 = 0xe7037ed1a0b428dbull;
} // namespace type_ids

struct ExclusiveRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};
struct InclusiveRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool exhausted = false;
};

template <class T, TypeId Id> class SimpleHost final : public HostValue {
public:
  explicit SimpleHost(T v) : value(v) {}
  TypeId host_type_id() const noexcept override { return Id; }
  std::string_view host_type_name() const noexcept override;
  std::unique_ptr<HostValue> clone_host() const override {
    return std::make_unique<SimpleHost>(value);
  }
  T value;
};

using ExclusiveRangeHost = SimpleHost<ExclusiveRange, type_ids::exclusive_range>;
using InclusiveRangeHost = SimpleHost<InclusiveRange, type_ids::inclusive_range>;
using U8Host = SimpleHost<std::uint8_t, type_ids::u8>;

Dynamic dynamic_from_exclusive_range(std::int64_t start, std::int64_t end);
Dynamic dynamic_from_inclusive_range(std::int64_t start, std::int64_t end);
Dynamic dynamic_from_u8(std::uint8_t v);

// The host value of kind T when v is one; null otherwise.
template <class H> H *host_as(const Dynamic &v, TypeId id) noexcept {
  // The kind is tested first, so as_host runs only on a host value. H and id must be a matching
  // pair, since nothing here ties them together.
  if (!v.is(Kind::host) || v.as_host().host_type_id() != id)
    return nullptr;
  return static_cast<H *>(&v.as_host());
}

} // namespace scrivel
