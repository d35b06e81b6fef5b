/*
 * Creates the thread pool on the first spawn, under the mutex that started also takes, and keeps
 * it until destruction.
 */
#include "bridge/task_runtime.hpp"

#include <algorithm>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace zarv::bridge {

TaskRuntime::TaskRuntime() = default;

TaskRuntime::~TaskRuntime() {
  if (!pool_) return;
  pool_->stop();
  pool_->join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  boost::asio::thread_pool* pool;
  {
    std::lock_guard lock(mutex_);
    if (!pool_) {
      // hardware_concurrency may return 0 when the count is unknown, so the floor of 2 guarantees
      // some workers.
      pool_ = std::make_unique<boost::asio::thread_pool>(
          std::max(2u, std::thread::hardware_concurrency()));
    }
    pool = pool_.get();
  }
  boost::asio::post(*pool, std::move(task));
}

bool TaskRuntime::started() const {
  std::lock_guard lock(mutex_);
  return pool_ != nullptr;
}

}  // namespace zarv::bridge
