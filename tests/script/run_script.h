#pragma once

#include "script/run/script_chain.h"

#include <filesystem>
#include <string>
#include <vector>

// Runs one Scrivel script of a kind in a fresh engine, as the send would.
struct ScriptRun {
  selvor::script::ScriptRunResult result;
  selvor::script::PendingRequestChanges pending;
  std::shared_ptr<selvor::VariableStore> store;
};

ScriptRun run_script(const std::string &code,
                     selvor::ScriptKind kind = selvor::ScriptKind::before_request,
                     const std::shared_ptr<selvor::VariableStore> &store = nullptr,
                     std::optional<selvor::script::ExchangeResponse> response = {},
                     selvor::ScriptSyntax syntax = selvor::ScriptSyntax::scrivel,
                     std::shared_ptr<const selvor::script::ScriptPackages> packages = {});

// The first row's error, or the chain error, or "".
std::string first_error(const ScriptRun &run);

// A fixture's text, and a text's lines (without their line feeds).
std::string read_fixture(const std::filesystem::path &path);
std::vector<std::string> lines_of(const std::string &text);
