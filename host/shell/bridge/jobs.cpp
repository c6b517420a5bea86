/*
 * Keeps a table of jobs that services start, update and finish, and turns their changes into
 * events for the pages. Members that notify follow one pattern: alter the entry under m_mutex,
 * keep a copy, release the lock, then hand the copy to the sink or the waiters. Ids enter and
 * leave m_jobs and m_order together, which the lookups by at() rely on. An ended job stays until
 * take() or the limit on kept outcomes removes it.
 */
#include "jobs.h"

#include <algorithm>

#include "access_checks.h"
#include "os_support.h"

namespace varno::shell {

namespace {

const char* state_name(job_state state) {
  switch (state) {
    case job_state::running: return "running";
    case job_state::succeeded: return "succeeded";
    case job_state::failed: return "failed";
  }
  return "?";
}

// Only top-level keys are merged, and a nested object is replaced whole: {"a":1,"b":{"x":1}} with
// {"b":{"y":2}} gives {"a":1,"b":{"y":2}}. A detail that is not an object changes nothing.
void merge(json& into, const json& detail) {
  if (!detail.is_object()) return;
  for (auto& [key, value] : detail.items()) into[key] = value;
}

}  // namespace

json job_json(const job_info& job) {
  return {{"id", job.id},           {"kind", job.kind},     {"phase", job.phase},
          {"done", job.done},       {"total", job.total},   {"state", state_name(job.state)},
          {"error", job.error},     {"detail", job.detail}, {"startedAt", job.started_at},
          {"endedAt", job.ended_at}};
}

void job_registry::set_event_sink(event_sink sink) {
  std::lock_guard lock(m_mutex);
  m_sink = std::move(sink);
}

// The sink is copied under the lock and called after it: m_mutex is not recursive, so a sink that
// calls list() or find() would otherwise deadlock. Callers must have released the lock too.
void job_registry::tell(event_name event, const job_info& job) const {
  event_sink sink;
  {
    std::lock_guard lock(m_mutex);
    sink = m_sink;
  }
  if (sink) sink(event, job_json(job));
}

result<std::string> job_registry::start(const std::string& kind, const std::string& phase, const std::string& group) {
  job_info info;
  {
    std::lock_guard lock(m_mutex);
    // This check and the insertion below share one lock, so two simultaneous starts in a group
    // cannot both succeed.
    if (!group.empty())
      for (const auto& [id, e] : m_jobs)
        if (e.info.state == job_state::running && e.info.group == group)
          return fail("a " + e.info.kind + " job is running already");
    // The counter keeps ids distinct within this registry; a refused start does not use up a
    // number.
    info.id = kind + "-" + std::to_string(++m_started) + "-" + random_token(8);
    info.kind = kind;
    info.group = group;
    info.phase = phase;
    info.started_at = now_ms();
    entry e;
    e.info = info;
    // The start counts as told, so progress within the first phase is held back for the first 100
    // ms.
    e.last_told = std::chrono::steady_clock::now();
    m_jobs.emplace(info.id, std::move(e));
    m_order.push_back(info.id);
  }
  tell(events::job_changed, info);
  return info.id;
}

void job_registry::update(const std::string& id, const std::string& phase, std::uint64_t done, std::uint64_t total) {
  job_info told;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(id);
    if (it == m_jobs.end() || it->second.info.state != job_state::running) return;
    auto& e = it->second;
    const bool new_phase = e.info.phase != phase;
    e.info.phase = phase;
    e.info.done = done;
    e.info.total = total;
    auto now = std::chrono::steady_clock::now();
    // A step held back here is already stored, so list() and the next event show it. At 3 of 10,
    // 40 ms after the last event, nothing is sent; with the default 0 of 0, done equals total and
    // the call is told.
    if (!new_phase && done != total && now - e.last_told < std::chrono::milliseconds(100)) return;
    e.last_told = now;
    told = e.info;
  }
  tell(events::job_changed, told);
}

void job_registry::set_detail(const std::string& id, const json& detail) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_jobs.find(id); it != m_jobs.end()) merge(it->second.info.detail, detail);
}

