#pragma once

#include <qcoro/qcorotask.h>

#include <type_traits>

namespace vorn::platform::detail {

// The value type of a QCoro::Task<T>.
template <class TaskType>
struct TaskValue;

template <class T>
struct TaskValue<QCoro::Task<T>> {
  using type = T;
};

// The value type of the task an operation returns.
template <class Operation>
using OperationValue = typename TaskValue<std::invoke_result_t<Operation&>>::type;

}  // namespace vorn::platform::detail
