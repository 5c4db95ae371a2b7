#include "domain/json/fields.h"
#include "domain/onboarding/discover.h"
#include "leveldb_files.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace selvor;
using namespace selvor::onboarding;
using namespace leveldb_test;
namespace fs = std::filesystem;

std::vector<std::string> harvested(const std::vector<std::string> &blocks) {
  support::TempDir dir;
  support::write_text_file(dir.path() / "000005.ldb", table_file([&] {
                             std::vector<std::pair<std::string, int>> out;
                             for (const auto &b : blocks)
                               out.emplace_back(b, 0);
                             return out;
                           }()));
  std::vector<std::string> out;
  for (const auto &object : read_leveldb_objects(dir.path()))
    out.push_back(compact_text(object));
  return out;
}

// One serialised value as the scan of a table file finds it.
std::string value_text(const std::string &bytes) {
  const auto found = harvested({bytes});
  return found.empty() ? "<fails>" : found.size() == 1 ? found.front() : "<more than one>";
}

TEST(LevelDbValues, WhatNodeSerialises) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"{a: 1}", R"({"a":1})"},
      {"{s: 'caf\\u00e9', w: '\\u20ac \\ud83d\\ude00', e: ''}", R"({"s":"café","w":"€ 😀","e":""})"},
      {"{n: -7, big: 4294967296, f: 1.5, nan: NaN, inf: -Infinity}",
       R"({"n":-7,"big":4294967296,"f":1.5,"nan":null,"inf":null})"},
      {"{t: true, f: false, z: null, u: undefined}", R"({"t":true,"f":false,"z":null,"u":null})"},
      {"{d: new Date(1700000000000)}", R"({"d":1700000000000})"},
      {"{list: [1, 'two', {three: 3}], holes: [1, , 3]}",
       R"({"list":[1,"two",{"three":3}],"holes":[1,null,3]})"},
      {"{1: 'one', x: {y: {z: []}}}", R"({"1":"one","x":{"y":{"z":[]}}})"},
      {"(() => { const a = []; a[5000000] = 1; return {sparse: a.length}; })()",
       R"({"sparse":5000001})"},
  };
  std::vector<std::string> expressions;
  for (const auto &c : cases)
    expressions.push_back(c.first);
  const auto bytes = v8_serialize(expressions);
  ASSERT_EQ(bytes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(value_text(bytes[i]), cases[i].second) << cases[i].first;
}

TEST(LevelDbValues, HandWrittenShapes) {
  const std::string header = "\xff\x0f";
  auto object = [&](const std::string &body) {
    return header + "o" + body + "{" + std::string(1, '\0');
  };
  std::string date = "\"\x01"
                     "d"
                     "D";
  const double moment = 1700000000000.9;
  date.append(reinterpret_cast<const char *>(&moment), 8);
  const std::vector<std::pair<std::string, std::string>> cases{
      {std::string("\xff\x0f\x6f\x22\x01\x61\x49\x02\x7b\x01", 10), R"({"a":1})"},
      {object(date), R"({"d":1700000000000})"},
      {object(std::string("\"\x01s"
                          "a\x03"
                          "\"\x01"
                          "1T"
                          "\"\x01x"
                          "F"
                          "@\x02\x03",
                          16)),
       R"({"s":[null,true,null]})"},
      {object(std::string("\"\x01"
                          "w"
                          "c\x05"
                          "a\0b\0c",
                          10)),
       R"({"w":"ab"})"},
      {object(std::string("\"\x01"
                          "a"
                          "\x00\x00"
                          "I\x04",
                          7)),
       R"({"a":2})"},
      {object("\"\x01"
              "aX"),
       "<fails>"},
      {object(std::string("\"\x01"
                          "a"
                          "a\xff\xff\x7f",
                          7)),
       "<fails>"},
      {object(std::string("\"\x01"
                          "a"
                          "\"\x09"
                          "short",
                          9)),
       "<fails>"},
  };
  for (const auto &[bytes, text] : cases)
    EXPECT_EQ(value_text(bytes), text) << testing::PrintToString(bytes);
}

TEST(LevelDbValues, NestingStopsAtItsLimit) {
  auto nested = [](int levels) {
    std::string out = "\xff\x0f";
    for (int i = 0; i < levels; ++i)
      out += i == 0 ? "o" : "\"\x01ko";
    for (int i = 0; i < levels; ++i)
      out += std::string("{\x01", 2);
    return out;
  };
  EXPECT_NE(value_text(nested(65)), "<fails>");
  EXPECT_EQ(value_text(nested(66)), "<fails>");
  EXPECT_EQ(harvested({nested(66)}).size(), 0u) << "the inner candidates are deeper still";
}

