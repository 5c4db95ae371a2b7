#include "scrivel/types/dynamic.h"

#include "scrivel/eval/data_sizes.h"
#include "scrivel/support/internal_error.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/reference_cells.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"
#include "scrivel/types/tagged_array_release.h"

#include <atomic>
#include <limits>
#include <unordered_set>

namespace scrivel {

Dynamic Dynamic::from_array(Array a) {
  Dynamic d(Kind::array);
  d.bits_.p = new Array(std::move(a));
  return d;
}
Dynamic Dynamic::from_blob(Blob b) {
  Dynamic d(Kind::blob);
  d.bits_.p = new Blob(std::move(b));
  return d;
}
Dynamic Dynamic::from_map(ScriptMap m) {
  Dynamic d(Kind::map);
  d.bits_.p = new ScriptMap(std::move(m));
  return d;
}
Dynamic Dynamic::from_fn_ptr(FnPtr f) {
  Dynamic d(Kind::fn_ptr);
  d.bits_.p = new FnPtr(std::move(f));
  return d;
}
Dynamic Dynamic::from_timestamp(Timestamp t) {
  Dynamic d(Kind::timestamp);
  d.bits_.p = new Timestamp(t);
  return d;
}
Dynamic Dynamic::from_host(std::unique_ptr<HostValue> h) {
  Dynamic d(Kind::host);
  d.bits_.p = h.release();
  return d;
}
Dynamic Dynamic::make_shared(Dynamic inner) {
  if (inner.is_shared() && !inner.as_shared().reference)
    return inner;
  ValueAccess access = inner.access();
  auto *cell = new SharedCell;
  cell->value = std::move(inner);
  Dynamic d(Kind::shared);
  d.set_access_flat(access);
  d.bits_.p = cell;
  return d;
}
Dynamic Dynamic::make_reference(Dynamic inner) {
  if (inner.is_shared() && inner.as_shared().reference)
    return inner;
  auto *cell = new SharedCell;
  cell->value = std::move(inner);
  cell->reference = true;
  register_reference(*cell);
  Dynamic d(Kind::shared);
  d.bits_.p = cell;
  return d;
}

namespace {
std::atomic<TaggedArrayRelease> tagged_array_release{nullptr};
} // namespace

void set_tagged_array_release(TaggedArrayRelease hook) noexcept {
  tagged_array_release.store(hook, std::memory_order_relaxed);
}

void Dynamic::release_slow() noexcept {
  switch (kind()) {
  case Kind::string:
    ImmutableString::release_raw_ptr(bits_.p);
    break;
  case Kind::array:
  case Kind::map:
    release_tree();
    if (is(Kind::array)) {
      if (tag() != 0)
        if (TaggedArrayRelease hook = tagged_array_release.load(std::memory_order_relaxed))
          hook(static_cast<Array *>(bits_.p));
      forget_array_measure(static_cast<Array *>(bits_.p));
      delete static_cast<Array *>(bits_.p);
    } else {
      delete static_cast<ScriptMap *>(bits_.p);
    }
    break;
  case Kind::blob:
    delete static_cast<Blob *>(bits_.p);
    break;
  case Kind::fn_ptr:
    delete static_cast<FnPtr *>(bits_.p);
    break;
  case Kind::timestamp:
    delete static_cast<Timestamp *>(bits_.p);
    break;
  case Kind::host:
    delete static_cast<HostValue *>(bits_.p);
    break;
  case Kind::shared: {
    auto *cell = static_cast<SharedCell *>(bits_.p);
    if (cell->rc == 1)
      release_tree();
    if (--cell->rc == 0) {
      unregister_reference(*cell);
      delete cell;
    }
    break;
  }
  default:
    break;
  }
  bits_.word = 0;
}

// Nested arrays, maps and last holds of shared cells are released from a list of the open
// containers, not by recursion, so that a deeply nested value cannot exhaust the stack when it
// goes. Each open container gives up its nested values one at a time: the list is as long as
// the value is deep, not as wide (a parsed document's array of a million objects).
void Dynamic::release_tree() noexcept {
  auto nested = [](const Dynamic &d) {
    return d.is(Kind::array) || d.is(Kind::map) || (d.is_shared() && d.as_shared().rc == 1);
  };
  // The next nested value of d from place i on, which i then passes; null when none is left.
  auto next_nested = [&nested](Dynamic &d, std::size_t &i) -> Dynamic * {
    if (d.is(Kind::array)) {
      Array &a = d.as_array();
      for (; i < a.size(); ++i)
        if (nested(a[i]))
          return &a[i++];
    } else if (d.is(Kind::map)) {
      auto &entries = d.as_map().entries_as_they_are();
      for (; i < entries.size(); ++i)
        if (nested(entries[i].value))
          return &entries[i++].value;
    } else if (d.is_shared() && d.as_shared().rc == 1 && i++ == 0 && nested(d.as_shared().value)) {
      return &d.as_shared().value;
    }
    return nullptr;
  };
  struct Open {
    Dynamic held;
    std::size_t next = 0;
  };
  std::vector<Open> open;
  std::size_t root_next = 0;
  try {
    for (;;) {
      Dynamic &d = open.empty() ? *this : open.back().held;
      std::size_t &i = open.empty() ? root_next : open.back().next;
      if (Dynamic *child = next_nested(d, i)) {
        Dynamic taken = std::move(*child);
        open.push_back(Open{std::move(taken)});
        continue;
      }
      if (open.empty())
        break;
      // Nothing nested is left in it: freeing it goes no deeper.
      open.pop_back();
    }
  } catch (...) {
    // Out of memory for the list: release the rest the ordinary way.
  }
}

Dynamic Dynamic::clone_slow() const {
  Dynamic d;
  d.head_ = head_ & ~access_mask;
  switch (kind()) {
  case Kind::string:
    ImmutableString::retain_raw(bits_.p);
    d.bits_ = bits_;
    break;
  case Kind::array:
    d.head_ = 0;
    {
      Array copy;
      copy.reserve(as_array().size());
      for (const Dynamic &e : as_array())
        copy.push_back(e.clone());
      d.bits_.p = new Array(std::move(copy));
      d.head_ = head_ & ~access_mask;
    }
    break;
  case Kind::blob:
    d.bits_.p = new Blob(as_blob());
    break;
  case Kind::map:
    d.head_ = 0;
    d.bits_.p = new ScriptMap(as_map().clone());
    d.head_ = head_ & ~access_mask;
    break;
  case Kind::fn_ptr:
    d.head_ = 0;
    d.bits_.p = new FnPtr(as_fn_ptr().clone());
    d.head_ = head_ & ~access_mask;
    break;
  case Kind::timestamp:
    d.bits_.p = new Timestamp(as_timestamp());
    break;
  case Kind::host:
    d.head_ = 0;
    d.bits_.p = as_host().clone_host().release();
    d.head_ = head_ & ~access_mask;
    break;
  case Kind::shared:
    // The count is 32 bits to keep the cell small; wrapping it would free a cell still held.
    if (as_shared().rc == std::numeric_limits<decltype(SharedCell::rc)>::max())
      internal_error("too many references to a shared value");
    ++as_shared().rc;
    d.bits_ = bits_;
    break;
  default:
    d.bits_ = bits_;
    break;
  }
  return d;
}

const Dynamic *Dynamic::peek_shared() const noexcept {
  if (!is_shared())
    return nullptr;
  const Dynamic *v = this;
  while (v->is_shared()) {
    // A reference cell is read while a method changes it: a read takes nothing from it.
    if (v->as_shared().writing() && !v->as_shared().reference)
      return nullptr;
    v = &v->as_shared().value;
  }
  return v;
}

Dynamic Dynamic::clone_shared_inner() const {
  const Dynamic *v = this;
  while (v->is_shared() && (!v->as_shared().writing() || v->as_shared().reference))
    v = &v->as_shared().value;
  return v->clone();
}

Dynamic Dynamic::flatten_shared() && {
  SharedCell &cell = as_shared();
  if (cell.reference)
    return std::move(*this);
  if (cell.rc == 1) {
    Dynamic inner = std::move(cell.value);
    reset();
    return std::move(inner).flatten();
  }
  if (cell.writing())
    return std::move(*this);
  // A variable's cell gives a copy of its value; a reference cell inside it stays shared.
  const Dynamic *v = &cell.value;
  while (v->is_shared() && !v->as_shared().reference && !v->as_shared().writing())
    v = &v->as_shared().value;
  Dynamic copy = v->clone();
  reset();
  return copy;
}

void Dynamic::set_inner_access(ValueAccess a) {
  if (is(Kind::array)) {
    for (Dynamic &e : as_array())
      e.set_access_mode(a);
  } else if (is(Kind::map)) {
    // A value made later keeps the access it is made with, as the inside of a shared cell does.
    for (auto &e : as_map().entries_as_they_are())
      e.value.set_access_mode(a);
  }
}

TypeId Dynamic::type_id() const noexcept {
  switch (kind()) {
  case Kind::unit:
    return type_ids::unit;
  case Kind::boolean:
    return type_ids::boolean;
  case Kind::string:
    return type_ids::string;
  case Kind::character:
    return type_ids::character;
  case Kind::integer:
    return type_ids::integer;
  case Kind::floating:
    return type_ids::floating;
  case Kind::array:
    return type_ids::array;
  case Kind::blob:
    return type_ids::blob;
  case Kind::map:
    return type_ids::map;
  case Kind::fn_ptr:
    return type_ids::fn_ptr;
  case Kind::timestamp:
    return type_ids::timestamp;
  case Kind::host:
    return as_host().host_type_id();
  case Kind::shared:
    return as_shared().value.type_id();
  }
  return type_ids::unit;
}

std::string_view kind_type_name(Kind k) noexcept {
  switch (k) {
  case Kind::unit:
    return "()";
  case Kind::boolean:
    return "bool";
  case Kind::string:
    return "string";
  case Kind::character:
    return "char";
  case Kind::integer:
    return "i64";
  case Kind::floating:
    return "f64";
  case Kind::array:
    return "array";
  case Kind::blob:
    return "blob";
  case Kind::map:
    return "map";
  case Kind::fn_ptr:
    return "Fn";
  case Kind::timestamp:
    return "timestamp";
  case Kind::host:
    return "host";
  case Kind::shared:
    return "shared";
  }
  return "()";
}

std::string_view Dynamic::type_name() const noexcept {
  if (is(Kind::host))
    return as_host().host_type_name();
  if (is_shared())
    return as_shared().writing() ? std::string_view("scrivel::types::SharedCell")
                                 : as_shared().value.type_name();
  return kind_type_name(kind());
}

std::string friendly_type_name(std::string_view full) {
  struct Pair {
    std::string_view full, short_name;
  };
  static constexpr Pair table[] = {
      {"INT", "i64"},
      {"FLOAT", "f64"},
      {"Map", "map"},
      {"Array", "array"},
      {"Blob", "blob"},
      {"FnPtr", "Fn"},
      {"ImmutableString", "string"},
      {"Instant", "timestamp"},
      {"ExclusiveRange", "range"},
      {"InclusiveRange", "range="},
      {"scrivel::types::immutable_string::ImmutableString", "string"},
      {"scrivel::types::fn_ptr::FnPtr", "Fn"},
      {"scrivel::packages::iter_basic::BitRange", "range"},
      {"scrivel::packages::iter_basic::CharsStream", "range"},
      {"std::string", "string"},
      {"std::string_view", "string"},
      {"scrivel::Array", "array"},
      {"scrivel::Blob", "blob"},
      {"scrivel::ScriptMap", "map"},
      {"scrivel::Timestamp", "timestamp"},
      {"scrivel::ExclusiveRange", "range"},
      {"scrivel::InclusiveRange", "range="},
  };
  for (const Pair &p : table)
    if (p.full == full)
      return std::string(p.short_name);
  if (full.starts_with("scrivel::packages::iter_basic::StepRange<") && full.ends_with(">"))
    return "range";
  if (full.starts_with("scrivel::"))
    return friendly_type_name(full.substr(9));
  return std::string(full);
}

namespace {

bool can_hash(const Dynamic &v, std::unordered_set<const void *> *seen) {
  switch (v.kind()) {
  case Kind::array:
    for (const Dynamic &e : v.as_array())
      if (!can_hash(e, seen))
        return false;
    return true;
  case Kind::map:
    for (const auto &e : v.as_map().entries())
      if (!can_hash(e.value, seen))
        return false;
    return true;
  case Kind::fn_ptr:
    if (v.as_fn_ptr().environment)
      return false;
    for (const Dynamic &e : v.as_fn_ptr().curried)
      if (!can_hash(e, seen))
        return false;
    return true;
  case Kind::timestamp:
    return false;
  case Kind::host: {
    TypeId id = v.as_host().host_type_id();
    return id == type_ids::exclusive_range || id == type_ids::inclusive_range ||
           is_sized_number(id);
  }
  case Kind::shared: {
    std::unordered_set<const void *> local;
    if (!seen)
      seen = &local;
    SharedCell &cell = v.as_shared();
    // The place holding the reference, not the cell: a cell held twice is no cycle.
    if (cell.writing() || !seen->insert(&v).second)
      return false;
    ++cell.borrow;
    bool ok = can_hash(cell.value, seen);
    --cell.borrow;
    return ok;
  }
  default:
    return true;
  }
}

} // namespace

bool dynamic_can_hash(const Dynamic &v) { return can_hash(v, nullptr); }

namespace {

// The holds of target inside v. A cell met on the way is marked, so that each is walked once
// (a table of the cells met cost more than the cells themselves for a large parsed document);
// unmark takes the marks off again along the same ways.
std::uint64_t refs_to(const Dynamic &v, const SharedCell *target) {
  switch (v.kind()) {
  case Kind::array: {
    std::uint64_t n = 0;
    for (const Dynamic &e : v.as_array())
      n += refs_to(e, target);
    return n;
  }
  case Kind::map: {
    std::uint64_t n = 0;
    for (const auto &e : v.as_map().entries_as_they_are())
      n += refs_to(e.value, target);
    return n;
  }
  case Kind::fn_ptr: {
    std::uint64_t n = 0;
    for (const Dynamic &e : v.as_fn_ptr().curried)
      n += refs_to(e, target);
    return n;
  }
  case Kind::shared: {
    SharedCell *cell = &v.as_shared();
    if (cell == target)
      return 1;
    if (cell->walk_mark)
      return 0;
    cell->walk_mark = true;
    return refs_to(cell->value, target);
  }
  default:
    return 0;
  }
}

void unmark(const Dynamic &v) noexcept {
  switch (v.kind()) {
  case Kind::array:
    for (const Dynamic &e : v.as_array())
      unmark(e);
    break;
  case Kind::map:
    for (const auto &e : v.as_map().entries_as_they_are())
      unmark(e.value);
    break;
  case Kind::fn_ptr:
    for (const Dynamic &e : v.as_fn_ptr().curried)
      unmark(e);
    break;
  case Kind::shared:
    if (SharedCell *cell = &v.as_shared(); cell->walk_mark) {
      cell->walk_mark = false;
      unmark(cell->value);
    }
    break;
  default:
    break;
  }
}

} // namespace

void break_self_cycle(Dynamic &v) noexcept {
  // A reference cell's other holders may be held from outside: its registry frees its cycles.
  if (!v.is_shared() || v.as_shared().reference)
    return;
  SharedCell &cell = v.as_shared();
  if (cell.rc < 2 || cell.borrow != 0)
    return;
  const bool only_inside = refs_to(cell.value, &cell) == cell.rc - 1;
  unmark(cell.value);
  if (only_inside) {
    Dynamic inner = std::move(cell.value);
    (void)inner;
  }
}

FnPtr FnPtr::clone() const {
  FnPtr f;
  f.fn_name = fn_name;
  f.curried.reserve(curried.size());
  for (const Dynamic &c : curried)
    f.curried.push_back(c.clone());
  f.script_body = script_body;
  f.native_body = native_body;
  f.environment = environment;
  f.label = label;
  return f;
}

template <> std::string_view ExclusiveRangeHost::host_type_name() const noexcept {
  return "scrivel::ExclusiveRange";
}
template <> std::string_view InclusiveRangeHost::host_type_name() const noexcept {
  return "scrivel::InclusiveRange";
}
template <> std::string_view U8Host::host_type_name() const noexcept { return "u8"; }

Dynamic dynamic_from_exclusive_range(std::int64_t start, std::int64_t end) {
  return Dynamic::from_host(std::make_unique<ExclusiveRangeHost>(ExclusiveRange{start, end}));
}
Dynamic dynamic_from_inclusive_range(std::int64_t start, std::int64_t end) {
  return Dynamic::from_host(
      std::make_unique<InclusiveRangeHost>(InclusiveRange{start, end, false}));
}
Dynamic dynamic_from_u8(std::uint8_t v) { return Dynamic::from_host(std::make_unique<U8Host>(v)); }

} // namespace scrivel
