/*
 * Takes a lock on a data directory and checks who may hold it: a second take fails while the first
 * lock lives, also after that lock was moved, and succeeds once it is gone. A directory that
 * cannot be made gives an error instead. The fixture gives each test its own path under the
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/directory_lock.hpp"

namespace zarv::app {
namespace {

class DirectoryLockTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zarv-lock-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an earlier run under the same name; a path that does not exist is no
    // error here.
    std::filesystem::remove_all(root_);
  }
  // Runs after the test body has returned, so the locks held in its local variables are already
  // destroyed.
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
};

TEST_F(DirectoryLockTest, CreatesTheDirectoryAndKeepsASecondHolderOutUntilReleased) {
  const auto directory = root_ / "data" / "app";
  // Declared outside the block so that the lock outlives the result it came from. The moved-from
  // object dies at the closing brace, and that must not release the lock.
  std::optional<DirectoryLock> first;
  {
    auto taken = DirectoryLock::take(directory);
    ASSERT_TRUE(taken.ok()) << taken.error().message;
    first.emplace(std::move(taken).value());
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / DirectoryLock::kFileName));

  // Each take opens the file anew, so a second one conflicts as another process's would.
  auto second = DirectoryLock::take(directory);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message,
            "another instance is already running with the data directory " + directory.string());

  first.reset();
  EXPECT_TRUE(DirectoryLock::take(directory).ok());
}

TEST_F(DirectoryLockTest, AMovedLockIsStillHeld) {
  auto taken = DirectoryLock::take(root_);
  ASSERT_TRUE(taken.ok());
  // The moved-from result stays in scope, so both objects exist during the next take.
  DirectoryLock moved = std::move(taken).value();
  EXPECT_FALSE(DirectoryLock::take(root_).ok());
}

TEST_F(DirectoryLockTest, ADirectoryThatCannotBeMadeIsReportedWithTheSystemsReason) {
  std::filesystem::create_directories(root_);
  // The temporary stream is destroyed at the end of the statement, which closes the file. A
  // directory below a regular file can then not be created.
  std::ofstream(root_ / "file") << "not a directory";
  auto taken = DirectoryLock::take(root_ / "file" / "data");
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().message.rfind(
                "cannot lock the data directory " + (root_ / "file" / "data").string() + ": ", 0),
            0u)
      << taken.error().message;
}

}  // namespace
}  // namespace zarv::app
