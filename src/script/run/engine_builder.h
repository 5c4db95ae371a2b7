#pragma once

#include "script/run/run_handles.h"
#include "scrivel/api/engine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace selvor::script {

// Limits of request-script engines. Operations per script kind bound how many values a
// script can make; the data sizes bound what one value holds in all (its strings' bytes, the
// items of its arrays and maps at every depth), so that a script's values stay within tens of
// megabytes while a large response body (50 MB of JSON) can still be read whole.
// Calls deep: a translated JavaScript call takes two, so some 250 nested JavaScript calls,
// more than any script's own recursion or nesting needs.
inline constexpr std::uint64_t script_call_depth = 512;
inline constexpr std::uint64_t script_expr_depth = 64;
inline constexpr std::uint64_t before_request_operations = 200000;
inline constexpr std::uint64_t after_response_operations = 100000;
// Translated (Postman and Bruno) scripts may count this many times more.
inline constexpr std::uint64_t translated_operations_factor = 100;
inline constexpr std::uint64_t script_string_bytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t script_array_items = std::uint64_t{8} << 20;
inline constexpr std::uint64_t script_map_entries = std::uint64_t{8} << 20;
// The text all of a run's values may hold together (the response it reads is not its own).
inline constexpr std::uint64_t script_run_text_bytes = std::uint64_t{64} << 20;
inline constexpr std::string_view script_run_too_large =
    "the script's values hold more than 64 MB of text";
// The slots of arrays and maps all of a run's values may hold together: room for a script's
// own parse of a 50 MB JSON body twice over (about six million slots each), not for a script
// that grows lists or objects without end.
inline constexpr std::uint64_t script_run_items = std::uint64_t{16} << 20;
inline constexpr std::string_view script_run_too_many_items =
    "the script's values hold more than 16 million array and map items";
// The stack a script runs on. The deepest script the depth limits allow (512 calls, each
// with an expression 64 levels deep) needs under the sanitizers far more than a thread's
// default 8 MB; this is address space, committed only as deep as a script goes. It stays
// within a transfer thread's stack, so that a send runs its scripts on that thread.
inline constexpr std::size_t script_stack_bytes = std::size_t{64} << 20;

enum class EngineKind : std::uint8_t { before_request, after_response };

// A fresh engine for one script run: limits, the host's function table for its kind (built
// once per process) and the run's handles. Imports are confined to the collection folder,
// or refused when the run has none. The run's deadline and cancellation stop the script.
std::unique_ptr<scrivel::Engine> build_script_engine(EngineKind kind,
                                                     std::shared_ptr<RunHandles> handles);

// The host's registrations of a kind for scripts of a syntax, in registration order (the
// JavaScript runtime's in the order of its map); only Postman scripts get the map's
// Postman-only rows.
std::vector<scrivel::NativeFnDesc> host_registrations(EngineKind kind, bool with_http,
                                                      ScriptSyntax syntax);
std::shared_ptr<const scrivel::ScriptModule> host_module(EngineKind kind, bool with_http,
                                                         ScriptSyntax syntax);

} // namespace selvor::script
