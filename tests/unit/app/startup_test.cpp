/*
 * Runs a body on a named thread with a chosen stack size and reports two levels of outcome. The
 * result is an error if the thread cannot be started; otherwise its value tells whether the body
 * ended without an exception.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <stdexcept>

#include "app/large_stack_thread.hpp"

namespace zarv::app {
namespace {

TEST(ContextThread, RunsTheBodyOnAThreadWithTheRequestedStack) {
  // Written by the other thread and read here without a lock, which is sound only because the body
  // has ended when run_on_thread returns.
  std::size_t stack = 0;
  bool other_thread = false;
  pthread_t caller = pthread_self();
  auto done = run_on_thread("ctx-test", kContextStackSize, [&] {
#if defined(__APPLE__)
    stack = pthread_get_stacksize_np(pthread_self());
#else
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
#endif
    other_thread = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(done.ok());
  EXPECT_TRUE(done.value());
  EXPECT_TRUE(other_thread);
  // A lower bound, since the system may give more than was asked for.
  EXPECT_GE(stack, std::size_t{8 * 1024 * 1024});
}

TEST(ContextThread, AnExceptionIsReportedWithTheThreadNameAndGivesFalse) {
  testing::internal::CaptureStderr();
  auto done = run_on_thread("ctx-test", kContextStackSize,
                            [] { throw std::runtime_error("invalid frontend URL `x`"); });
  std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(done.ok());
  EXPECT_FALSE(done.value());
  EXPECT_EQ(report, "thread 'ctx-test' panicked:\ninvalid frontend URL `x`\n");
}

TEST(ContextThread, AStackTheSystemCannotGiveIsAnError) {
  // No address space can hold a stack of half of SIZE_MAX.
  auto done = run_on_thread("ctx-test", SIZE_MAX / 2, [] {});
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().message.find("(os error "), std::string::npos);
}

}  // namespace
}  // namespace zarv::app
