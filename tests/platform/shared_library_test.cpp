#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using selvor::platform::SharedLibrary;

// A library that cannot be opened is a message naming it and what it was for, never a crash.
TEST(SharedLibrary, ALibraryThatCannotBeOpenedIsAMessage) {
  struct Case {
    const char *file;
    const char *expected;
  };
  const Case cases[] = {
      {"libselvor-no-such-library.so.1", "libselvor-no-such-library.so.1 is needed to test"},
      {"", "is not the name of a system library"},
      // A path is refused before the loader sees it: it would open a file of anyone's choosing.
      {"./libc.so.6", "is not the name of a system library"},
      {"/lib/x86_64-linux-gnu/libc.so.6", "is not the name of a system library"},
  };
  for (const auto &c : cases) {
    auto library = SharedLibrary::open(c.file, "to test");
    ASSERT_FALSE(library) << c.file;
    EXPECT_NE(library.error().message.find(c.expected), std::string::npos)
        << c.file << ": " << library.error().message;
  }
}

TEST(SharedLibrary, BindsTheFunctionsItHasAndNamesTheOneItLacks) {
  auto library = SharedLibrary::open("libc.so.6", "to test");
  ASSERT_TRUE(library) << library.error().message;
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(library->bind(length, "strlen"));
  EXPECT_EQ(length("four"), 4u);

  decltype(&std::strlen) missing = nullptr;
  auto bound = library->bind(missing, "selvor_no_such_function");
  ASSERT_FALSE(bound);
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(bound.error().message.find("libc.so.6 is needed to test, but it has no "
                                       "selvor_no_such_function"),
            std::string::npos)
      << bound.error().message;
}

} // namespace
