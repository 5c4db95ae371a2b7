#include "base/try.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"

#include <limits>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::M;
using pkg::P;

EvalErrorPtr out_of_bounds(std::int64_t index) {
  return err_bounds(ErrorKind::ErrorBitFieldBounds, 64, index, {});
}

// A bit position: 0 to 63 from the bottom, -64 to -1 from the top.
std::expected<unsigned, EvalErrorPtr> bit_position(std::int64_t p) {
  if (p >= 0 && p < 64)
    return static_cast<unsigned>(p);
  if (p < 0 && p >= -64)
    return static_cast<unsigned>(p + 64);
  return std::unexpected(out_of_bounds(p));
}

struct Run {
  unsigned start = 0, count = 0;
};

// start and count; an empty run when count < 1, whatever the start.
std::expected<Run, EvalErrorPtr> bit_run(std::int64_t start, std::int64_t bits) {
  if (bits < 1)
    return Run{};
  const auto s = SELVOR_TRY(bit_position(start));
  std::int64_t room = 64 - static_cast<std::int64_t>(s);
  return Run{s, static_cast<unsigned>(bits > room ? room : bits)};
}

std::expected<Run, EvalErrorPtr> run_args(CallArgs a) {
  if (a[1]->is_int())
    return bit_run(a[1]->as_int(), a[2]->as_int());
  if (a[1]->as_host().host_type_id() == exclusive_range) {
    const ExclusiveRange &r = pkg::exclusive_arg(a[1]);
    std::int64_t from = r.start < 0 ? 0 : r.start;
    std::int64_t to = r.end < from ? from : r.end;
    return bit_run(from, to - from);
  }
  const InclusiveRange &r = pkg::inclusive_arg(a[1]);
  std::int64_t from = r.start < 0 ? 0 : r.start;
  std::int64_t to = r.end < from - 1 ? from - 1 : r.end;
  if (to >= 64)
    return std::unexpected(out_of_bounds(to));
  return bit_run(from, to - from + 1);
}

std::uint64_t mask_of(unsigned count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

NativeResult get_bit(const CallContext &, CallArgs a) {
  auto p = bit_position(a[1]->as_int());
  if (!p)
    return pkg::fail(std::move(p.error()));
  return Dynamic::from_bool((static_cast<std::uint64_t>(a[0]->as_int()) >> *p) & 1);
}

NativeResult set_bit(const CallContext &, CallArgs a) {
  auto p = bit_position(a[1]->as_int());
  if (!p)
    return pkg::fail(std::move(p.error()));
  std::uint64_t v = static_cast<std::uint64_t>(a[0]->as_int());
  std::uint64_t bit = std::uint64_t{1} << *p;
  v = a[2]->as_bool() ? (v | bit) : (v & ~bit);
  a[0]->int_ref() = static_cast<std::int64_t>(v);
  return Dynamic();
}

NativeResult get_bits(const CallContext &, CallArgs a) {
  auto r = run_args(a);
  if (!r)
    return pkg::fail(std::move(r.error()));
  if (r->count == 0)
    return Dynamic::from_int(0);
  std::uint64_t v = static_cast<std::uint64_t>(a[0]->as_int());
  return Dynamic::from_int(static_cast<std::int64_t>((v >> r->start) & mask_of(r->count)));
}

NativeResult set_bits(const CallContext &, CallArgs a) {
  auto r = run_args(a);
  if (!r)
    return pkg::fail(std::move(r.error()));
  if (r->count == 0)
    return Dynamic();
  std::uint64_t v = static_cast<std::uint64_t>(a[0]->as_int());
  std::uint64_t nv = static_cast<std::uint64_t>(a[a.size() - 1]->as_int());
  std::uint64_t mask = mask_of(r->count) << r->start;
  v = (v & ~mask) | ((nv << r->start) & mask);
  a[0]->int_ref() = static_cast<std::int64_t>(v);
  return Dynamic();
}

constexpr NativeFnDesc bit_field_natives[] = {
    {"get_bit", get_bit, P, 2, {integer, integer}, boolean},
    {"set_bit", set_bit, M, 3, {integer, integer, boolean}, unit},
    {"get_bits", get_bits, P, 2, {integer, exclusive_range}, integer},
    {"get_bits", get_bits, P, 2, {integer, inclusive_range}, integer},
    {"get_bits", get_bits, P, 3, {integer, integer, integer}, integer},
    {"set_bits", set_bits, M, 3, {integer, exclusive_range, integer}, unit},
    {"set_bits", set_bits, M, 3, {integer, inclusive_range, integer}, unit},
    {"set_bits", set_bits, M, 4, {integer, integer, integer, integer}, unit},
};

} // namespace

void register_bit_field(ScriptModule &m) { m.register_natives(bit_field_natives); }

} // namespace scrivel
