/*
 * Stamps numbers of UTC milliseconds with a tag, so that a Date or a moment stays an ordinary
 * number that can still be told from others. Both ways of making a Date end in mark_date, which
 * draws on one shared atomic serial. The two kind tests go through read_through before they look
 * at the tag.
 */
#include "script/js/js_date_tag.h"

#include "script/js/js_null.h"
#include "script/native_flags.h"

#include <atomic>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::V;

std::atomic<std::uint32_t> date_serial{0};

// Serial 5 gives 0x44610005; the mask keeps a large serial out of the high half, which is_js_date
// compares.
void mark_date(Dynamic &d) {
  d.set_tag(js_date_tag | static_cast<std::int32_t>(date_serial.fetch_add(1) & 0xffffu));
}

NativeResult f_date_object(const CallContext &, CallArgs a) {
  Dynamic d = read_through(*a[0]).clone();
  if (d.is_int() || d.is_float())
    mark_date(d);
  return d;
}

const scrivel::NativeFnDesc date_table[] = {
    // Each call makes another Date object: never folded into one.
    {"js_date_object", f_date_object, V, 1, {T::any}},
};

} // namespace

bool is_js_date(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return (v.is_int() || v.is_float()) && (v.tag() & js_date_tag_mask) == js_date_tag;
}

bool is_js_moment(const Dynamic &value) noexcept {
  const Dynamic &v = read_through(value);
  return v.is_int() && v.tag() == js_moment_tag;
}

Dynamic js_moment(std::int64_t ms) {
  Dynamic d = Dynamic::from_int(ms);
  d.set_tag(js_moment_tag);
  return d;
}

Dynamic js_date(std::int64_t ms) {
  Dynamic d = Dynamic::from_int(ms);
  mark_date(d);
  return d;
}

// Compares the tags alone, so it answers for identity only when both values are already known to
// be Dates.
bool same_js_date(const Dynamic &a, const Dynamic &b) noexcept {
  return read_through(a).tag() == read_through(b).tag();
}

std::span<const scrivel::NativeFnDesc> js_date_object_functions() { return date_table; }

} // namespace selvor::script
