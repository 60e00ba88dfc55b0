#pragma once

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/async/captured_outcome.h"

namespace vorn::platform::testing {

// QCoro's waitFor never returns when the task fails, so the tests wait for a
// task through the outcome capture, which always completes.
template <typename T>
CapturedOutcome<T> settle(QCoro::Task<T>& task) {
  return QCoro::waitFor(captureOutcome(std::move(task)));
}

// Waits for `task` and gives its failure (null when it succeeded).
template <typename T>
std::exception_ptr failureIn(QCoro::Task<T>& task) {
  return settle(task).error;
}

// Waits for `task` and gives its value; a failure fails the test.
template <typename T>
T valueOf(QCoro::Task<T>& task) {
  CapturedOutcome<T> outcome = settle(task);
  if (outcome.error) {
    try {
      std::rethrow_exception(outcome.error);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the task failed: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "the task failed";
    }
    return T{};
  }
  return std::move(*outcome.value);
}

// Checks that `failure` is a `Kind` whose what() is exactly `message`.
template <typename Kind>
void expectFailure(const std::exception_ptr& failure, const std::string& message) {
  ASSERT_TRUE(failure) << "expected the failure: " << message;
  try {
    std::rethrow_exception(failure);
  } catch (const Kind& e) {
    EXPECT_EQ(std::string(e.what()), message);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failed with another kind: " << e.what();
  }
}

}  // namespace vorn::platform::testing
