#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace selvor::platform {

// Runs fn to its end with a stack that holds `bytes` (address space; the system commits pages
// as they are touched): on the calling thread when its stack has that much left, else on a
// thread of its own that it waits for. Where no such thread can be made, fn runs on the
// calling thread. An exception fn throws comes back to the caller.
void run_with_stack(std::size_t bytes, const std::function<void()> &fn);

// A joinable thread whose stack holds `bytes`; the default stack where that cannot be had.
class StackThread {
public:
  StackThread(std::size_t bytes, std::move_only_function<void()> fn);
  StackThread(StackThread &&) noexcept;
  StackThread &operator=(StackThread &&) noexcept;
  StackThread(const StackThread &) = delete;
  StackThread &operator=(const StackThread &) = delete;
  // Joins a thread not joined yet.
  ~StackThread();
  bool joinable() const;
  void join();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace selvor::platform
