#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace zarv::access {

// The part of a window that the access check reads: its label, behind the window's own lock.
// The shell's window registry holds one per window (shared, so a request in flight keeps it).
class WindowHandle {
 public:
  explicit WindowHandle(std::string label) : label_(std::move(label)) {}
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;

  // The window's lock, held while its label is read.
  class Lock {
   public:
    explicit Lock(WindowHandle& window) : window_(window), lock_(window.mutex_) {}
    const std::string& label() const { return window_.label_; }

   private:
    WindowHandle& window_;
    std::lock_guard<std::mutex> lock_;
  };

  Lock lock() { return Lock(*this); }

 private:
  std::mutex mutex_;
  std::string label_;
};

}  // namespace zarv::access
