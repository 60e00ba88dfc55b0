#pragma once

// The machine's details that the feedback device record carries after its
// common fields: the Windows facts on Windows, the Linux facts elsewhere.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn::platform {

using SystemDetailValue = std::variant<std::string, std::int64_t>;
// Field name and value, in the record's order; texts in UTF-8.
using SystemDetailList = std::vector<std::pair<std::string, SystemDetailValue>>;

class SystemDetails {
 public:
  virtual ~SystemDetails() = default;
  // Reads every detail; nothing when any of them cannot be read. Reads files
  // and asks the system: call it off the GUI thread.
  virtual std::optional<SystemDetailList> read() const = 0;
  // The "device_model" of a record whose details could not be read.
  virtual QString basicDeviceModel() const = 0;
};

// The Linux facts: "device_model" (the DMI product name, else the os-release
// NAME), "computer_name" (the host name, fully qualified), "cpu_cores",
// "memory_mb" (MemTotal), "linux_distribution" (os-release PRETTY_NAME, else
// NAME) and "linux_kernel". Files are read under `root`, so tests point it at
// a fixture folder.
class LinuxSystemDetails final : public SystemDetails {
 public:
  // The fully qualified form of a host name; the name itself when it has none.
  using HostQualifier = std::function<QString(const QString& hostName)>;

  explicit LinuxSystemDetails(QString root = QStringLiteral("/"), HostQualifier qualify = {});

  std::optional<SystemDetailList> read() const override;
  QString basicDeviceModel() const override { return QStringLiteral("Linux PC"); }

  // The resolver's canonical name of the host (getaddrinfo), when it has a dot.
  static QString resolveFullyQualified(const QString& hostName);

 private:
  QString root_;
  HostQualifier qualify_;
};

// The details of the machine the program runs on.
std::shared_ptr<const SystemDetails> currentSystemDetails();

}  // namespace vorn::platform
