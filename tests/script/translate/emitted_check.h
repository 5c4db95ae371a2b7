#pragma once

#include "script/translate/lowering/emitted_functions.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// Names a translation calls that are neither on the list of emitted functions nor names the
// script itself wrote (its own functions and globals) nor Scrivel's own words.
inline std::vector<std::string> unknown_calls(const std::string &javascript,
                                              const std::string &scrivel) {
  static const std::regex word(R"([A-Za-z_$][\w$]*)");
  static const std::regex call(R"((^|[^\w.$])([a-z_][a-z0-9_]*)\()");
  std::set<std::string> own;
  for (auto it = std::sregex_iterator(javascript.begin(), javascript.end(), word);
       it != std::sregex_iterator(); ++it) {
    own.insert(it->str());
    own.insert(it->str() + "_");
  }
  static const std::set<std::string> scrivel_words = {"if",    "while", "for",    "loop",  "switch",
                                                      "catch", "fn",    "return", "throw", "in"};
  const auto names = selvor::bruno_script::emitted_function_names();
  std::vector<std::string> unknown;
  for (auto it = std::sregex_iterator(scrivel.begin(), scrivel.end(), call);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2].str();
    if (own.contains(name) || scrivel_words.contains(name) ||
        std::find(names.begin(), names.end(), name) != names.end())
      continue;
    unknown.push_back(name);
  }
  return unknown;
}

} // namespace test_support
