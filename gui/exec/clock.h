#pragma once

#include <chrono>
#include <compare>

namespace gui {

using Duration = std::chrono::nanoseconds;

// A point on the monotonic clock of the framework.
struct Instant {
  Duration since_origin{};
  friend Instant operator+(Instant a, Duration d) { return {a.since_origin + d}; }
  friend Duration operator-(Instant a, Instant b) { return a.since_origin - b.since_origin; }
  friend auto operator<=>(const Instant &, const Instant &) = default;
};

class Clock {
public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

// The steady clock of the machine.
class SystemClock final : public Clock {
public:
  Instant now() const override;
};

} // namespace gui
