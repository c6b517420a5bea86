// One host per data folder. The first start locks the data folder (flock on the folder itself, so
// the kernel lets go when the process ends, also when it is killed) and listens on a local socket
// named after the folder. A later start finds the lock taken, asks the holder to bring its window
// forward and ends; a holder that is ending (a relaunch) answers so, and the new start waits for
// it to end and then runs. GTK-free; any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "bridge/result.h"

namespace varno::shell {

class single_instance {
 public:
  // Brings the windows forward, then calls `shown` (on any thread).
  using present_fn = std::function<void(std::function<void()> shown)>;

  // The lock of `data_folder` (made when missing) for this process, or nullptr when another
  // process holds it and has brought its window forward. An error when the folder cannot be locked.
  static result<std::unique_ptr<single_instance>> acquire(const std::filesystem::path& data_folder);

  // Stops answering; the lock goes. The app keeps its instance until the process ends, so the
  // lock is held while anything still winds down.
  ~single_instance();
  single_instance(const single_instance&) = delete;
  single_instance& operator=(const single_instance&) = delete;

  // Answers later starts from a thread of its own; until then they wait.
  void serve(present_fn present);
  // On: this process hands the data folder on (it is about to start its successor and end), so
  // later starts wait for it to end instead of bringing its window forward. Off: it stays after all.
  void set_leaving(bool on);

  struct state;

 private:
  explicit single_instance(std::shared_ptr<state> s);
  std::shared_ptr<state> m_state;
};

}  // namespace varno::shell
