/*
 * Checks that a resolver delivers exactly one answer, however many copies or threads try, and that
 * TaskRuntime runs tasks on threads of its own. Answers stands in for the receiving side and
 * records each response with the thread that delivered it.
 */
#include "bridge/invoke_resolver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "bridge/task_runtime.hpp"

namespace zarv::bridge {

// A value whose conversion to JSON fails.
struct Unconvertible {};
// Boost.JSON finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Unconvertible.
void tag_invoke(const boost::json::value_from_tag&, boost::json::value&, const Unconvertible&) {
  throw std::runtime_error("cannot convert an Unconvertible");
}

namespace {

// The resolvers it hands out point back to it, so it must outlive them and must not be moved. Each
// call of resolver() gives a fresh one that can answer once.
struct Answers {
  std::mutex mutex;
  std::vector<InvokeResponse> received;
  // Filled under the same lock as received, so equal indexes belong to the same answer.
  std::vector<std::thread::id> threads;

  InvokeResolver resolver() {
    return InvokeResolver([this](InvokeResponse response) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(response));
      threads.push_back(std::this_thread::get_id());
    });
  }
};

std::string rejection_text(const InvokeResponse& response) {
  return std::string(std::get<Rejection>(response).value.as_string());
}

// Copies share the answered state: after one succeeds, every later attempt returns false and
// delivers nothing, whatever kind of answer it is.
TEST(InvokeResolver, AnswersOnceAcrossCopies) {
  Answers answers;
  InvokeResolver resolver = answers.resolver();
  InvokeResolver copy = resolver;
  EXPECT_FALSE(resolver.answered());
  EXPECT_TRUE(resolver.respond(boost::json::value{{"a", 1}}));
  EXPECT_TRUE(copy.answered());
  EXPECT_FALSE(copy.reject("too late"));
  EXPECT_FALSE(resolver.respond_bytes({1}));
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(std::get<OkJson>(answers.received[0]).text, R"({"a":1})");
}

TEST(InvokeResolver, GivesEachKindOfAnswer) {
  Answers answers;
  answers.resolver().respond(std::string("text"));
  answers.resolver().respond_json_text("[1]");
  answers.resolver().respond_bytes({1, 2});
  answers.resolver().reject("message");
  answers.resolver().reject(boost::json::value{{"code", 2}});
  ASSERT_EQ(answers.received.size(), 5u);
  EXPECT_EQ(std::get<OkJson>(answers.received[0]).text, "\"text\"");
  EXPECT_EQ(std::get<OkJson>(answers.received[1]).text, "[1]");
  EXPECT_EQ(std::get<OkBytes>(answers.received[2]).bytes, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(rejection_text(answers.received[3]), "message");
  EXPECT_EQ(std::get<Rejection>(answers.received[4]).value, (boost::json::value{{"code", 2}}));
}

// respond still returns true here, because the one answer was given, only as a rejection. NAN
// converts to a JSON value without trouble and fails at the later step of writing the text.
TEST(InvokeResolver, AnswersAValueThatCannotBeSerialisedWithTheSerialisationError) {
  Answers answers;
  EXPECT_TRUE(answers.resolver().respond(Unconvertible{}));
  EXPECT_TRUE(answers.resolver().respond(boost::json::value{{"x", NAN}}));
  ASSERT_EQ(answers.received.size(), 2u);
  EXPECT_EQ(rejection_text(answers.received[0]), "cannot convert an Unconvertible");
  EXPECT_EQ(rejection_text(answers.received[1]),
            "NaN and infinite numbers cannot be serialised to JSON");
}

TEST(InvokeResolver, OnlyOneOfManyThreadsGetsToAnswer) {
  Answers answers;
  InvokeResolver resolver = answers.resolver();
  std::vector<std::thread> threads;
  threads.reserve(8);
  std::atomic<int> won{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([resolver, i, &won]() mutable {
      if (resolver.respond(i)) ++won;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(won.load(), 1);
  // Read without the lock, which is fine once all threads have been joined.
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_NE(answers.threads[0], std::this_thread::get_id());
}

TEST(TaskRuntime, StartsItsWorkersOnFirstUseAndRunsTasksOnThem) {
  TaskRuntime runtime;
  EXPECT_FALSE(runtime.started());

  Answers answers;
  InvokeResolver resolver = answers.resolver();
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  runtime.spawn([resolver, &mutex, &done, &finished]() mutable {
    // Answers before setting the flag, so whoever sees finished also finds the answer recorded.
    resolver.respond(42);
    std::lock_guard lock(mutex);
    finished = true;
    done.notify_all();
  });
  EXPECT_TRUE(runtime.started());
  std::unique_lock lock(mutex);
  // The predicate covers a worker that finished before this wait began, as well as spurious
  // wake-ups.
  done.wait(lock, [&] { return finished; });
  lock.unlock();

  std::lock_guard answers_lock(answers.mutex);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(std::get<OkJson>(answers.received[0]).text, "42");
  EXPECT_NE(answers.threads[0], std::this_thread::get_id());
}

}  // namespace
}  // namespace zarv::bridge
