/*
 * Drives one text input in a test app: edit() runs a change and then lets the app settle, and a
 * subscription records the events for the test to read.
 */
#pragma once

#include "gui/testing/test_app.h"
#include "input/text_input.h"

#include <string>
#include <vector>

namespace selvor::input::testing {

// One field in a headless app, with the events it emitted.
struct InputFixture {
  gui::TestApp app;
  gui::Entity<TextInput> input;
  std::vector<TextInputEvent> events;
  // Declared last, so it is destroyed before the events its callback writes to.
  gui::Subscription sub;

  explicit InputFixture(TextInputOptions options = {}) {
    input = new_text_input(app.app(), std::move(options));
    // The callback holds this, so the fixture must stay where it was built.
    sub = app.app().subscribe_id(input.id(), typeid(TextInputEvent), [this](const void *e) {
      events.push_back(*static_cast<const TextInputEvent *>(e));
      return gui::Keep::yes;
    });
  }

  template <class F> void edit(F fn) {
    (void)input.update([&](TextInput &t, TextInput::Cx &cx) { fn(t, cx); });
    app.run_until_parked();
  }
  const TextInput &get() const { return input.read(); }
  std::vector<TextInputEventKind> kinds() const {
    std::vector<TextInputEventKind> out;
    out.reserve(events.size());
    for (auto &e : events)
      out.push_back(e.kind);
    return out;
  }
};

} // namespace selvor::input::testing
