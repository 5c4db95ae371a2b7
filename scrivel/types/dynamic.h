#pragma once

#include "scrivel/types/immutable_string.h"
#include "scrivel/types/value_meter.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace scrivel {

class Dynamic;
class ScriptMap;
struct FnPtr;
struct SharedCell;
class ReferenceRegistry;
class HostValue;

// Its slots count toward the thread's value meter.
using Array = std::vector<Dynamic, ItemAllocator<Dynamic>>;
using Blob = std::vector<std::uint8_t>;

// A reading of the monotonic clock.
struct Timestamp {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;
};

enum class Kind : std::uint8_t {
  unit = 0,
  boolean = 1,
  string = 2,
  character = 3,
  integer = 4,
  floating = 5,
  array = 6,
  blob = 7,
  map = 8,
  fn_ptr = 9,
  timestamp = 10,
  host = 11,
  shared = 12,
};

enum class ValueAccess : std::uint8_t { read_write = 0, read_only = 1 };

// Type identifiers: the word that call hashing feeds for a value's or a parameter's type. One
// 64-bit word, not two: it only has to tell the kinds apart and mix into a call's hash.
using TypeId = std::uint64_t;
namespace type_ids {
inline constexpr TypeId unit = 0x9e3779b97f4a7c15ull;
inline constexpr TypeId boolean = 0xbf58476d1ce4e5b9ull;
inline constexpr TypeId string = 0x94d049bb133111ebull;
inline constexpr TypeId character = 0x2545f4914f6cdd1dull;
inline constexpr TypeId integer = 0x6a09e667f3bcc908ull;
inline constexpr TypeId floating = 0xbb67ae8584caa73bull;
inline constexpr TypeId array = 0x3c6ef372fe94f82bull;
inline constexpr TypeId blob = 0xa54ff53a5f1d36f1ull;
inline constexpr TypeId map = 0x510e527fade682d1ull;
inline constexpr TypeId fn_ptr = 0x9b05688c2b3e6c1full;
inline constexpr TypeId timestamp = 0x1f83d9abfb41bd6bull;
inline constexpr TypeId any = 0x5be0cd19137e2179ull;
} // namespace type_ids

// The value of every script layer: sixteen bytes, a kind tag and one payload word. Moves are
// two word copies; copies are explicit (clone) so that no container is copied by accident.
class Dynamic {
public:
  Dynamic() noexcept { bits_.word = 0; }
  Dynamic(const Dynamic &) = delete;
  Dynamic &operator=(const Dynamic &) = delete;
  [[gnu::always_inline]] Dynamic(Dynamic &&other) noexcept
      : head_(other.head_), bits_(other.bits_) {
    other.head_ = 0;
  }
  [[gnu::always_inline]] Dynamic &operator=(Dynamic &&other) noexcept {
    if (this != &other) {
      reset();
      head_ = other.head_;
      bits_ = other.bits_;
      other.head_ = 0;
    }
    return *this;
  }
  ~Dynamic() { reset(); }

  // Becomes unit, releasing what it held (a plain unit is left as it is).
  [[gnu::always_inline]] void clear() noexcept {
    if (head_ != 0) {
      reset();
      bits_.word = 0;
    }
  }

  static Dynamic from_bool(bool b) noexcept {
    Dynamic d(Kind::boolean);
    d.head_ |= b ? 0x100 : 0;
    return d;
  }
  static Dynamic from_int(std::int64_t i) noexcept {
    Dynamic d(Kind::integer);
    d.bits_.i = i;
    return d;
  }
  static Dynamic from_float(double f) noexcept {
    Dynamic d(Kind::floating);
    d.bits_.f = f;
    return d;
  }
  static Dynamic from_char(char32_t c) noexcept {
    Dynamic d(Kind::character);
    d.bits_.c = c;
    return d;
  }
  static Dynamic from_string(ImmutableString s) noexcept {
    Dynamic d(Kind::string);
    d.bits_.p = s.release_raw();
    return d;
  }
  static Dynamic from_text(std::string_view s) { return from_string(ImmutableString(s)); }
  static Dynamic from_array(Array a);
  static Dynamic from_blob(Blob b);
  static Dynamic from_map(ScriptMap m);
  static Dynamic from_fn_ptr(FnPtr f);
  static Dynamic from_timestamp(Timestamp t);
  static Dynamic from_host(std::unique_ptr<HostValue> h);
  // Moves the value into a new shared cell (the variable keeps its access, tag 0); a
  // reference cell gets a cell of its own around it, so that the variable can be rebound.
  static Dynamic make_shared(Dynamic inner);
  // Moves the value into a new reference cell: a value with identity, which copies share and
  // flattening keeps (the objects of a language whose containers are references).
  static Dynamic make_reference(Dynamic inner);

