/*
 * Backs the script function crypto_random, which wraps bytes from system_random_fill in a
 * WordArray, and hands out the table that describes it.
 */
#include "domain/dynamic/random_source.h"
#include "domain/script/host_tables.h"
#include "domain/script/run_handles.h"
#include "domain/script/word_array.h"

#include <algorithm>

namespace selvor::domain::script {

namespace {

constexpr std::int64_t max_random_bytes = 1 << 20;

// CryptoJS.lib.WordArray.random(n): n bytes of the system's random source, at most 1 MiB.
scrivel::NativeResult crypto_random(const scrivel::CallContext &, scrivel::CallArgs a) {
  // A negative count becomes 0 and gives an empty array; clamping first also keeps the cast to
  // size_t from turning it into a huge size.
  std::int64_t n = std::clamp<std::int64_t>(a[0]->as_int(), 0, max_random_bytes);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  // A failed fill is an error, so a script does not get the zeros the vector starts with.
  if (!system_random_fill(bytes))
    return std::unexpected(scrivel::make_runtime_error("Error: the system's random source failed"));
  return scrivel::Dynamic::from_host(std::make_unique<WordArray>(std::move(bytes)));
}

constexpr scrivel::NativeFnDesc table[] = {
    {"crypto_random", crypto_random, scrivel::fn_flags::volatile_, 1, {scrivel::type_ids::integer}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> random_functions() { return table; }

} // namespace selvor::domain::script
