// The send hands the scripts of a collection's request the package library the script host
// keeps for that collection.
#include "tests/features/request/send/send_fixture.h"

#include "features/request/send/send_road.h"
#include "script/run/script_packages.h"
#include "shell/tabs.h"
#include "support/peers.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

using script::PackageSource;
using script::ScriptPackages;

// Notes each collection id it is asked for and answers every time with the same packages, which
// stay null until a test sets them.
struct RecordingPackages : script::ScriptPackageLibrary {
  std::vector<std::string> asked;
  std::shared_ptr<const ScriptPackages> packages;
  std::shared_ptr<const ScriptPackages> packages_for(std::string_view collection_id) override {
    asked.emplace_back(collection_id);
    return packages;
  }
};

// Sends a GET with the code as its tests script and returns one row per test result, such as
// "greets passed". The rows are empty when the tab got no response or no test ran, so a comparison
// with an expected row fails then too.
std::vector<std::string> sent_tests(SendFixture &f, const std::optional<std::string> &collection,
                                    const std::string &code) {
  auto &tab = f.add_tab(support::HttpbinPeer::shared().url("/get"));
  tab.collection_id = collection;
  tab.request.runtime.scripts = {RuntimeScript{ScriptKind::tests, code, ScriptSyntax::postman}};
  // The id is copied so that the tab can be looked up again in the list once the send is over.
  const std::string id = tab.id;
  f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
  // EXPECT and not ASSERT: the fatal form returns without a value, which a function with a result
  // cannot do.
  EXPECT_TRUE(f.run_until([&] { return f.app().sends.sending.empty(); }));
  std::vector<std::string> rows;
  for (const auto &t : f.app().shell.tabs.request_tabs)
    if (t.id == id && t.last_response)
      for (const auto &r : t.last_response->test_results)
        rows.push_back(r.name + (r.passed ? " passed" : " failed: " + r.error.value_or("")));
  return rows;
}

TEST(ScriptPackages, ASendAsksForTheLibraryOfItsCollection) {
  SendFixture f;
  auto library = std::make_shared<RecordingPackages>();
  auto packages = std::make_shared<ScriptPackages>();
  (*packages)["greet"] = PackageSource{"module.exports = (n) => 'hi ' + n;", std::nullopt};
  library->packages = packages;
  f.app().services.script_packages = library;
  LibraryCollection shop;
  shop.id = "c-shop";
  shop.name = "Shop";
  collections_mut(f.app()).push_back(shop);

  EXPECT_EQ(sent_tests(f, "c-shop",
                       "pm.test('greets', () => pm.expect(pm.require('greet')('x')).to.equal('hi "
                       "x'));"),
            (std::vector<std::string>{"greets passed"}));
  // One send makes one lookup, by the collection's id and not its name.
  EXPECT_EQ(library->asked, (std::vector<std::string>{"c-shop"}));

  // Outside a collection there is no library to ask, and no pm.require.
  EXPECT_EQ(
      sent_tests(f, std::nullopt,
                 "pm.test('none', () => pm.expect(typeof pm.require).to.equal('undefined'));"),
      (std::vector<std::string>{"none passed"}));
  // The count carries over from the first send, so one means that the second send added no lookup.
  EXPECT_EQ(library->asked.size(), 1u);
}

// Leaves script_packages as default_app_services made it; pm.require is then undefined even for a
// request inside a collection.
TEST(ScriptPackages, TheBuildHasNoLibraryYet) {
  SendFixture f;
  LibraryCollection shop;
  shop.id = "c-shop";
  collections_mut(f.app()).push_back(shop);
  EXPECT_EQ(
      sent_tests(f, "c-shop",
                 "pm.test('none', () => pm.expect(typeof pm.require).to.equal('undefined'));"),
      (std::vector<std::string>{"none passed"}));
}

} // namespace
} // namespace selvor::testing
