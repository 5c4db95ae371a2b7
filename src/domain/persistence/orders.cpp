/*
 * Renumbers siblings in strictly ascending order while leaving as many stored orders as possible
 * unchanged. kept_run picks the positions that keep their order, assign_orders fills those between
 * and after them, and fresh replaces all numbers when a gap is too narrow.
 */
#include "domain/persistence/orders.h"

#include <algorithm>

namespace selvor::persistence {
namespace {

std::vector<std::int64_t> fresh(std::size_t n) {
  std::vector<std::int64_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = 1000 * static_cast<std::int64_t>(i + 1);
  return out;
}

// Positions of one longest strictly increasing run among the set orders, ascending.
std::vector<std::size_t> kept_run(const std::vector<std::int64_t> &o) {
  std::vector<std::size_t> ends;
  std::vector<std::ptrdiff_t> previous(o.size(), -1);
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (o[i] <= 0)
      continue;
    // ends[k] is the position of the smallest order that closes a run of k + 1. An equal order
    // replaces instead of extending, which keeps the run strict. For 1000, 3000, 2000 the run is
    // positions 0 and 2.
    auto at = std::lower_bound(ends.begin(), ends.end(), o[i],
                               [&](std::size_t end, std::int64_t v) { return o[end] < v; });
    if (at != ends.begin())
      previous[i] = static_cast<std::ptrdiff_t>(*(at - 1));
    if (at == ends.end())
      ends.push_back(i);
    else
      *at = i;
  }
  std::vector<std::size_t> run;
  if (ends.empty())
    return run;
  for (auto at = static_cast<std::ptrdiff_t>(ends.back()); at >= 0; at = previous[at])
    run.push_back(static_cast<std::size_t>(at));
  std::reverse(run.begin(), run.end());
  return run;
}

} // namespace

std::vector<std::int64_t> assign_orders(const std::vector<std::int64_t> &o) {
  const auto run = kept_run(o);
  if (run.empty())
    return fresh(o.size());
  std::vector<std::int64_t> out(o.size());
  std::size_t next = 0;
  std::int64_t last = 0;
  for (std::size_t c : run) {
    const auto gap = static_cast<std::int64_t>(c - next);
    const std::int64_t v = o[c];
    if (gap > 0) {
      // Between 1000 and 1002 one order fits (step 1, giving 1001), but two do not, since 2 < 2
      // fails.
      if (!(gap < v - last))
        return fresh(o.size());
      const std::int64_t step = (v - last) / (gap + 1);
      for (std::int64_t k = 1; k <= gap; ++k)
        out[next + static_cast<std::size_t>(k - 1)] = last + k * step;
    }
    out[c] = v;
    last = v;
    next = c + 1;
  }
  for (std::int64_t k = 1; next < o.size(); ++next, ++k)
    out[next] = last + 1000 * k;
  return out;
}

} // namespace selvor::persistence
