#pragma once

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/async/captured_outcome.h"
#include "platform/core/errors.h"

namespace vorn::testing {

// What a task ended with. QCoro 0.8's waitFor never returns for a task that
// fails, so tests wait for this instead.
template <class T>
using TaskOutcome = platform::CapturedOutcome<T>;

template <class T>
TaskOutcome<T> waitForOutcome(QCoro::Task<T> task) {
  return QCoro::waitFor(platform::captureOutcome<T>(std::move(task)));
}

// What a task ended with: "ok" or its failure's text.
template <class T>
std::string outcomeOf(QCoro::Task<T> task) {
  const auto outcome = waitForOutcome(std::move(task));
  if (!outcome.error) return "ok";
  return platform::errorText(outcome.error).toStdString();
}

// Expects the task to fail with an exception of type E whose what() is `message`.
template <class E, class T>
void expectFailure(QCoro::Task<T> task, const std::string& message) {
  const auto outcome = waitForOutcome<T>(std::move(task));
  ASSERT_TRUE(outcome.error) << "expected the failure \"" << message << "\"";
  try {
    std::rethrow_exception(outcome.error);
  } catch (const E& error) {
    EXPECT_EQ(error.what(), message);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "failure of another kind: " << error.what();
  } catch (...) {
    ADD_FAILURE() << "failure of an unknown kind";
  }
}

// Expects the task to succeed and gives its value.
template <class T>
T expectValue(QCoro::Task<T> task) {
  auto outcome = waitForOutcome<T>(std::move(task));
  EXPECT_FALSE(outcome.error) << "unexpected failure";
  if constexpr (!std::is_void_v<T>) {
    if (!outcome.value) return T{};
    return std::move(*outcome.value);
  }
}

}  // namespace vorn::testing
