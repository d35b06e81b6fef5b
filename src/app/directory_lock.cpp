/*
 * Ties an flock lock to an open file descriptor. The object owns the descriptor, with -1 meaning
 * that it holds none, and closing it gives up the lock. The file itself stays on disk, so its
 * presence does not mean that the directory is locked.
 */
#include "app/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace zarv::app {

Result<DirectoryLock> DirectoryLock::take(const std::filesystem::path& directory) {
  auto cannot = [&directory](int error_number) {
    return Error{"cannot lock the data directory " + directory.string() + ": " +
                 std::strerror(error_number)};
  };
  std::error_code created;
  std::filesystem::create_directories(directory, created);
  if (created) return cannot(created.value());

  // Close-on-exec, so that no process the program starts keeps the lock after the program ends.
  int fd = ::open((directory / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return cannot(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    int error_number = errno;
    ::close(fd);
    if (error_number == EWOULDBLOCK) {
      return Error{"another instance is already running with the data directory " +
                   directory.string()};
    }
    return cannot(error_number);
  }
  return DirectoryLock(fd);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  // Without this test, a self-move would close the descriptor and keep its stale number, giving up
  // the lock unnoticed.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zarv::app
