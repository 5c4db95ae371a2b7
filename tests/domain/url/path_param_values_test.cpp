// What a path parameter's value can do to the URL it fills.
#include "domain/url/request_url.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

TEST(PathParamValues, StayInsideTheirSegment) {
  struct Case {
    const char *value, *url;
  };
  const Case cases[] = {
      {"a/b", "/users/a%2Fb/x?q=1"},
      {"a?b", "/users/a%3Fb/x?q=1"},
      {"a#b", "/users/a%23b/x?q=1"},
      {"  42  ", "/users/42/x?q=1"},
      // Both the URL and the value are the user's own; a value of ".." still names the parent,
      // as it would typed into the URL.
      {"..", "/users/../x?q=1"},
  };
  for (const auto &c : cases) {
    KeyValue row;
    row.key = "id";
    row.value = c.value;
    EXPECT_EQ(apply_path_params("/users/:id/x?q=1", {row}), c.url) << c.value;
  }
}

} // namespace
} // namespace selvor