void job_registry::finish(const std::string& id, const status& outcome, const json& detail) {
  job_info ended;
  std::vector<std::function<void(const job_info&)>> waiters;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(id);
    if (it == m_jobs.end() || it->second.info.state != job_state::running) return;
    auto& info = it->second.info;
    info.state = outcome ? job_state::succeeded : job_state::failed;
    // On success there is no error text to read, so error_text() is asked only after a failure.
    info.error = outcome ? "" : outcome.error_text();
    info.ended_at = now_ms();
    merge(info.detail, detail);
    // The copy must come before the trimming below, which erases entries and would leave `info`
    // dangling.
    ended = info;
    waiters.swap(it->second.waiters);
    // Outcomes nobody takes do not pile up.
    std::size_t kept = 0;
    // The job just ended is counted too: with 32 kept before it, kept is 33 and one goes, the
    // earliest started of those no longer running.
    for (auto at = m_order.rbegin(); at != m_order.rend(); ++at)
      if (m_jobs.at(*at).info.state != job_state::running) ++kept;
    while (kept > kept_outcomes) {
      auto oldest = std::find_if(m_order.begin(), m_order.end(),
                                 [&](const std::string& j) { return m_jobs.at(j).info.state != job_state::running; });
      m_jobs.erase(*oldest);
      m_order.erase(oldest);
      --kept;
    }
  }
  tell(events::job_ended, ended);
  for (auto& w : waiters) w(ended);
}

std::optional<job_info> job_registry::find(const std::string& id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_jobs.find(id);
  if (it == m_jobs.end()) return std::nullopt;
  return it->second.info;
}

std::vector<job_info> job_registry::list() const {
  std::lock_guard lock(m_mutex);
  std::vector<job_info> running, ended;
  for (const auto& id : m_order) {
    const auto& info = m_jobs.at(id).info;
    (info.state == job_state::running ? running : ended).push_back(info);
  }
  running.insert(running.end(), ended.begin(), ended.end());
  return running;
}

bool job_registry::take(const std::string& id) {
  std::lock_guard lock(m_mutex);
  auto it = m_jobs.find(id);
  if (it == m_jobs.end() || it->second.info.state == job_state::running) return false;
  m_jobs.erase(it);
  m_order.erase(std::find(m_order.begin(), m_order.end(), id));
  return true;
}

// The state is checked and the waiter added under the same lock that finish() takes, so a job
// cannot end in between and leave the waiter uncalled.
bool job_registry::when_ended(const std::string& id, std::function<void(const job_info&)> done) {
  job_info ended;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(id);
    if (it == m_jobs.end()) return false;
    if (it->second.info.state == job_state::running) {
      it->second.waiters.push_back(std::move(done));
      return true;
    }
    ended = it->second.info;
  }
  done(ended);
  return true;
}

void register_job_commands(command_table& table, const std::shared_ptr<job_registry>& registry) {
  table.add_sync("plugin:jobs|list", {}, [registry](const call_context&, const json&) -> result<json> {
    json out = json::array();
    for (const auto& job : registry->list()) out.push_back(job_json(job));
    return out;
  });
  table.add_sync("plugin:jobs|take", {{"id", arg_type::text}},
                 [registry](const call_context&, const json& args) -> result<json> {
                   return json(registry->take(args["id"].get<std::string>()));
                 });
  table.add_async("plugin:jobs|wait", {{"id", arg_type::text}},
                  [registry](const call_context&, const json& args, reply_fn reply) {
                    const auto id = args["id"].get<std::string>();
                    // std::function needs a copyable callable, and both the waiter and the failure
                    // branch need the reply. Only one of them uses it, as when_ended() drops the
                    // callback when it returns false.
                    auto shared = std::make_shared<reply_fn>(std::move(reply));
                    if (!registry->when_ended(id, [shared](const job_info& job) { (*shared)(json(job_json(job))); }))
                      (*shared)(fail("no job " + id));
                  });
}

}  // namespace varno::shell
