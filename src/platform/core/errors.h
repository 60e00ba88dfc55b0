#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace vorn::platform {

// The failure kinds used across the system. "Fails with X" means an exception
// whose what() is exactly the text X (UTF-8).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
  explicit Error(const char* message) : std::runtime_error(message) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// An operation that the current state refuses.
class StateError : public Error {
  using Error::Error;
};

// An argument outside what the operation accepts.
class InvalidArgumentError : public Error {
  using Error::Error;
};

// A window method of a name the window does not serve.
class NotImplementedError : public Error {
  using Error::Error;
};

// Input that does not parse.
class FormatError : public Error {
  using Error::Error;
};

// A wait that reached its time limit.
class TimeoutError : public Error {
  using Error::Error;
};

// The text form of any caught exception: its what() for std::exception,
// "unknown error" otherwise.
QString errorText(const std::exception_ptr& error);

}  // namespace vorn::platform