  Kind kind() const noexcept { return static_cast<Kind>(head_ & 0xff); }
  bool is(Kind k) const noexcept { return kind() == k; }
  bool is_unit() const noexcept { return kind() == Kind::unit; }
  bool is_int() const noexcept { return kind() == Kind::integer; }
  bool is_float() const noexcept { return kind() == Kind::floating; }
  bool is_bool() const noexcept { return kind() == Kind::boolean; }
  bool is_string() const noexcept { return kind() == Kind::string; }
  bool is_shared() const noexcept { return kind() == Kind::shared; }
  inline bool is_reference() const noexcept;

  bool as_bool() const noexcept { return (head_ >> 8) & 0xff; }
  std::int64_t as_int() const noexcept { return bits_.i; }
  std::int64_t &int_ref() noexcept { return bits_.i; }
  double as_float() const noexcept { return bits_.f; }
  double &float_ref() noexcept { return bits_.f; }
  char32_t as_char() const noexcept { return bits_.c; }
  const ImmutableString &as_string() const noexcept { return ImmutableString::view_raw(bits_.p); }
  ImmutableString &string_ref() noexcept { return reinterpret_cast<ImmutableString &>(bits_.p); }
  Array &as_array() const noexcept { return *static_cast<Array *>(bits_.p); }
  Blob &as_blob() const noexcept { return *static_cast<Blob *>(bits_.p); }
  ScriptMap &as_map() const noexcept { return *static_cast<ScriptMap *>(bits_.p); }
  FnPtr &as_fn_ptr() const noexcept { return *static_cast<FnPtr *>(bits_.p); }
  Timestamp &as_timestamp() const noexcept { return *static_cast<Timestamp *>(bits_.p); }
  HostValue &as_host() const noexcept { return *static_cast<HostValue *>(bits_.p); }
  SharedCell &as_shared() const noexcept { return *static_cast<SharedCell *>(bits_.p); }

  void set_bool(bool b) noexcept { head_ = (head_ & ~std::uint64_t{0xff00}) | (b ? 0x100 : 0); }

  ValueAccess access() const noexcept { return static_cast<ValueAccess>((head_ >> 16) & 0xff); }
  bool is_read_only() const noexcept { return (head_ & access_mask) != 0; }
  // Of kind k, read-write and without a user tag: what a fresh value of that kind is.
  bool is_plain(Kind k) const noexcept { return head_ == static_cast<std::uint64_t>(k); }
  // Of kind k and not read-only, in one test.
  bool is_writable(Kind k) const noexcept {
    return (head_ & (std::uint64_t{0xff} | access_mask)) == static_cast<std::uint64_t>(k);
  }
  void set_access_flat(ValueAccess a) noexcept {
    head_ = (head_ & ~access_mask) | (std::uint64_t(static_cast<std::uint8_t>(a)) << 16);
  }
  // Sets the access of this value and of the elements and map values inside it.
  Dynamic &set_access_mode(ValueAccess a) {
    set_access_flat(a);
    if (is(Kind::array) || is(Kind::map))
      set_inner_access(a);
    return *this;
  }
  std::int32_t tag() const noexcept { return static_cast<std::int32_t>(head_ >> 32); }
  void set_tag(std::int32_t t) noexcept {
    head_ = (head_ & 0xffffffffull) | (std::uint64_t(static_cast<std::uint32_t>(t)) << 32);
  }

