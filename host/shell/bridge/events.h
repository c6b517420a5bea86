// Every event between the host and its pages, by name. A sender or listener of the host can only
// name an event from here (event_name has no public constructor), and the page's event map
// (web/src/shell/events.ts) lists the same names; the bridge tests compare the two lists.
//
// Host → pages (payloads as the page's map types them):
//   "log://log"          {message, level}                        every log line
//   "updater://status"   {status, error | null}                  the update check's outcome
//   "recorder://ended"   {error | null}                          a recording ended by itself
//   "recorder://stopped" {recording, durationMs | null, error | null}   a recording's capture is over
//   "jobs://changed"     {job}                                   a job started, changed phase or progressed
//   "jobs://ended"       {job}                                   a job ended
// Pages → host:
//   "updater://check"    (no payload)                            check for an update now
//
// Threads: constants only; any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace varno::shell {

class event_name {
 public:
  constexpr std::string_view text() const { return m_text; }
  // Where a sink or a page module still speaks in text.
  operator std::string() const { return std::string(m_text); }
  constexpr bool operator==(const event_name&) const = default;

 private:
  friend struct events;
  constexpr explicit event_name(std::string_view text) : m_text(text) {}
  std::string_view m_text;
};

struct events {
  static constexpr event_name log_line{"log://log"};
  static constexpr event_name update_status{"updater://status"};
  static constexpr event_name recording_ended{"recorder://ended"};
  static constexpr event_name recording_stopped{"recorder://stopped"};
  static constexpr event_name job_changed{"jobs://changed"};
  static constexpr event_name job_ended{"jobs://ended"};

  static constexpr event_name update_check{"updater://check"};

  static constexpr std::array to_pages{log_line,          update_status, recording_ended,
                                       recording_stopped, job_changed,   job_ended};
  static constexpr std::array from_pages{update_check};
};

}  // namespace varno::shell
