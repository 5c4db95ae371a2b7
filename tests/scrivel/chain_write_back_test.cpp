// Values that a host type's getter or indexer hands out are copies: a chain that changes one
// writes it back through the setter or indexer, and a chain that only reads it writes nothing.
#include "scrivel/api/engine.h"
#include "scrivel/func/native_fn.h"
#include "scrivel/module/script_module.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

constexpr TypeId bag_type = 0x51ed27a9c8f3b601ull;

// A host value with an array behind the property `items` (getter and setter), a read-only
// view `snapshot` (getter only) and an indexer over named slots.
class Bag final : public HostValue {
public:
  TypeId host_type_id() const noexcept override { return bag_type; }
  std::string_view host_type_name() const noexcept override { return "Bag"; }
  std::unique_ptr<HostValue> clone_host() const override {
    auto b = std::make_unique<Bag>();
    b->items = items.clone();
    b->slot = slot.clone();
    return b;
  }
  Dynamic items = Dynamic::from_array({});
  Dynamic slot = Dynamic::from_array({});
};

constexpr TypeId box_type = 0x7c15f0e2a4d9b803ull;

// A getter and nothing to write with.
class Box final : public HostValue {
public:
  TypeId host_type_id() const noexcept override { return box_type; }
  std::string_view host_type_name() const noexcept override { return "Box"; }
  std::unique_ptr<HostValue> clone_host() const override { return std::make_unique<Box>(); }
};

int setter_calls = 0;

Bag &bag_of(Dynamic *v) { return static_cast<Bag &>(v->as_host()); }

void register_bag(Engine &engine) {
  static constexpr NativeFnDesc table[] = {
      {"bag",
       [](const CallContext &, CallArgs) -> NativeResult {
         return Dynamic::from_host(std::make_unique<Bag>());
       },
       fn_flags::global_ns,
       0,
       {}},
      {"get$items",
       [](const CallContext &, CallArgs a) -> NativeResult { return bag_of(a[0]).items.clone(); },
       fn_flags::method | fn_flags::pure | fn_flags::global_ns,
       1,
       {bag_type}},
      {"set$items",
       [](const CallContext &, CallArgs a) -> NativeResult {
         ++setter_calls;
         bag_of(a[0]).items = std::move(*a[1]);
         return Dynamic();
       },
       fn_flags::method | fn_flags::global_ns,
       2,
       {bag_type, type_ids::any}},
      {"get$snapshot",
       [](const CallContext &, CallArgs a) -> NativeResult { return bag_of(a[0]).items.clone(); },
       fn_flags::method | fn_flags::pure | fn_flags::global_ns,
       1,
       {bag_type}},
      {"index$get$",
       [](const CallContext &, CallArgs a) -> NativeResult { return bag_of(a[0]).slot.clone(); },
       fn_flags::method | fn_flags::pure | fn_flags::global_ns,
       2,
       {bag_type, type_ids::any}},
      {"index$set$",
       [](const CallContext &, CallArgs a) -> NativeResult {
         ++setter_calls;
         bag_of(a[0]).slot = std::move(*a[2]);
         return Dynamic();
       },
       fn_flags::method | fn_flags::global_ns,
       3,
       {bag_type, type_ids::any, type_ids::any}},
      // A second name for the indexer's slot, with a getter and a setter.
      {"get$held",
       [](const CallContext &, CallArgs a) -> NativeResult { return bag_of(a[0]).slot.clone(); },
       fn_flags::method | fn_flags::pure | fn_flags::global_ns,
       1,
       {bag_type}},
      {"set$held",
       [](const CallContext &, CallArgs a) -> NativeResult {
         bag_of(a[0]).slot = std::move(*a[1]);
         return Dynamic();
       },
       fn_flags::method | fn_flags::global_ns,
       2,
       {bag_type, type_ids::any}},
      {"+=",
       [](const CallContext &, CallArgs a) -> NativeResult {
         bag_of(a[0]).items.as_array().push_back(a[1]->clone());
         return Dynamic();
       },
       fn_flags::method | fn_flags::global_ns,
       2,
       {bag_type, type_ids::integer}},
      {"box",
       [](const CallContext &, CallArgs) -> NativeResult {
         return Dynamic::from_host(std::make_unique<Box>());
       },
       fn_flags::global_ns,
       0,
       {}},
      {"get$list",
       [](const CallContext &, CallArgs) -> NativeResult { return Dynamic::from_array({}); },
       fn_flags::method | fn_flags::pure | fn_flags::global_ns,
       1,
       {box_type}},
      {"setter_calls",
       [](const CallContext &, CallArgs) -> NativeResult {
         return Dynamic::from_int(setter_calls);
       },
       fn_flags::global_ns | fn_flags::volatile_,
       0,
       {}},
  };
  engine.global_module().register_natives(table);
}

