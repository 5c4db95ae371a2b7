/*
 * Checks the three-way merge of collection trees: what this machine has, what was pulled, and the
 * base both started from. Small builders make the trees, merge_collection_lists joins them, and
 * shape turns the result into one line of text to compare with the expected one. The first table
 * leaves sibling numbers unset, so order comes from the lists; the second sets them, and the
 * numbers decide.
 */
#include "domain/sync/collection_merge.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// Each request has the same saved_at_ms, so a stamp can't settle which side changed; only a
// different URL or place tells. The default URL "u" is left out by shape, which keeps the expected
// texts short.
CollectionNode req(std::string id, std::string url = "u") {
  RequestItem r;
  r.id = std::move(id);
  r.request.url = std::move(url);
  r.saved_at_ms = 100;
  return r;
}

// The name is not printed by shape, so a case about renamed folders would pass here whatever the
// merge did with the name.
CollectionNode folder(std::string id, std::vector<CollectionNode> children,
                      std::string name = "f") {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}

LibraryCollection coll(std::string id, std::vector<CollectionNode> items, std::string name = "c") {
  LibraryCollection c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.items = std::move(items);
  return c;
}

// "c1(name)[a, F{b}]": collections, their names and trees; a request's URL after "=" when it
// is not "u".
std::string shape(const std::vector<CollectionNode> &nodes) {
  std::string out;
  for (const auto &node : nodes) {
    if (!out.empty())
      out += ", ";
    if (const auto *r = std::get_if<RequestItem>(&node))
      out += r->id + (r->request.url == "u" ? "" : "=" + r->request.url);
    else {
      // Anything that isn't a request must be a folder: std::get throws for another kind of node.
      // The call recurses into the children, and an empty folder shows as "G{}".
      const auto &f = std::get<FolderNode>(node);
      out += f.id + "{" + shape(f.children) + "}";
    }
  }
  return out;
}

// Each collection is followed by a space, the last one too, which is why the expected texts end in
// one.
std::string shape(const std::vector<LibraryCollection> &collections) {
  std::string out;
  for (const auto &c : collections)
    out += c.id + "(" + c.name + ")[" + shape(c.items) + "] ";
  return out;
}

// A node's place and its content are merged apart, and a deletion holds only for what the other
// side left alone. When F is deleted there while "new" is added to it here, b and d stay deleted
// and F returns just to hold "new". A collection deleted here but renamed there returns in the
// same way: with its new name, but without x, which nobody changed.
TEST(CollectionMerge, NodesMoveAndComeBackAsEachSideChangedThem) {
  using L = std::vector<LibraryCollection>;
  // The common ancestor of the cases. G is empty so that a move into it is easy to see, and c2 is
  // there for moves between collections.
  const L base = {coll("c1", {req("a"), folder("F", {req("b"), req("d")}), folder("G", {})}),
                  coll("c2", {req("x")})};
  // Two results are easy to misread. A request moved to c2 there comes out as "a, x" although the
  // pulled list has "x, a", because a precedes x in the local pre-order. And when F went into G
  // here while G went into F there, following both moves would make a loop that hangs from no
  // root; the merge must break it without losing b and d.
  struct Case {
    std::string name;
    L local, pulled;
    std::string merged;
  } cases[] = {
      {"moved there, unchanged here: lands in the new folder", base,
       L{coll("c1", {folder("F", {req("b"), req("d")}), folder("G", {req("a")})}),
         coll("c2", {req("x")})},
       "c1(c)[F{b, d}, G{a}] c2(c)[x] "},
      {"moved on both: where this machine put it",
       L{coll("c1", {folder("F", {req("a"), req("b"), req("d")}), folder("G", {})}),
         coll("c2", {req("x")})},
       L{coll("c1", {folder("F", {req("b"), req("d")}), folder("G", {req("a")})}),
         coll("c2", {req("x")})},
       "c1(c)[F{a, b, d}, G{}] c2(c)[x] "},
      {"moved to another collection there", base,
       L{coll("c1", {folder("F", {req("b"), req("d")}), folder("G", {})}),
         coll("c2", {req("x"), req("a")})},
       "c1(c)[F{b, d}, G{}] c2(c)[a, x] "},
      {"folder deleted there, request added to it here: the folder comes back",
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d"), req("new")}), folder("G", {})}),
         coll("c2", {req("x")})},
       L{coll("c1", {req("a"), folder("G", {})}), coll("c2", {req("x")})},
       "c1(c)[a, F{new}, G{}] c2(c)[x] "},
      {"folder deleted here, request edited in it there: only that request comes back",
       L{coll("c1", {req("a"), folder("G", {})}), coll("c2", {req("x")})},
       L{coll("c1", {req("a"), folder("F", {req("b", "edited"), req("d")}), folder("G", {})}),
         coll("c2", {req("x")})},
       "c1(c)[a, G{}, F{b=edited}] c2(c)[x] "},
      {"collection deleted there and unchanged here: gone", base,
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d")}), folder("G", {})})},
       "c1(c)[a, F{b, d}, G{}] "},
      {"renamed there while a request is edited here: this machine's name, the edit kept",
       L{coll("c1", {req("a", "edited"), folder("F", {req("b"), req("d")}), folder("G", {})}),
         coll("c2", {req("x")})},
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d")}), folder("G", {})}, "renamed"),
         coll("c2", {req("x")})},
       "c1(c)[a=edited, F{b, d}, G{}] c2(c)[x] "},
      {"deleted here, renamed there: back with that name and no tree",
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d")}), folder("G", {})})},
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d")}), folder("G", {})}),
         coll("c2", {req("x")}, "renamed")},
       "c1(c)[a, F{b, d}, G{}] c2(renamed)[] "},
      {"a request only there follows the local siblings",
       L{coll("c1", {req("a"), folder("F", {req("d"), req("b"), req("mine")}), folder("G", {})}),
         coll("c2", {req("x")})},
       L{coll("c1", {req("a"), folder("F", {req("theirs"), req("b"), req("d")}), folder("G", {})}),
         coll("c2", {req("x")})},
       "c1(c)[a, F{d, b, mine, theirs}, G{}] c2(c)[x] "},
      {"folders moved into each other: the first one at the top with the other inside",
       L{coll("c1", {req("a"), folder("G", {folder("F", {req("b"), req("d")})})}),
         coll("c2", {req("x")})},
       L{coll("c1", {req("a"), folder("F", {req("b"), req("d"), folder("G", {})})}),
         coll("c2", {req("x")})},
       "c1(c)[a, G{F{b, d}}] c2(c)[x] "},
      {"a repeated id counts once, first in pre-order",
       L{coll("c1", {req("a", "first"), folder("F", {req("a", "second"), req("b"), req("d")}),
                     folder("G", {})}),
         coll("c2", {req("x")})},
       base, "c1(c)[a=first, F{b, d}, G{}] c2(c)[x] "},
  };
  // The argument order matters: local comes before pulled, and this machine wins when both sides
  // moved the same node. The case name is printed on a failure, as the cases share this one line.
  for (const auto &c : cases)
    EXPECT_EQ(shape(merge_collection_lists(c.local, c.pulled, base)), c.merged) << c.name;
}

