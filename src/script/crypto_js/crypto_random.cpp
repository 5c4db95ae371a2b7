#include "domain/dynamic/random_source.h"
#include "script/crypto_js/word_array.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace selvor::script {

namespace {

constexpr std::int64_t max_random_bytes = 1 << 20;

// CryptoJS.lib.WordArray.random(n): n bytes of the system's random source, at most 1 MiB.
scrivel::NativeResult crypto_random(const scrivel::CallContext &, scrivel::CallArgs a) {
  std::int64_t n = std::clamp<std::int64_t>(a[0]->as_int(), 0, max_random_bytes);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  if (!system_random_fill(bytes))
    return std::unexpected(scrivel::make_runtime_error("Error: the system's random source failed"));
  return scrivel::Dynamic::from_host(std::make_unique<WordArray>(std::move(bytes)));
}

// A uniform integer between the bounds (either order, both included): draws above the
// largest multiple of the range are drawn again, so no value is favoured.
scrivel::NativeResult random_int(const scrivel::CallContext &, scrivel::CallArgs a) {
  const std::int64_t x = a[0]->as_int(), y = a[1]->as_int();
  const std::int64_t low = std::min(x, y);
  const std::uint64_t span =
      static_cast<std::uint64_t>(std::max(x, y)) - static_cast<std::uint64_t>(low);
  const std::uint64_t limit =
      span == UINT64_MAX ? UINT64_MAX : UINT64_MAX - (UINT64_MAX % (span + 1)) - 1;
  std::uint64_t r = 0;
  do {
    std::array<std::uint8_t, 8> bytes{};
    if (!system_random_fill(bytes))
      return std::unexpected(
          scrivel::make_runtime_error("Error: the system's random source failed"));
    r = 0;
    for (std::uint8_t b : bytes)
      r = (r << 8) | b;
  } while (r > limit);
  const std::uint64_t offset = span == UINT64_MAX ? r : r % (span + 1);
  return scrivel::Dynamic::from_int(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset));
}

constexpr scrivel::NativeFnDesc crypto_random_table[] = {
    {"crypto_random", crypto_random, scrivel::fn_flags::volatile_, 1, {scrivel::type_ids::integer}},
    {"random_int",
     random_int,
     scrivel::fn_flags::volatile_,
     2,
     {scrivel::type_ids::integer, scrivel::type_ids::integer}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> random_functions() { return crypto_random_table; }

} // namespace selvor::script
