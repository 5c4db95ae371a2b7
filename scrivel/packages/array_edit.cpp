/*
 * Implements the array operations that need no callback: reading, growing, shrinking, and working
 * on runs of elements. Most change the array held in the first argument in place and move values
 * out of the other arguments instead of copying them. Script positions are first normalised
 * against the current size, and an index past the end gives unit or a harmless default, not an
 * error. Range and integer forms are reduced by start_len to one start and length, which run_of
 * clips to the array.
 */
#include "scrivel/eval/data_sizes.h"
#include "scrivel/packages/array_fns.h"
#include "scrivel/packages/package_support.h"

#include <algorithm>
#include <limits>

namespace scrivel::array_fns {

namespace {

// Returns a reference into the argument, so edits through it reach the caller's array.
Array &arr(Dynamic *v) { return v->as_array(); }
// Signed, so that sizes compare correctly with script integers, which may be negative.
std::int64_t size_of(const Array &x) { return static_cast<std::int64_t>(x.size()); }

// Start and length of the range and integer forms (array, start, len) / (array, range).
pkg::StartLen start_len(CallArgs a) {
  // Without a length the run reaches to the end: the largest integer stands in and is clipped
  // later. A value that is no integer must be one of the two range types, as anything but an
  // exclusive range is read as inclusive.
  if (a[1]->is_int())
    return {a[1]->as_int(), a.size() > 2 && a[2]->is_int()
                                ? a[2]->as_int()
                                : std::numeric_limits<std::int64_t>::max()};
  if (a[1]->as_host().host_type_id() == type_ids::exclusive_range)
    return pkg::exclusive_start_len(pkg::exclusive_arg(a[1]));
  return pkg::inclusive_start_len(pkg::inclusive_arg(a[1]));
}

// The run [start, start + count) a start and length select; false when it is empty.
bool run_of(std::int64_t n, pkg::StartLen sl, std::size_t &from, std::size_t &count) {
  // from and count are set only when the result is true, so callers must not read them otherwise.
  if (n == 0 || sl.len < 1)
    return false;
  std::int64_t s = pkg::start_from_end(sl.start, n);
  if (s >= n)
    return false;
  from = static_cast<std::size_t>(s);
  // Taking the minimum with n - s avoids computing start + len, which could overflow. With n = 5,
  // start 3 and the largest length, count is 2.
  count = static_cast<std::size_t>(std::min(sl.len, n - s));
  return true;
}

} // namespace

NativeResult len(const CallContext &, CallArgs a) { return Dynamic::from_int(size_of(arr(a[0]))); }
NativeResult is_empty(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(arr(a[0]).empty());
}

NativeResult get(const CallContext &, CallArgs a) {
  const Array &x = arr(a[0]);
  std::int64_t i = pkg::start_from_end(a[1]->as_int(), size_of(x));
  if (i >= size_of(x))
    return Dynamic();
  return x[static_cast<std::size_t>(i)].clone();
}

NativeResult set(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t i = pkg::start_from_end(a[1]->as_int(), size_of(x));
  // Past the end nothing is stored and no error is raised; insert, by contrast, appends there.
  if (i < size_of(x))
    x[static_cast<std::size_t>(i)] = std::move(*a[2]);
  return Dynamic();
}

// Refused before it grows, not after as other growth is: the failed run then leaves the
// array as it was for the host, and nothing past the limit is ever allocated.
NativeResult push(const CallContext &ctx, CallArgs a) {
  std::uint64_t cap = pkg::max_array_items(ctx);
  // A cap of 0 means no limit. With a cap of 3, a third element is accepted and a fourth refused,
  // since 3 + 1 > 3.
  if (cap && arr(a[0]).size() + 1 > cap)
    return pkg::fail(err_data_too_large("Size of array/BLOB"));
  arr(a[0]).push_back(std::move(*a[1]));
  note_array_push(arr(a[0]));
  return Dynamic();
}

NativeResult append(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  Array &more = arr(a[1]);
  if (more.empty())
    return Dynamic();
  // An empty target takes over the other array whole; otherwise elements are moved over one by
  // one. Either way the second argument is used up.
  if (x.empty()) {
    x = std::move(more);
    return Dynamic();
  }
  x.reserve(x.size() + more.size());
  for (Dynamic &e : more)
    x.push_back(std::move(e));
  return Dynamic();
}

NativeResult plus(const CallContext &, CallArgs a) {
  // The result reuses an operand: the non-empty one if the other is empty, else the left one with
  // the right's elements moved onto its end.
  if (arr(a[1]).empty())
    return std::move(*a[0]);
  if (arr(a[0]).empty())
    return std::move(*a[1]);
  Array &x = arr(a[0]);
  for (Dynamic &e : arr(a[1]))
    x.push_back(std::move(e));
  return std::move(*a[0]);
}

NativeResult insert(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t i = pkg::start_from_end(a[1]->as_int(), size_of(x));
  if (i >= size_of(x))
    x.push_back(std::move(*a[2]));
  else
    x.insert(x.begin() + i, std::move(*a[2]));
  return Dynamic();
}

// Measured before it grows: the copies would otherwise be made first.
NativeResult pad(const CallContext &ctx, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t want = a[1]->as_int();
  // Also covers negative lengths, and ensures k is at least 1 below, which the final move relies
  // on.
  if (want <= size_of(x))
    return Dynamic();
  std::uint64_t k = static_cast<std::uint64_t>(want - size_of(x));
  DataSizes own = calc_data_sizes(*a[0]), each = calc_data_sizes(*a[2]);
  // Computes per * k + base + extra. For arrays, extra is k because each new element also counts
  // itself: base 3, per 2 and k = 4 give 8 + 3 + 4 = 15.
  auto grown = [k](std::uint64_t base, std::uint64_t per, std::uint64_t extra) {
    // Saturating: a huge length must fail, not wrap around.
    unsigned __int128 v = static_cast<unsigned __int128>(per) * k + base + extra;
    return v > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(v);
  };
  std::uint64_t s = pkg::max_string_bytes(ctx), ar = pkg::max_array_items(ctx),
                mp = pkg::max_map_entries(ctx);
  if (s && grown(own.strings, each.strings, 0) > s)
    return pkg::fail(err_data_too_large("Length of string"));
  if (ar && grown(own.arrays, each.arrays, k) > ar)
    return pkg::fail(err_data_too_large("Size of array/BLOB"));
  if (mp && grown(own.maps, each.maps, 0) > mp)
    return pkg::fail(err_data_too_large("Size of object map"));
  x.reserve(static_cast<std::size_t>(want));
  // Starts at 1 because the last element is the argument itself, moved in: k = 3 makes two clones
  // and one move.
  for (std::uint64_t i = 1; i < k; ++i)
    x.push_back(a[2]->clone());
  x.push_back(std::move(*a[2]));
  return Dynamic();
}

NativeResult pop(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  if (x.empty())
    return Dynamic();
  Dynamic v = std::move(x.back());
  x.pop_back();
  return v;
}

NativeResult shift(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  if (x.empty())
    return Dynamic();
  // The value is moved out before the erase, which shifts the remaining elements down over it.
  Dynamic v = std::move(x.front());
  x.erase(x.begin());
  return v;
}

NativeResult remove(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  const auto i = pkg::element_index(a[1]->as_int(), size_of(x));
  if (!i)
    return Dynamic();
  Dynamic v = std::move(x[static_cast<std::size_t>(*i)]);
  x.erase(x.begin() + *i);
  return v;
}

NativeResult clear(const CallContext &, CallArgs a) {
  arr(a[0]).clear();
  return Dynamic();
}

// Keeps the first n elements, where chop keeps the last n: for [1, 2, 3, 4, 5] and n = 2, truncate
// leaves [1, 2] and chop [4, 5]. Below 1 both empty the array; at the size or more both leave it
// alone.
NativeResult truncate(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    x.clear();
  else if (n < size_of(x))
    x.resize(static_cast<std::size_t>(n));
  return Dynamic();
}

NativeResult chop(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    x.clear();
  else if (n < size_of(x))
    x.erase(x.begin(), x.end() - n);
  return Dynamic();
}

NativeResult reverse(const CallContext &, CallArgs a) {
  std::reverse(arr(a[0]).begin(), arr(a[0]).end());
  return Dynamic();
}

NativeResult splice(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  Array &with = arr(a[a.size() - 1]);
  // The replacement is the last argument in every form, so four arguments mean an explicit start
  // and length, and three mean a range.
  pkg::StartLen sl = a.size() == 4 ? pkg::StartLen{a[1]->as_int(), a[2]->as_int()} : start_len(a);
  if (x.empty()) {
    x = std::move(with);
    return Dynamic();
  }
  std::int64_t n = size_of(x);
  std::int64_t s = pkg::start_from_end(sl.start, n);
  // A start past the end removes nothing and appends the replacement.
  if (s >= n) {
    for (Dynamic &e : with)
      x.push_back(std::move(e));
    return Dynamic();
  }
  // A length below 1 makes this a pure insertion. For [1, 2, 3, 4], start 1, length 2 and
  // replacement [9], two elements go and the array becomes [1, 9, 4].
  std::int64_t removed = sl.len < 1 ? 0 : std::min(sl.len, n - s);
  x.erase(x.begin() + s, x.begin() + s + removed);
  x.insert(x.begin() + s, std::make_move_iterator(with.begin()),
           std::make_move_iterator(with.end()));
  return Dynamic();
}

NativeResult extract(const CallContext &, CallArgs a) {
  const Array &x = arr(a[0]);
  std::size_t from, count;
  Array out;
  // Clones the run, leaving the source as it was; an empty run gives an empty array.
  if (run_of(size_of(x), start_len(a), from, count)) {
    out.reserve(count);
    for (std::size_t i = from; i < from + count; ++i)
      out.push_back(x[i].clone());
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult split(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::int64_t i = pkg::start_from_end(a[1]->as_int(), size_of(x));
  if (i >= size_of(x))
    return Dynamic::from_array({});
  // Splitting at the front hands over all elements at once and leaves the array empty.
  if (i == 0) {
    Array all = std::move(x);
    x.clear();
    return Dynamic::from_array(std::move(all));
  }
  // The tail is moved out before the resize drops its slots. Splitting [1, 2, 3, 4] at 3 returns
  // [4] and leaves [1, 2, 3].
  Array rest(std::make_move_iterator(x.begin() + i), std::make_move_iterator(x.end()));
  x.resize(static_cast<std::size_t>(i));
  return Dynamic::from_array(std::move(rest));
}

NativeResult drain_range(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::size_t from, count;
  if (!run_of(size_of(x), start_len(a), from, count))
    return Dynamic::from_array({});
  Array out(std::make_move_iterator(x.begin() + from),
            std::make_move_iterator(x.begin() + from + count));
  // The erase removes the slots whose values were just moved to out, closing the gap.
  x.erase(x.begin() + from, x.begin() + from + count);
  return Dynamic::from_array(std::move(out));
}

NativeResult retain_range(const CallContext &, CallArgs a) {
  Array &x = arr(a[0]);
  std::size_t from, count;
  if (!run_of(size_of(x), start_len(a), from, count))
    return Dynamic::from_array({});
  Array out, kept;
  // The run stays and the rest is returned, both in order: for [1, 2, 3, 4, 5], start 1 and length
  // 2, the array becomes [2, 3] and the result is [1, 4, 5].
  for (std::size_t i = 0; i < x.size(); ++i)
    (i >= from && i < from + count ? kept : out).push_back(std::move(x[i]));
  x = std::move(kept);
  return Dynamic::from_array(std::move(out));
}

} // namespace scrivel::array_fns
