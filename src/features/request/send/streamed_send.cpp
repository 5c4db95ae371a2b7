#include "features/request/send/streamed_send.h"

#include "app/selvor_app.h"
#include "core/transport/exchange.h"
#include "domain/body/request_body.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/response/reason_phrase.h"
#include "domain/template/template.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "features/request/send/script_sender.h"
#include "features/request/send/send_road.h"
#include "features/request/send/stream_channel.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <chrono>

namespace selvor::send {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto tick = std::chrono::milliseconds(40);

std::uint64_t since(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// What a Content-Length header announces, up to 256 MiB; 0 when there is none.
std::size_t announced_length(const std::vector<HeaderPair> &headers) {
  constexpr std::size_t bound = std::size_t{256} << 20;
  for (const auto &h : headers) {
    if (!iequals_ascii(h.name, "content-length"))
      continue;
    std::size_t n = 0;
    for (char c : h.value) {
      if (c < '0' || c > '9')
        return 0;
      n = n * 10 + static_cast<std::size_t>(c - '0');
      if (n > bound)
        return bound;
    }
    return n;
  }
  return 0;
}

// Hands the final response of the exchange to the channel as it arrives.
class ChannelSink final : public transport::ResponseSink {
public:
  ChannelSink(StreamChannel &channel, const std::atomic<bool> &cancel)
      : channel_(channel), cancel_(cancel) {}
  void head(std::uint16_t status,
            const std::vector<std::pair<std::string, std::string>> &headers) override {
    StreamHead h;
    h.status = status;
    h.status_text = std::string(reason_phrase(status));
    h.headers = transport::response_header_pairs(headers);
    // Made as large as announced at once, so a large body is not copied each time it doubles.
    channel_.reserve_body(announced_length(h.headers));
    channel_.push(std::move(h));
  }
  bool chunk(std::string_view bytes) override {
    if (cancel_.load())
      return false;
    channel_.append_body(bytes);
    return true;
  }

private:
  StreamChannel &channel_;
  const std::atomic<bool> &cancel_;
};

// The transfer thread: the before-request phase, then the exchange with its body streamed.
void stream_request(const std::shared_ptr<StreamChannel> &channel, const RequestState &request,
                    const std::optional<std::vector<std::string>> &cookie_lines,
                    const RunContext &caller) {
  const auto start = Clock::now();
  const std::atomic<bool> &cancel = caller.cancel->flag;
  RunContext context = build_outgoing_request(caller, request, cookie_lines);
  auto before = run_pre_request_phase(request, context);
  if (cancel.load())
    return;
  if (!before) {
    channel->push(StreamFailed{before.error().message, since(start), false});
    return;
  }
  channel->before = *before;
  channel->context = context;
  if (before->result.error) {
    channel->push(StreamFailed{*before->result.error, since(start), false});
    return;
  }
  if (before->result.skip || before->result.stop) {
    StreamDone done;
    done.skipped = true;
    done.duration_ms = since(start);
    if (cookie_lines)
      done.cookie_lines = jar_cookie_lines(context.jar->copy(), cookie_clock_now());
    channel->push(std::move(done));
    return;
  }
  auto lines = cookie_lines_to_send(*context.jar, cookie_lines, context.start_lines);
  RequestState wire = before->request;
  wire.runtime = {};
  const auto unsynced = leave_out_unsynced_headers(wire, request);
  if (context.files_folder)
    resolve_body_file_paths(wire, *context.files_folder);
  auto refused = app::refused_url_scheme(wire.url);
  if (!refused)
    refused = context.local_files->refuse(wire);
  if (refused) {
    channel->partial.cookie_lines = lines;
    channel->push(StreamFailed{*refused, since(start), true});
    return;
  }
  std::shared_ptr<transport::ExchangeCookieStore> store;
  if (lines)
    store = transport::jar_from_cookie_lines(*lines);
  ChannelSink sink(*channel, cancel);
  transport::SendOptions options;
  options.cancel = &cancel;
  options.sink = &sink;
  options.body_to_new_origin = redirect_file_check(context.local_files, wire);
  auto response = transport::send_with_auth(wire, store, options);
  channel->end_body(!cancel.load());
  if (cancel.load())
    return; // a cancelled send says nothing more
  if (store)
    channel->partial.cookie_lines = transport::jar_cookie_lines(*store);
  if (!response) {
    channel->push(StreamFailed{response.error().message, since(start), true});
    return;
  }
  StreamDone done;
  done.duration_ms = since(start);
  done.note = transport::redirect_limit_note(*response);
  if (unsynced)
    done.note = done.note ? *done.note + " · " + *unsynced : *unsynced;
  done.cookie_lines = channel->partial.cookie_lines;
  channel->push(std::move(done));
}

struct Progress {
  std::optional<StreamHead> head;
  // The bytes of the body received by the last tick, those shown, and how many of the first
  // shown are known to be UTF-8 as they came.
  std::size_t received = 0;
  std::size_t shown = 0;
  std::size_t checked = 0;
  bool head_shown = false;
  std::optional<StreamEvent> final_event;
  // The body's announced length, bounded: a shown body that must be its own copy is made this
  // large at once, so a large body is not copied over again each time it doubles.
  std::size_t expected = 0;
};

// At most this much of the body is added to the view a tick, so that a fast transfer keeps
// each tick short; the view catches up over the next ticks, or the whole record replaces it.
constexpr std::size_t shown_per_tick = 8u << 20;

shell::RequestTab *find_tab(SelvorApp &app, const std::string &id) {
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

bool is_current(const SelvorApp &app, const StreamedSend &send) {
  auto it = app.sends.sending.find(send.tab_id);
  return it != app.sends.sending.end() && it->second == send.token;
}

void show_progress(SelvorApp &app, const StreamedSend &send, StreamChannel &channel, Progress &p,
                   gui::Instant now) {
  if (!p.head && p.received == 0)
    return;
  auto *tab = find_tab(app, send.tab_id);
  if (!tab)
    return;
  if (p.shown == 0 && !p.head_shown) {
    app.sends.replaced_by_stream.try_emplace(send.tab_id, std::move(tab->last_response));
    tab->last_response.emplace();
  }
  if (!tab->last_response)
    tab->last_response.emplace();
  ResponseRecord &r = *tab->last_response;
  if (p.head && !p.head_shown) {
    r.status = p.head->status;
    r.status_text = p.head->status_text;
    r.headers = p.head->headers;
    r.ok = p.head->status >= 200 && p.head->status < 300;
    r.error.reset();
  }
  if (p.shown == 0) {
    r.body.clear();
    r.raw.reset();
    set_response_body(r, SharedBody(), BodyIndex{});
  }
  const SharedBody received = channel.received();
  std::string_view fresh = received.view().substr(p.shown, shown_per_tick);
  // While every byte so far is text as it came, the view shows only what the transfer thread
  // (or its reader) has checked: on a fast transfer the main thread would otherwise check the
  // same bytes again.
  const bool broken = channel.not_utf8();
  const std::size_t known = channel.utf8_received();
  const bool as_received = p.checked == p.shown && (known > p.shown || !broken);
  if (as_received)
    fresh = fresh.substr(0, known > p.shown ? known - p.shown : 0);
  const std::size_t n = complete_utf8_prefix(fresh);
  const std::string_view piece = fresh.substr(0, n);
  if (n > 0) {
    std::vector<std::uint32_t> rows = std::move(r.row_starts);
    SharedBody body;
    if (as_received) {
      // The view is the received prefix, not a copy.
      p.checked += n;
      body = received.first(p.shown + n);
    } else {
      // The view's text differs from the bytes from here on: it is its own copy.
      std::string text = r.body.take();
      text.reserve(std::max(p.expected, p.shown + n));
      if (url::is_valid_utf8(piece))
        text.append(piece);
      else
        text += url::utf8_lossy(piece);
      body = std::move(text);
    }
    if (as_received)
      channel.extend_shown_rows(rows, body.view());
    else
      extend_row_starts(rows, body);
    set_response_body(r, std::move(body), BodyIndex{std::move(rows), {}});
    p.shown += n;
    r.size_bytes = p.shown;
  }
  ++app.sends.body_revision;
  if (!app.sends.started_at.contains(send.tab_id))
    app.sends.started_at[send.tab_id] = now;
  if (p.head)
    p.head_shown = true;
}

// The record of a finished stream, and the body's index when it is shown as it came; run off
// the main thread.
ResponseRecord final_record(const std::optional<StreamHead> &head, SharedBody received,
                            ReadAhead ahead, const StreamEvent &event,
                            std::optional<BodyIndex> *index = nullptr) {
  ResponseRecord r;
  if (const auto *failed = std::get_if<StreamFailed>(&event)) {
    r.error = failed->error;
    r.duration_ms = failed->elapsed_ms;
    return r;
  }
  const auto &done = std::get<StreamDone>(event);
  r.duration_ms = done.duration_ms;
  r.note = done.note;
  if (done.skipped) {
    r.skipped = true;
    return r;
  }
  if (head) {
    r.status = head->status;
    r.status_text = head->status_text;
    r.headers = head->headers;
    r.ok = head->status >= 200 && head->status < 300;
  }
  r.size_bytes = received.size();
  const bool image = is_image_media_type(r.headers);
  // The first bytes are known to be UTF-8 as they came: only the rest is walked here.
  if (ahead.utf8 <= received.size() && url::is_valid_utf8(received.view().substr(ahead.utf8))) {
    if (ahead.index && index)
      *index = std::move(*ahead.index).finish(received.view());
    r.body = std::move(received);
    if (image)
      r.raw = r.body;
    return r;
  }
  take_received_bytes(r, std::move(received), image);
  return r;
}

// The after-response phase off the main thread, then the common ending on it.
gui::Task<void> finish_streamed(gui::WeakEntity<SelvorApp> weak, StreamedSend send,
                                gui::Task<ReadyExchange> after) {
  auto result = co_await after;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    finish_send(app, send.tab_id, send.token, send.cookie_url, send.sent,
                std::move(result.response), result.cookie_lines, cx.app());
    cx.notify();
  });
}

// The next tick, or the end of the send when it comes first: the finished response lands as
// soon as it is ready instead of at the tick after.
gui::Task<void> next_tick_or_end(gui::ForegroundExecutor &fg, StreamChannel &channel) {
  auto state = std::make_shared<gui::TaskState<void>>();
  fg.post_at(fg.now() + tick,
             [tick_done = std::make_shared<gui::Completer<void>>(state)] { tick_done->finish(); });
  channel.wake_at_end(state);
  return gui::Task<void>(state);
}

gui::Task<void> streamed_send_completion(gui::WeakEntity<SelvorApp> weak,
                                         gui::ForegroundExecutor *fg,
                                         std::shared_ptr<StreamChannel> channel,
                                         StreamedSend send) {
  Progress p;
  while (true) {
    co_await next_tick_or_end(*fg, *channel);
    p.received = channel->body_size();
    for (auto &event : channel->take_all()) {
      if (p.final_event)
        break;
      if (auto *head = std::get_if<StreamHead>(&event)) {
        p.head = std::move(*head);
        p.expected = announced_length(p.head->headers);
      } else {
        p.final_event = std::move(event);
      }
    }
    bool stop = false;
    std::optional<gui::Task<ReadyExchange>> after;
    auto updated = weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
      if (!is_current(app, send)) {
        send.context.cancel->raise();
        stop = true;
        return;
      }
      if (!p.final_event) {
        show_progress(app, send, *channel, p, fg->now());
        cx.notify();
        return;
      }
      stop = true;
      const auto *done = std::get_if<StreamDone>(&*p.final_event);
      const auto *failed = std::get_if<StreamFailed>(&*p.final_event);
      std::optional<std::vector<std::string>> cookie_lines;
      if (done)
        cookie_lines = done->cookie_lines;
      // A before-request script error runs no after-response phase here either: every scope
      // passes over a record that carries an error, so the phase would run nothing.
      if ((done && done->skipped) || (failed && !failed->after_exchange)) {
        // No body came: the record is small and made here.
        ResponseRecord record = final_record(p.head, {}, {}, *p.final_event);
        record.token_failure = send.context.token_failure;
        // A skipped send keeps what its scripts chose and wrote, as the plain pipeline does.
        if (done)
          fill_skipped_record(record, channel->before);
        else if (channel->before.result.error)
          fill_unsent_record(record, channel->before);
        finish_send(app, send.tab_id, send.token, send.cookie_url, send.sent,
                    ready_response(std::move(record)), cookie_lines, cx.app());
        cx.notify();
        return;
      }
      // The scripts of the tab's request as it stands now, on the request as it was sent.
      RequestState current = send.request;
      if (auto *tab = find_tab(app, send.tab_id))
        current = tab->request;
      after = app.sends.transfers->run(
          [channel, current = std::move(current), head = p.head, received = channel->take_body(),
           ahead = channel->take_read_ahead(), checked = p.checked,
           event = std::move(*p.final_event), token_failure = send.context.token_failure,
           cookie_lines = std::move(cookie_lines)]() mutable {
            ahead.utf8 = std::max(ahead.utf8, checked);
            std::optional<BodyIndex> index;
            ResponseRecord record =
                final_record(head, std::move(received), std::move(ahead), event, &index);
            record.token_failure = std::move(token_failure);
            transport::ExchangeResult result{std::move(record), std::move(cookie_lines), {}};
            // The request as it went out: expanding it again would draw new dynamic values.
            RequestState sent = channel->before.request;
            sent.runtime = std::move(current.runtime);
            sent.vars = std::move(current.vars);
            run_post_response_phase(result, sent, channel->before, channel->context);
            return ReadyExchange{ready_response(std::move(result.record), std::move(index)),
                                 std::move(result.cookie_lines)};
          });
    });
    if (!updated) {
      send.context.cancel->raise(); // the window has gone
      co_return;
    }
    if (after) {
      co_await finish_streamed(weak, std::move(send), std::move(*after));
      co_return;
    }
    if (stop)
      co_return;
  }
}

} // namespace

std::size_t complete_utf8_prefix(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    unsigned char c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80)
      continue; // a continuation byte: look further back for its lead
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

void start_streamed_send(SelvorApp &app, StreamedSend send) {
  auto channel = std::make_shared<StreamChannel>();
  channel->context = send.context;
  (void)app.sends.transfers->run(
      [channel, request = send.request, lines = send.cookie_lines, context = send.context] {
        stream_request(channel, request, lines, context);
      });
  streamed_send_completion(app.sends.self, &app.sends.gui_app->foreground(), channel,
                           std::move(send))
      .detach();
}

} // namespace selvor::send
