#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace zarv::app {

// An exclusive lock on a directory, held by one running program for as long as the object lives.
// The kernel releases it when the process ends, however it ends, so a crash never leaves the
// directory locked.
class DirectoryLock {
 public:
  // The file in the directory that carries the lock.
  static constexpr const char* kFileName = "zarv-terminal.lock";

  // Creates the directory if it is missing and takes the lock without waiting; fails when another
  // process holds it.
  static Result<DirectoryLock> take(const std::filesystem::path& directory);

  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zarv::app
