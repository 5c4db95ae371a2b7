#pragma once

#include <cstdint>
#include <string>

namespace selvor::shell {

// The kinds of tab of the title-bar strip, in their tag order.
enum class TabKind : std::uint8_t {
  request,
  runner,
  extensions,
  uncommitted_changes,
  git_graph,
  none,
};

// The identity of one tab of the strip; request and runner tabs carry their id.
struct TabKey {
  TabKind kind = TabKind::none;
  std::string id;

  static TabKey request(std::string id) { return {TabKind::request, std::move(id)}; }
  static TabKey runner(std::string id) { return {TabKind::runner, std::move(id)}; }
  static TabKey of(TabKind kind) { return {kind, {}}; }
  bool is_none() const { return kind == TabKind::none; }
  friend bool operator==(const TabKey &a, const TabKey &b) {
    if (a.kind != b.kind)
      return false;
    return (a.kind != TabKind::request && a.kind != TabKind::runner) || a.id == b.id;
  }
};

} // namespace selvor::shell
