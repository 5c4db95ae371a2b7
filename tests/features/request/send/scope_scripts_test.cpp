/*
 * Builds a small library with two nested folders and checks which scripts gather_scope_scripts
 * returns for a request in the inner folder, one at the top and one that does not exist. The
 * result holds one record per scope that still has scripts, collection first and innermost folder
 * last. folder_path_to_request is checked on the same tree for its order and for an unknown id.
 */
#include "features/request/send/scope_scripts.h"

#include <gtest/gtest.h>

namespace selvor::send {
namespace {

RuntimeScript script(ScriptKind kind, std::string code) {
  RuntimeScript s;
  s.kind = kind;
  s.code = std::move(code);
  return s;
}

TEST(ScopeScripts, AFolderScriptSwitchedOffRunsForTheSiblingOnly) {
  LibraryCollection c;
  c.runtime.scripts = {script(ScriptKind::before_request, "collection"),
                       script(ScriptKind::tests, "collection tests")};
  FolderNode outer{"f-outer", "Outer", {}, {}, {}, 0};
  outer.runtime.scripts = {script(ScriptKind::before_request, "outer")};
  FolderNode inner{"f-inner", "Inner", {}, {}, {}, 0};
  inner.runtime.scripts = {script(ScriptKind::before_request, "inner"),
                           script(ScriptKind::after_response, "inner after")};
  RequestItem quiet{"r-quiet", "quiet", {}, {}, 0, 0};
  // Each entry joins a scope id and a script kind with a bar. The first drops only the
  // before-request script of f-inner, so "inner after" still runs.
  quiet.request.runtime.skip_inherited = {"f-inner|before-request", "collection|tests"};
  RequestItem plain{"r-plain", "plain", {}, {}, 0, 0};
  // The braces copy the requests, so skip_inherited must be set before this line; the tree is
  // filled from the inside out.
  inner.children = {quiet, plain};
  outer.children = {inner};
  c.items = {outer, RequestItem{"r-top", "top", {}, {}, 0, 0}};

  auto codes = [](const std::vector<script::ScriptScopeRecord> &records) {
    std::vector<std::vector<std::string>> out;
    for (const auto &r : records) {
      out.emplace_back();
      for (const auto &s : r.scripts)
        out.back().push_back(s.code);
    }
    return out;
  };
  using Codes = std::vector<std::vector<std::string>>;
  EXPECT_EQ(codes(gather_scope_scripts(c, "r-quiet", quiet.request.runtime)),
            (Codes{{"collection"}, {"outer"}, {"inner after"}}));
  EXPECT_EQ(codes(gather_scope_scripts(c, "r-plain", plain.request.runtime)),
            (Codes{{"collection", "collection tests"}, {"outer"}, {"inner", "inner after"}}));
  EXPECT_EQ(codes(gather_scope_scripts(c, "r-top", {})),
            (Codes{{"collection", "collection tests"}}));
  // An unknown id has no folder path, yet the collection's scripts still come back.
  EXPECT_EQ(codes(gather_scope_scripts(c, "missing", {})),
            (Codes{{"collection", "collection tests"}}));

  auto path = folder_path_to_request(c.items, "r-quiet");
  ASSERT_TRUE(path);
  ASSERT_EQ(path->size(), 2u);
  EXPECT_EQ((*path)[0]->id, "f-outer");
  EXPECT_FALSE(folder_path_to_request(c.items, "missing"));
}

} // namespace
} // namespace selvor::send
