#pragma once

#include "gui/exec/clock.h"

namespace gui {

// A clock that moves only when a test moves it.
class FakeClock final : public Clock {
public:
  Instant now() const override { return now_; }
  void advance(Duration d) { now_ = now_ + d; }
  void set(Instant t) { now_ = t; }

private:
  Instant now_{std::chrono::seconds(1000)};
};

} // namespace gui
