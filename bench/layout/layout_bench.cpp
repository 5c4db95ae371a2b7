// One frame of layout: rebuilding the tree in a reused Tree and computing it, for a
// synthetic window (title bar, sidebar, tab strip, form rows of text) of about N nodes.
#include "gui/layout/tree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace gui::layout;

Extent text(void *ctx, const MeasureQuery &q) {
  float natural = static_cast<float>(reinterpret_cast<std::uintptr_t>(ctx));
  float w = q.known_width ? *q.known_width : natural;
  if (q.available_width.is_definite())
    w = std::min(w, q.available_width.value);
  if (q.available_width.kind == AvailableSpace::Kind::min_content)
    w = 40;
  return {w, natural > w ? 40.f : 20.f};
}

NodeId label(Tree &t, int i) {
  Style s;
  s.padding = {2, 4, 2, 4};
  // The context carries the text's width, never followed as a pointer.
  return t.add_measured(s, text,
                        reinterpret_cast<void *>( // NOLINT(performance-no-int-to-ptr)
                            std::uintptr_t(30 + (i * 37) % 200)));
}

// A row of a key-value table: checkbox, two growing fields, a delete button.
NodeId row(Tree &t, int i) {
  Style box;
  box.width = box.height = Length::px(16);
  box.flex_shrink = 0;
  Style field;
  field.flex_grow = 1;
  field.flex_basis = Length::px(0);
  field.min_width = Length::px(0);
  field.border = {1, 1, 1, 1};
  field.overflow_x = Overflow::hidden;
  NodeId kids[] = {t.add(box), t.add(field, {label(t, i)}), t.add(field, {label(t, i + 1)}),
                   t.add(box)};
  Style r;
  r.align_items = AlignItems::center;
  r.column_gap = 8;
  r.padding = {2, 8, 2, 8};
  return t.add(r, kids);
}

NodeId window(Tree &t, int rows) {
  std::vector<NodeId> body;
  Style tabs;
  tabs.overflow_x = Overflow::hidden;
  tabs.height = Length::px(36);
  std::vector<NodeId> tab_ids;
  for (int i = 0; i < 8; ++i) {
    Style tab;
    tab.flex_basis = Length::px(190);
    tab.min_width = Length::px(112);
    tab.padding = {0, 10, 0, 10};
    tab.align_items = AlignItems::center;
    tab_ids.push_back(t.add(tab, {label(t, i)}));
  }
  body.push_back(t.add(tabs, tab_ids));
  std::vector<NodeId> list;
  list.reserve(rows);
  for (int i = 0; i < rows; ++i)
    list.push_back(row(t, i));
  Style scroll;
  scroll.flex_direction = FlexDirection::column;
  scroll.flex_grow = 1;
  scroll.min_height = Length::px(0);
  scroll.overflow_y = Overflow::scroll;
  body.push_back(t.add(scroll, list));
  Style main;
  main.flex_direction = FlexDirection::column;
  main.flex_grow = 1;
  main.min_width = Length::px(0);
  NodeId content = t.add(main, body);

  std::vector<NodeId> side;
  side.reserve(40);
  for (int i = 0; i < 40; ++i)
    side.push_back(label(t, i));
  Style sidebar;
  sidebar.flex_direction = FlexDirection::column;
  sidebar.width = Length::px(240);
  sidebar.flex_shrink = 0;
  sidebar.overflow_y = Overflow::scroll;
  NodeId bar = t.add(sidebar, side);

  Style middle;
  middle.flex_grow = 1;
  middle.min_height = Length::px(0);
  NodeId mid = t.add(middle, {bar, content});
  Style title;
  title.height = Length::px(40);
  title.align_items = AlignItems::center;
  NodeId top = t.add(title, {label(t, 0)});
  Style root;
  root.flex_direction = FlexDirection::column;
  return t.add(root, {top, mid});
}

void frame(benchmark::State &state) {
  int rows = static_cast<int>(state.range(0));
  Tree tree;
  for (auto _ : state) {
    tree.clear();
    NodeId root = window(tree, rows);
    tree.compute(root, {1040, 720});
    benchmark::DoNotOptimize(tree.box(root));
  }
  state.counters["nodes"] = static_cast<double>(tree.size());
}
BENCHMARK(frame)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