TEST(LevelDbValues, HostileLengthsFailAloneAndTheScanGoesOn) {
  const auto good = v8_serialize({"{kept: 'yes'}"});
  ASSERT_EQ(good.size(), 1u);
  std::string block;
  // A million holes announced in a few bytes, many times over.
  for (int i = 0; i < 200; ++i)
    block += std::string("\xff\x0fo\"\x01s"
                         "a\x80\x80\x40",
                         10);
  block += std::string("\xff\x0fo\"\x01"
                       "aA\x81\x80\x40",
                       10);
  block += good[0];
  EXPECT_EQ(harvested({block}), (std::vector<std::string>{R"({"kept":"yes"})"}));
}

TEST(LevelDbFiles, LogRecordsAcrossBlocks) {
  const std::string big(40'000, 'x');
  const auto whole = log_file({"one", big, "three"});
  EXPECT_EQ(read_leveldb_log_records(whole), (std::vector<std::string>{"one", big, "three"}));

  std::string odd = log_record("orphan middle", 3) + log_record("orphan last", 4) +
                    log_record("dropped", 2) + log_record("kept ", 2) + log_record("full", 1) +
                    log_record("and end", 4) + log_record("unfinished", 2);
  EXPECT_EQ(read_leveldb_log_records(odd), (std::vector<std::string>{"full", "kept and end"}));

  std::string cut = log_record("abc", 1);
  cut[4] = 100; // announces more than the block holds
  EXPECT_EQ(read_leveldb_log_records(cut), (std::vector<std::string>{"abc"}));
  std::string bad_type = log_record("a", 1) + log_record("b", 9) + log_record("c", 1);
  EXPECT_EQ(read_leveldb_log_records(bad_type), (std::vector<std::string>{"a"}));
}

TEST(LevelDbFiles, TableBlocksAndSnappy) {
  EXPECT_EQ(read_leveldb_table_blocks(table_file({{"plain", 0}, {"squeezed", 1}, {"odd", 2}})),
            (std::vector<std::string>{"plain", "squeezed"}));
  EXPECT_TRUE(read_leveldb_table_blocks(table_file({{"plain", 0}}, 0x1234)).empty());
  EXPECT_TRUE(read_leveldb_table_blocks("short").empty());

  // "abc" then a copy of 6 bytes from 3 back: the repeats snappy writes.
  EXPECT_EQ(snappy_decompress(std::string("\x09\x08"
                                          "abc"
                                          "\x09\x03",
                                          7)),
            "abcabcabc");
  EXPECT_EQ(snappy_decompress(std::string("\x09\x08"
                                          "abc"
                                          "\x09\x00",
                                          7)),
            std::nullopt)
      << "offset 0";
  EXPECT_EQ(snappy_decompress(std::string("\x09\x08"
                                          "abc"
                                          "\x09\x04",
                                          7)),
            std::nullopt)
      << "before the start";
  EXPECT_EQ(snappy_decompress(std::string("\x04\x08"
                                          "abc",
                                          5)),
            std::nullopt)
      << "shorter than announced";
  std::string huge;
  varint(huge, 67'108'865);
  EXPECT_EQ(snappy_decompress(huge), std::nullopt);
}

TEST(LevelDbFiles, AFolderOfStoreFiles) {
  support::TempDir dir;
  const auto values = v8_serialize({"{id: 'h1'}", "{id: 'h2'}"});
  ASSERT_EQ(values.size(), 2u);
  support::write_text_file(dir.path() / "000003.log", log_file({"key" + values[0]}));
  support::write_text_file(dir.path() / "000004.ldb",
                           table_file({{"k" + values[0] + values[1], 1}}));
  for (const char *other : {"CURRENT", "LOCK", "LOG", "MANIFEST-000001", "000009.LOG"})
    support::write_text_file(dir.path() / other, log_file({values[1]}));
  { std::ofstream big(dir.path() / "000002.ldb"); }
  fs::resize_file(dir.path() / "000002.ldb", 70'000'000);
  std::vector<std::string> got;
  for (const auto &object : read_leveldb_objects(dir.path()))
    got.push_back(compact_text(object));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"id":"h1"})", R"({"id":"h1"})", R"({"id":"h2"})"}))
      << "stale copies are kept; the caller removes repeats";
  EXPECT_TRUE(read_leveldb_objects(dir.path() / "missing").empty());
}

} // namespace