  // A copy: read-write, same user tag; strings and shared cells are shared by count.
  [[gnu::always_inline]] Dynamic clone() const {
    if (is_scalar()) {
      Dynamic d;
      d.head_ = head_ & ~access_mask;
      d.bits_ = bits_;
      return d;
    }
    return clone_slow();
  }
  // unit, bool, char, int and float: no payload to own.
  // One test of a bit per kind: every value's release asks this.
  bool is_scalar() const noexcept {
    static_assert(static_cast<int>(Kind::shared) < 64);
    constexpr std::uint64_t scalar_kinds =
        (1u << static_cast<int>(Kind::unit)) | (1u << static_cast<int>(Kind::boolean)) |
        (1u << static_cast<int>(Kind::character)) | (1u << static_cast<int>(Kind::integer)) |
        (1u << static_cast<int>(Kind::floating));
    return (scalar_kinds >> (head_ & 63)) & 1;
  }
  // Without its outer shared cell where that can be done; a reference cell stays.
  Dynamic flatten() && {
    if (!is_shared())
      return std::move(*this);
    return std::move(*this).flatten_shared();
  }
  Dynamic flatten_shared() &&;
  // A copy of the value inside nested shared cells.
  Dynamic clone_shared_inner() const;

  TypeId type_id() const noexcept;
  // Full type name; lives for the whole run.
  std::string_view type_name() const noexcept;

  // Reads through nested shared cells, none of them being written; null otherwise.
  const Dynamic *peek_shared() const noexcept;

private:
  explicit Dynamic(Kind k) noexcept : head_(static_cast<std::uint64_t>(k)) { bits_.word = 0; }
  [[gnu::always_inline]] void reset() noexcept {
    if (!is_scalar())
      release_slow();
    head_ = 0;
  }
  void release_slow() noexcept;
  void release_tree() noexcept;
  Dynamic clone_slow() const;
  void set_inner_access(ValueAccess a);

  // kind (byte 0), bool flag (byte 1), access (byte 2), user tag (bytes 4 to 7): one word so
  // that copies and tests stay in registers.
  std::uint64_t head_ = 0;
  static constexpr std::uint64_t access_mask = std::uint64_t{0xff} << 16;
  union Bits {
    std::uint64_t word;
    std::int64_t i;
    double f;
    char32_t c;
    void *p;
  } bits_;
};

static_assert(sizeof(Dynamic) == 16, "Dynamic is two words");

// Shared storage for `share`d variables and closures' captures, and the reference cells of
// by-reference containers.
struct SharedCell {
  std::uint32_t rc = 1;
  // 0 free, n > 0 readers, -1 one writer.
  std::int32_t borrow = 0;
  Dynamic value;
  // A reference cell made during a run that keeps count of its cells (reference_cells.h), and
  // its place among them.
  ReferenceRegistry *registry = nullptr;
  std::uint32_t registry_slot = 0;
  bool reference = false;
  // Set only during a walk of break_self_cycle.
  bool walk_mark = false;
  bool writing() const noexcept { return borrow < 0; }
};

// A parsed document makes one cell per object and array.
static_assert(sizeof(SharedCell) == 40);

inline bool Dynamic::is_reference() const noexcept { return is_shared() && as_shared().reference; }

// Values of host-registered types (sized numbers, ranges, the host's own objects).
class HostValue {
public:
  virtual ~HostValue() = default;
  virtual TypeId host_type_id() const noexcept = 0;
  virtual std::string_view host_type_name() const noexcept = 0;
  virtual std::unique_ptr<HostValue> clone_host() const = 0;
};

// Before a variable's value is released: a shared cell whose only other holders are inside
// its own value (a closure that captured itself) would never be freed; its value is dropped
// so that the cell goes with the variable.
void break_self_cycle(Dynamic &v) noexcept;

std::string_view kind_type_name(Kind k) noexcept;
// The short type name used in messages ("i64", "string", "range", ...).
std::string friendly_type_name(std::string_view full);
bool dynamic_can_hash(const Dynamic &v);

} // namespace scrivel
