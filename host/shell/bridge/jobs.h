// Work that outlives the page that started it (a backup export or import, a recording): the host
// keeps the state of each such job here, so that a page that starts later (after a reload, or after
// the web process crashed) finds the running jobs and the outcomes no page has taken yet.
//
// A job has an id, a kind ("export", "import", "recording", ...), a phase named by its service, its
// progress (done of total) and, once ended, its outcome: succeeded or failed with an error text, and
// a `detail` object the service fills for the page. Every change goes out as an event to the pages:
//   "jobs://changed" {job}  on start, on each phase change, on progress (at most every 100 ms per job)
//   "jobs://ended"   {job}  once, when the job ends
//
// A service that runs a job:
//   auto id = registry.start("recording", "recording", "recorder");   // refused while one runs
//   registry.update(id.value(), "saving", done, total);
//   registry.finish(id.value(), outcome, {{"recording", name}});
//
// Thread rule: every member may be called from any thread. The event sink and the waiters of
// when_ended() are called without the registry's lock held, on the thread that made the change.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "events.h"
#include "result.h"

namespace varno::shell {

enum class job_state { running, succeeded, failed };

struct job_info {
  std::string id;
  std::string kind;
  std::string group;  // at most one running job per non-empty group
  std::string phase;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  job_state state = job_state::running;
  std::string error;             // why it failed
  json detail = json::object();  // what its service tells the page
  std::int64_t started_at = 0;   // epoch milliseconds
  std::int64_t ended_at = 0;     // 0 while it runs
};

// {id, kind, phase, done, total, state: "running"|"succeeded"|"failed", error, detail, startedAt, endedAt}
json job_json(const job_info& job);

class job_registry {
 public:
  using event_sink = std::function<void(event_name event, const json& payload)>;

  // Ended jobs kept for the pages until taken; the oldest go first beyond this.
  static constexpr std::size_t kept_outcomes = 32;

  void set_event_sink(event_sink sink);

  // A new running job in `phase`. With a `group`, refused while another job of that group runs.
  result<std::string> start(const std::string& kind, const std::string& phase, const std::string& group = {});
  // Moves a running job to `phase` with its progress; a change of phase is always told, progress
  // within a phase at most every 100 ms (and always when done reaches total).
  void update(const std::string& id, const std::string& phase, std::uint64_t done = 0, std::uint64_t total = 0);
  // Merges `detail` into the job's detail object (told with the next event).
  void set_detail(const std::string& id, const json& detail);
  // Ends a running job once; later calls are ignored. `detail` is merged into the job's detail.
  void finish(const std::string& id, const status& outcome, const json& detail = json::object());

  std::optional<job_info> find(const std::string& id) const;
  // Running jobs, then ended jobs whose outcome no page has taken yet, each in start order.
  std::vector<job_info> list() const;
  // A page has shown an ended job's outcome: it is no longer listed. False for a running or unknown job.
  bool take(const std::string& id);
  // Calls `done` once with the job when it has ended (at once when it has). False for an unknown id.
  bool when_ended(const std::string& id, std::function<void(const job_info&)> done);

 private:
  struct entry {
    job_info info;
    std::chrono::steady_clock::time_point last_told{};
    std::vector<std::function<void(const job_info&)>> waiters;
  };
  void tell(event_name event, const job_info& job) const;

  mutable std::mutex m_mutex;
  std::map<std::string, entry> m_jobs;
  std::deque<std::string> m_order;  // ids in start order
  event_sink m_sink;
  std::uint64_t m_started = 0;
};

// The pages' commands over a registry:
//   "plugin:jobs|list" {}     → [job...] (as list())
//   "plugin:jobs|take" {id}   → whether an ended job's outcome was taken
//   "plugin:jobs|wait" {id}   → the job once it has ended; rejected for an unknown id
void register_job_commands(command_table& table, const std::shared_ptr<job_registry>& registry);

}  // namespace varno::shell