// Stored trees number their siblings: the merge keeps the numbers of the side that moved a node,
// and the siblings follow them, so that both machines write the same tree.
TEST(CollectionMerge, NumberedSiblingsFollowTheNumbersTheMergeKept) {
  // Takes the node by value and returns the numbered copy. The visit sets the number on requests
  // and folders alike.
  auto at = [](CollectionNode node, std::int64_t order) {
    std::visit([&](auto &n) { n.order = order; }, node);
    return node;
  };
  using L = std::vector<LibraryCollection>;
  // Numbers are 1000 apart and follow the list order, so a case can change the order by changing
  // numbers alone.
  const L base = {
      coll("c1", {at(req("a"), 1000), at(req("b"), 2000), at(req("c"), 3000), at(req("d"), 4000)})};
  // In the first case c returns with its number 3000 and so lands between b (2000) and d (4000),
  // where an unnumbered node would follow the local siblings. In the second, only the other
  // machine changed the numbers of a and b, so its 1000 for b and 2000 for a are taken. In the
  // third, both new requests have 5000, and the tie goes to the local one first.
  struct Case {
    std::string name;
    L local, pulled;
    std::string merged;
  } cases[] = {
      {"deleted here, edited there: back at its place",
       L{coll("c1", {at(req("a"), 1000), at(req("b"), 2000), at(req("d"), 4000)})},
       L{coll("c1", {at(req("a"), 1000), at(req("b"), 2000), at(req("c", "edited"), 3000),
                     at(req("d"), 4000)})},
       "c1(c)[a, b, c=edited, d] "},
      {"moved there only: the other machine's order", base,
       L{coll("c1",
              {at(req("b"), 1000), at(req("a"), 2000), at(req("c"), 3000), at(req("d"), 4000)})},
       "c1(c)[b, a, c, d] "},
      {"a number met twice keeps this machine's order",
       L{coll("c1", {at(req("a"), 1000), at(req("b"), 2000), at(req("c"), 3000), at(req("d"), 4000),
                     at(req("mine"), 5000)})},
       L{coll("c1", {at(req("a"), 1000), at(req("b"), 2000), at(req("c"), 3000), at(req("d"), 4000),
                     at(req("theirs"), 5000)})},
       "c1(c)[a, b, c, d, mine, theirs] "},
  };
  for (const auto &c : cases)
    EXPECT_EQ(shape(merge_collection_lists(c.local, c.pulled, base)), c.merged) << c.name;
}

} // namespace
} // namespace selvor
