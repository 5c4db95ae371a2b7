#pragma once

#include <functional>
#include <utility>

namespace gui {

// Ends an observation or subscription when dropped.
class [[nodiscard]] Subscription {
public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription &&o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  Subscription &operator=(Subscription &&o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  ~Subscription() { reset(); }
  // Keeps the callback for as long as its target lives.
  void detach() { cancel_ = {}; }
  void reset() {
    if (auto c = std::exchange(cancel_, {}))
      c();
  }

private:
  std::function<void()> cancel_;
};

// What an observer or subscriber answers: keep receiving, or drop itself.
enum class Keep { yes, drop };

} // namespace gui
