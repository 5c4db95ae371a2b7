#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace scrivel {

// Stable, and safe whatever the comparison answers (a script callback need not be a
// consistent order): every step stays inside the buffers. Short lists by insertion, longer
// ones by a bottom-up merge. A comparison may be a script call: the insertion finds its place
// by halving, with about half the comparisons of a walk.
template <class T, class A, class Before> void stable_sort_by(std::vector<T, A> &v, Before before) {
  const std::size_t n = v.size();
  constexpr std::size_t run = 32;
  // Insertion sort of every run of up to 32, then merges of growing width.
  for (std::size_t lo = 0; lo < n; lo += run) {
    const std::size_t hi = std::min(lo + run, n);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      // After every element of [lo, i) that v[i] does not go before: equal ones keep their order.
      std::size_t a = lo, b = i;
      while (a < b) {
        const std::size_t m = a + (b - a) / 2;
        if (before(v[i], v[m]))
          b = m;
        else
          a = m + 1;
      }
      if (a < i) {
        T x = std::move(v[i]);
        std::move_backward(v.begin() + a, v.begin() + i, v.begin() + i + 1);
        v[a] = std::move(x);
      }
    }
  }
  if (n <= run)
    return;
  std::vector<T, A> tmp(n);
  for (std::size_t width = run; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        tmp[k++] = std::move(before(v[j], v[i]) ? v[j++] : v[i++]);
      while (i < mid)
        tmp[k++] = std::move(v[i++]);
      while (j < hi)
        tmp[k++] = std::move(v[j++]);
    }
    v.swap(tmp);
  }
}

} // namespace scrivel
