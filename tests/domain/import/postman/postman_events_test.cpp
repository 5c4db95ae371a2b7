/*
 * Checks how scripts are read from a Postman event array as pairs of listen name and script text.
 * The table tests postman_event_scripts, which returns the whole list, while the walk test draws
 * scripts one by one from PostmanEventScripts. The last test covers json_value_text, which turns a
 * JSON value into display text.
 */
#include "domain/import/postman/postman_events.h"

#include "domain/json/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using selvor::JsonValue;
using selvor::importing::json_value_text;
using selvor::importing::postman_event_scripts;
using selvor::importing::PostmanEventScript;
using selvor::importing::PostmanEventScripts;

// value() throws when the text does not parse, so a broken literal fails the test instead of
// passing for an empty event list.
JsonValue events_json(std::string_view text) { return selvor::parse_json(text).value(); }

TEST(PostmanEvents, ScriptsOfAnEventArray) {
  struct Row {
    const char *name;
    const char *events;
    std::vector<PostmanEventScript> scripts;
  };
  // The raw strings need the j delimiter because "go()" contains a parenthesis followed by a
  // quote, which would end a plain one. In the last row the CR ending "c\r\nd\r" pairs with the
  // line feed added by the join, so it leaves no stray CR or extra line.
  const std::vector<Row> rows = {
      {"an exec array keeps its strings joined by line feeds",
       R"j([{"listen":"test","script":{"exec":["a",1,"b"]}}])j",
       {{"test", "a\nb"}}},
      {"an exec string is kept unchanged, blanks around it too",
       R"j([{"listen":"prerequest","script":{"exec":"  x = 1\n"}}])j",
       {{"prerequest", "  x = 1\n"}}},
      {"a blank exec string is passed over",
       R"j([{"listen":"test","script":{"exec":"   "}}])j",
       {}},
      {"an exec of blank strings is kept: only an array without strings is passed over",
       R"j([{"listen":"test","script":{"exec":[" "," "]}}])j",
       {{"test", " \n "}}},
      {"an exec array of numbers only is passed over",
       R"j([{"listen":"test","script":{"exec":[1,2]}}])j",
       {}},
      {"no listen member gives an empty listen name",
       R"j([{"script":{"exec":"go()"}}])j",
       {{"", "go()"}}},
      {"a script that is text, or an exec that is a number, is passed over",
       R"j([{"listen":"test","script":"go()"},{"listen":"test","script":{"exec":3}},
           {"listen":"test","script":{"type":"text/javascript"}}])j",
       {}},
      {"members that are no objects are passed over and the order is kept",
       R"j([7,{"listen":"prerequest","script":{"exec":"a"}},"x",
           {"listen":"test","script":{"exec":["b"]}}])j",
       {{"prerequest", "a"}, {"test", "b"}}},
      {"a listen that is no string reads as its display text",
       R"j([{"listen":{"content":true},"script":{"exec":"a"}}])j",
       {{"true", "a"}}},
      {"an event value that is no array gives nothing", R"j({"listen":"test"})j", {}},
      {"CR LF line ends become line feeds, in a string and in an array's lines",
       R"j([{"listen":"test","script":{"exec":"a\r\nb\r\n"}},
           {"listen":"test","script":{"exec":["c\r\nd\r","e"]}}])j",
       {{"test", "a\nb\n"}, {"test", "c\nd\ne"}}},
  };
  for (const auto &row : rows) {
    const JsonValue events = events_json(row.events);
    EXPECT_EQ(postman_event_scripts(&events), row.scripts) << row.name;
  }
  // A null pointer is valid input and gives an empty list.
  EXPECT_TRUE(postman_event_scripts(nullptr).empty());
}

TEST(PostmanEvents, TheWalkYieldsOneScriptAtATime) {
  const JsonValue events = events_json(R"j([{"listen":"a","script":{"exec":"1"}},{"listen":"b"},
                                    {"listen":"c","script":{"exec":"3"}}])j");
  // The event for "b" has no script, so the second call moves past it to "c". After the end each
  // further call gives nullopt again.
  PostmanEventScripts walk(&events);
  EXPECT_EQ(walk.next(), (PostmanEventScript{"a", "1"}));
  EXPECT_EQ(walk.next(), (PostmanEventScript{"c", "3"}));
  EXPECT_EQ(walk.next(), std::nullopt);
  EXPECT_EQ(walk.next(), std::nullopt);
}

TEST(PostmanEvents, DisplayTextOfJsonValues) {
  // At the top level a string loses its quotes and null becomes empty text, but inside an array
  // both keep their JSON form. An object with a content member gives that member's text, and this
  // repeats through nested objects. The same rule makes a listen of {"content":true} read as
  // "true" in the script table.
  const std::vector<std::pair<const char *, const char *>> rows = {
      {R"j("text")j", "text"},
      {"null", ""},
      {"false", "false"},
      {"1.50", "1.5"},
      {R"j([1,"a",{"b":null}])j", R"j([1,"a",{"b":null}])j"},
      {R"j({"a": 1})j", R"j({"a":1})j"},
      {R"j({"content":{"content":"inner"}})j", "inner"},
      {R"j({"content":[1, 2]})j", "[1,2]"},
  };
  for (const auto &[in, out] : rows)
    EXPECT_EQ(json_value_text(events_json(in)), out) << in;
}

} // namespace
