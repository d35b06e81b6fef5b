/*
 * Runs a callable on a POSIX thread whose stack size the caller chooses, and blocks until it ends.
 * The job record sits on the caller's stack and the new thread reaches it by pointer, so the join
 * must come before the function returns or reads the flag. A thread that cannot be created comes
 * back as an Error, while an exception in the callable is reported on the new thread.
 */
#include "app/large_stack_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

#include "app/failure.hpp"

namespace zarv::app {
namespace {

struct ThreadJob {
  std::string name;
  std::function<void()> body;
  bool completed = false;
};

void* thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  // Thread names are limited to 15 bytes; the name is only a debugging aid. Darwin names only the
  // calling thread, which this is.
#if defined(__APPLE__)
  pthread_setname_np(job->name.substr(0, 15).c_str());
#else
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
#endif
  try {
    job->body();
    // Reached only when the body returns normally, so both catch paths leave it false.
    job->completed = true;
  } catch (const std::exception& e) {
    report_failure(job->name, e.what());
  } catch (...) {
    report_failure(job->name, "unknown exception");
  }
  return nullptr;
}

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Result<bool> run_on_thread(const std::string& name, std::size_t stack_size,
                           std::function<void()> body) {
  ThreadJob job{name, std::move(body)};
  pthread_attr_t attributes;
  if (int rc = pthread_attr_init(&attributes); rc != 0) return Error{os_error(rc)};
  int rc = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attributes, &thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return Error{os_error(rc)};
  pthread_join(thread, nullptr);
  return job.completed;
}

}  // namespace zarv::app
