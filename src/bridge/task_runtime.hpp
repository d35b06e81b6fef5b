#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace boost::asio {
class thread_pool;
}

namespace zarv::bridge {

// The worker pool on which commands may run their slow work. No thread is started until the
// first task is spawned.
class TaskRuntime {
 public:
  TaskRuntime();
  // Tasks not yet started are dropped; running ones are waited for.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);
  bool started() const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<boost::asio::thread_pool> pool_;
};

}  // namespace zarv::bridge
