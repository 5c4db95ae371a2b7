/*
 * Checks how the variables of a request's surroundings become the scopes used for lookup.
 * build_layer_map turns the rows of one tier into a map with one value per key, and
 * variable_scopes_from_context does this for the tiers of a whole context, merging the two
 * selected environments into one. Declared kinds are gathered beside the values, keyed by tier and
 * name.
 */
#include "domain/exchange/variable_scopes_from_context.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// The defaults describe an ordinary row: shared, enabled and with no declared kind, so a case
// names only what differs.
EnvVar row(std::string key, std::string value, bool local = false, bool enabled = true,
           std::optional<EnvVarKind> kind = std::nullopt) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.local = local;
  v.enabled = enabled;
  v.kind = kind;
  return v;
}

std::vector<OrderedStringMap::Entry> entries(const OrderedStringMap &m) { return m.entries(); }

TEST(VariableScopesFromContext, RowSelection) {
  struct Case {
    std::vector<EnvVar> rows;
    std::string winner;
  };
  // A local row beats a shared one wherever it stands, and among equals the first wins: with 1
  // shared, then 2 and 3 local, the result is 2. Disabled rows do not take part.
  const Case cases[] = {
      {{row("a", "1"), row("a", "2", true), row("a", "3", true)}, "2"},
      {{row("a", "1", true), row("a", "2", true)}, "1"},
      {{row("a", "1", false, false), row("a", "2")}, "2"},
      {{row("a", "1"), row("a", "2")}, "1"},
  };
  for (const Case &c : cases) {
    // Starts empty for each case, so that kinds from one case cannot carry over into the next.
    VariableKinds kinds;
    auto map = build_layer_map(c.rows, VarTier::request, kinds);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(*map.find("a"), c.winner);
  }
  VariableKinds kinds;
  // A row without a key gives no entry.
  EXPECT_TRUE(build_layer_map({row("", "x")}, VarTier::request, kinds).empty());
}

TEST(VariableScopesFromContext, Layers) {
  VariableContext context;
  Environment dev;
  dev.id = "dev";
  // The host is also set in the global environment below, so this pair shows which of the two
  // wins.
  dev.variables = {row("host", "dev.local"), row("n", "1", false, true, EnvVarKind::number)};
  Environment global_env;
  global_env.id = "g";
  global_env.variables = {row("host", "global.local"), row("token", "t")};
  context.collection_environments = {dev};
  context.global_environments = {global_env};
  context.selected_collection_environment = "dev";
  context.selected_global_environment = "g";
  context.request_variables = {row("x", "1", false, true, EnvVarKind::number), row("y", "r")};
  context.folder_variables = {row("x", "text")};
  context.collection_variables = {row("c", "3")};
  context.globals.variables = {row("gl", "4")};

  auto scopes = variable_scopes_from_context(context);
  using E = std::vector<OrderedStringMap::Entry>;
  // The collection's environment wins for host, and token, which only the global one has, is added
  // after its entries. The comparison covers the order as well as the values.
  EXPECT_EQ(entries(scopes.environment), (E{{"host", "dev.local"}, {"n", "1"}, {"token", "t"}}));
  EXPECT_EQ(entries(scopes.request), (E{{"x", "1"}, {"y", "r"}}));
  // The run scope starts out with the same content as the request scope.
  EXPECT_EQ(scopes.run, scopes.request);
  EXPECT_EQ(entries(scopes.folder), (E{{"x", "text"}}));
  EXPECT_EQ(entries(scopes.collection), (E{{"c", "3"}}));
  EXPECT_EQ(entries(scopes.global), (E{{"gl", "4"}}));
  EXPECT_FALSE(scopes.environment_to_global);
  // Only non-text kinds are recorded, per tier.
  VariableKinds expected{{{VarTier::request, "x"}, EnvVarKind::number},
                         {{VarTier::environment, "n"}, EnvVarKind::number}};
  // The key x is a number in the request tier and text in the folder tier, so only the request's
  // entry appears.
  EXPECT_EQ(scopes.declared_kinds, expected);

  // A selection whose id is not in its list selects nothing.
  context.selected_collection_environment = "missing";
  context.selected_global_environment.reset();
  // One selection names an unknown id and the other is absent. Both simply contribute nothing, so
  // the environment ends up empty without an error.
  auto none = variable_scopes_from_context(context);
  EXPECT_TRUE(none.environment.empty());
  // The environment tier stays its own: its writes never reach the globals.
  EXPECT_FALSE(none.environment_to_global);
}

} // namespace
} // namespace selvor
