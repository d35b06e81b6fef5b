/*
 * Routes menu activations to an event loop and checks when and on which thread they are handled.
 * deliver() hands a task to the posting function, and the handler runs only when the loop runs
 * that task. It returns false if the loop refuses the task or the route has no handler.
 */
#include "desktop/menu_activation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarv::desktop {
namespace {

// An event loop that runs its queued tasks only when the test says so.
class ManualLoop {
 public:
  bool post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (gone) return false;
    tasks_.push_back(std::move(task));
    return true;
  }
  void run_pending() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    // Tasks run with the lock released, so one that posts again does not deadlock; its new task
    // waits for the next run_pending().
    for (auto& task : tasks) task();
  }

  bool gone = false;

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

struct Handled {
  std::string item_id;
  std::thread::id thread;
};

class MenuActivationTest : public ::testing::Test {
 protected:
  // The lambdas reach loop and handled through this, and only when called, so route may be
  // declared before them.
  MenuActivationRoute route{
      [this](std::function<void()> task) { return loop.post(std::move(task)); },
      [this](const MenuActivation& activation) {
        handled.push_back({activation.item_id, std::this_thread::get_id()});
      }};
  ManualLoop loop;
  std::vector<Handled> handled;
};

TEST_F(MenuActivationTest, AnActivationOnTheLoopThreadIsQueuedNotHandledAtOnce) {
  EXPECT_TRUE(route.deliver({"7"}));
  EXPECT_TRUE(handled.empty());
  loop.run_pending();
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].item_id, "7");
}

TEST_F(MenuActivationTest, ActivationsFromOtherThreadsAreHandledOnTheLoopThreadInOrder) {
  std::thread worker([this] {
    EXPECT_TRUE(route.deliver({"1"}));
    EXPECT_TRUE(route.deliver({"2"}));
  });
  // After the join both posts are complete, so an empty list shows that the worker did not run the
  // handler itself.
  worker.join();
  EXPECT_TRUE(handled.empty());
  loop.run_pending();
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0].item_id, "1");
  EXPECT_EQ(handled[1].item_id, "2");
  for (const Handled& h : handled) EXPECT_EQ(h.thread, std::this_thread::get_id());
}

TEST_F(MenuActivationTest, NothingIsHandledOnceTheLoopIsGone) {
  loop.gone = true;
  EXPECT_FALSE(route.deliver({"3"}));
  loop.run_pending();
  EXPECT_TRUE(handled.empty());
}

TEST(MenuActivationRoute, WithoutAHandlerActivationsAreDropped) {
  EXPECT_FALSE(MenuActivationRoute{}.deliver({"1"}));
}

}  // namespace
}  // namespace zarv::desktop
