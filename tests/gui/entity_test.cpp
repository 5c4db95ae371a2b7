/*
 * Checks how entities owned by a TestApp are lent out, observed and released. Each test creates
 * Counter entities, drives them through their handles, and ends some handles early with an inner
 * block. Expectations follow the outermost update directly, with no clock step between, so
 * observers and subscribers must have run by the time it returns.
 */
#include "gui/core/app.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui;

namespace {

struct Counter {
  int value = 0;
};
struct Changed {
  int to;
};
struct Other {};

TEST(Entity, WeakHandleFailsOnceReleased) {
  TestApp t;
  WeakEntity<Counter> weak;
  {
    auto e = t.app().create<Counter>();
    weak = e.downgrade();
    // The upgraded handle is a temporary that dies with this statement, so e stays the only owner
    // and the closing brace releases the entity.
    ASSERT_TRUE(weak.upgrade().has_value());
    EXPECT_TRUE(t.app().alive(e.id()));
  }
  auto r = weak.upgrade();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "entity released");
  EXPECT_FALSE(weak.update([](Counter &, Context<Counter> &) {}).has_value());
}

TEST(Entity, NestedUpdateOfTheSameEntityIsRefused) {
  TestApp t;
  auto e = t.app().create<Counter>();
  auto other = t.app().create<Counter>();
  std::string inner_error;
  auto r = e.update([&](Counter &c, Context<Counter> &) {
    c.value = 1;
    // The refused call returns an error without running its lambda: value stays 1, not 99, and the
    // outer update goes on to return that 1 through r.
    auto again = e.update([](Counter &c2, Context<Counter> &) { c2.value = 99; });
    if (!again)
      inner_error = again.error().message;
    // Another entity can be updated meanwhile.
    EXPECT_TRUE(other.update([](Counter &o, Context<Counter> &) { o.value = 5; }).has_value());
    return c.value;
  });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 1);
  EXPECT_EQ(inner_error, "entity is already being updated");
  EXPECT_EQ(e.read().value, 1);
  EXPECT_EQ(other.read().value, 5);
  // The lease ends with the update.
  EXPECT_TRUE(e.update([](Counter &c, Context<Counter> &) { c.value = 2; }).has_value());
}

TEST(Entity, ObserversRunAfterTheUpdateThatNotified) {
  TestApp t;
  auto source = t.app().create<Counter>();
  auto watcher = t.app().create<Counter>();
  std::vector<int> seen;
  // Lives outside the update so that the observation outlasts the callback that makes it.
  Subscription sub;
  (void)watcher.update([&](Counter &, Context<Counter> &cx) {
    sub = cx.observe(source, [&](Counter &self, Context<Counter> &) {
      // The source's lease has ended, so it can be read and updated here.
      seen.push_back(source.read().value);
      ++self.value;
      EXPECT_TRUE(source.update([](Counter &, Context<Counter> &) {}).has_value());
    });
  });
  (void)source.update([](Counter &c, Context<Counter> &cx) {
    c.value = 7;
    cx.notify();
    // Set after notify, yet the observer reads 8 and not 7, and only once, because its call waits
    // for the update to end.
    c.value = 8;
  });
  EXPECT_EQ(seen, std::vector<int>{8});
  EXPECT_EQ(watcher.read().value, 1);
  sub.reset();
  source.notify();
  EXPECT_EQ(seen.size(), 1u);
}

TEST(Entity, SubscribersGetTypedEventsAndMayDropThemselves) {
  TestApp t;
  auto emitter = t.app().create<Counter>();
  auto listener = t.app().create<Counter>();
  std::vector<int> got;
  Subscription sub;
  (void)listener.update([&](Counter &, Context<Counter> &cx) {
    sub = cx.subscribe<Changed>(emitter, [&](Counter &, const Changed &e, Context<Counter> &) {
      got.push_back(e.to);
      // Of the events 1, 2 and 3, the second returns drop, so 3 is not delivered although sub is
      // still held.
      return e.to >= 2 ? Keep::drop : Keep::yes;
    });
  });
  for (int i = 1; i <= 3; ++i)
    (void)emitter.update([&](Counter &, Context<Counter> &cx) {
      cx.emit(Other{});
      cx.emit(Changed{i});
    });
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

TEST(Entity, ObserverOfAReleasedEntityDropsItself) {
  TestApp t;
  auto source = t.app().create<Counter>();
  int calls = 0;
  {
    auto watcher = t.app().create<Counter>();
    (void)watcher.update([&](Counter &, Context<Counter> &cx) {
      // Once detached, the observation ends only with the watcher, whose one handle goes at the
      // brace: the first notify counts, the second does not.
      cx.observe(source, [&](Counter &, Context<Counter> &) { ++calls; }).detach();
    });
    source.notify();
  }
  source.notify();
  EXPECT_EQ(calls, 1);
}

TEST(Entity, ReleaseCallbackRunsOnce) {
  TestApp t;
  int released = 0;
  {
    auto e = t.app().create<Counter>();
    t.app().on_release(e.id(), [&] { ++released; });
    // A second handle to the same entity: the callback must still run once.
    auto copy = e; // NOLINT(performance-unnecessary-copy-initialization)
  }
  // Both handles end at the brace, and only the last to go releases the entity.
  EXPECT_EQ(released, 1);
}

} // namespace