class ChainWriteBack : public ::testing::TestWithParam<Case> {};

TEST_P(ChainWriteBack, ChangesReachTheHostValue) {
  Engine engine;
  register_bag(engine);
  setter_calls = 0;
  EXPECT_EQ(run(GetParam().script, engine), GetParam().expected) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Getters, ChainWriteBack,
    ::testing::Values(
        // A changing method and an element assignment go back through the setter.
        Case{"let b = bag(); b.items.push(3); b.items.push(4); [b.items, setter_calls()]",
             "[[3, 4], 2]"},
        Case{"let b = bag(); b.items.push(1); b.items[0] = 5; [b.items, setter_calls()]",
             "[[5], 2]"},
        // Reading, or a method that does not change its object, writes nothing back.
        Case{"let b = bag(); b.items.push(1); let n = b.items.len(); let x = b.items[0]; "
             "[n, x, setter_calls()]",
             "[1, 1, 1]"},
        // Without a setter (and with an indexer that ignores the name) the change lands in the
        // slot the indexer serves, as a write through the property would.
        Case{"let b = bag(); b.snapshot.push(9); [b.items, b.snapshot, b[\"any\"]]",
             "[[], [], [9]]"},
        // The indexer's value is written back the same way.
        Case{"let b = bag(); b[\"k\"].push(7); b[\"k\"].push(8); [b[\"k\"], setter_calls()]",
             "[[7, 8], 2]"},
        // A compound assignment through the indexer works on the indexer's value, also for a
        // property the type has no getter or setter of.
        Case{"let b = bag(); b[\"k\"] = [1]; b[\"k\"] += [2]; b[\"k\"]", "[1, 2]"},
        Case{"let b = bag(); b.other = [1]; b.other += [2]; b.other", "[1, 2]"},
        // A type's own compound operator, into an element as into a variable.
        Case{"let b = bag(); b += 1; let a = [bag()]; a[0] += 2; [b.items, a[0].items]",
             "[[1], [2]]"},
        // And into a property's value (a bag, which has "+=" but no "+"), which then goes back
        // through the setter; likewise through the indexer.
        Case{"let b = bag(); b.held = bag(); b.held += 3; b.held += 4; b.held.items", "[3, 4]"},
        Case{"let b = bag(); b[\"k\"] = bag(); b[\"k\"] += 5; b[\"k\"].items", "[5]"},
        // A change a method made goes back even when a null-safe step ends the chain.
        Case{"let b = bag(); b.items.push(1); b.items.clear()?.len; [b.items, setter_calls()]",
             "[[], 2]"},
        // Neither setter nor indexer: the change stays on the copy, without an error.
        Case{"let x = box(); let n = x.list.push(1); [x.list, n]", "[[], ()]"},
        // A bag inside an array: the element changes in place, its property through the setter.
        Case{"let a = [bag()]; a[0].items.push(2); a[0].items", "[2]"}));

// A host value's property with no getter reads through its indexer; where neither reads it, the
// error is the getter's. Both count the same operations, a progress callback seeing each.
TEST(HostProperties, ReadThroughTheIndexerElseFailAsTheGetter) {
  const Case cases[] = {
      {"let b = bag(); b[\"k\"] = 7; [b.other, b.items]", "[7, []]"},
      {"let b = bag(); b.items = [1]; b.items", "[1]"},
      {"box().other",
       "error: Unknown property 'other' - a getter is not registered for type 'Box' (line 1, "
       "position 7)"},
      {"let x = 5; x.foo",
       "error: Unknown property 'foo' - a getter is not registered for type 'i64' (line 1, "
       "position 14)"},
  };
  for (const Case &c : cases) {
    Engine engine;
    register_bag(engine);
    EXPECT_EQ(run(c.script, engine), c.expected) << c.script;
  }
  const std::pair<const char *, std::uint64_t> counted[] = {
      {"let b = bag(); b.other; b.other", 13}, {"box().other", 6}, {"box().list", 5}};
  for (const auto &[script, expected] : counted) {
    Engine engine;
    register_bag(engine);
    std::uint64_t total = 0;
    engine.on_progress = [&](std::uint64_t ops) -> std::optional<Dynamic> {
      total = ops;
      return std::nullopt;
    };
    (void)engine.eval(script);
    EXPECT_EQ(total, expected) << script;
  }
}

} // namespace
} // namespace scrivel
