/*
 * Checks the short label made from a request's URL, query rows and path parameter rows.
 */
#include "domain/url/request_path_label.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// A full URL is cut to its path, "/" when it has none, with path parameters filled in. One
// starting with a {{variable}} keeps that text and shows its query rows. A blank URL gives
// "Untitled".
TEST(RequestPathLabel, NamesTheSentPath) {
  const struct {
    std::string url;
    std::vector<KeyValue> params, path_params;
    std::string label;
  } cases[] = {
      {"https://api.test/api/users?page=2", {}, {}, "/api/users"},
      {"https://api.test/", {}, {}, "/"},
      {"https://api.test", {}, {}, "/"},
      {"https://api.test/users/:id", {}, {{"id", "42", "", true}}, "/users/42"},
      {"{{baseUrl}}/users", {{"q", "1", "", true}}, {}, "{{baseUrl}}/users?q=1"},
      {"   ", {}, {}, "Untitled"},
      {"", {}, {}, "Untitled"},
  };
  for (const auto &c : cases) {
    RequestState r;
    r.url = c.url;
    r.params = c.params;
    r.path_params = c.path_params;
    EXPECT_EQ(request_path_label(r), c.label) << c.url;
  }
}

} // namespace
} // namespace selvor
