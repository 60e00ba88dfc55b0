#include "platform/system/system_details.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#if defined(_WIN32)
#include "platform/system/windows_system_details.h"
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace vorn::platform {

namespace {

std::optional<QString> readSystemFile(const QString& root, const QString& relativePath) {
  QFile file(QDir(root).filePath(relativePath));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

// A value of os-release: the text after "KEY=", its quotes and escapes removed.
std::optional<QString> osReleaseValue(const QString& content, const QString& key) {
  for (const QString& line : content.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(key + QLatin1Char('='))) continue;
    QString value = trimmed.mid(key.size() + 1);
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
      value = value.mid(1, value.size() - 2);
    }
    static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
    value.replace(escaped, QStringLiteral("\\1"));
    value = value.trimmed();
    if (!value.isEmpty()) return value;
  }
  return std::nullopt;
}

std::optional<QString> readOsRelease(const QString& root) {
  if (auto content = readSystemFile(root, QStringLiteral("etc/os-release"))) return content;
  return readSystemFile(root, QStringLiteral("usr/lib/os-release"));
}

std::int64_t countProcessors(const QString& cpuinfo) {
  static const QRegularExpression processorLine(QStringLiteral(R"(^processor\s*:)"),
                                                QRegularExpression::MultilineOption);
  std::int64_t count = 0;
  auto matches = processorLine.globalMatch(cpuinfo);
  while (matches.hasNext()) {
    matches.next();
    ++count;
  }
  return count;
}

std::optional<std::int64_t> memoryTotalMegabytes(const QString& meminfo) {
  static const QRegularExpression total(QStringLiteral(R"(^MemTotal:\s*(\d+)\s*kB)"),
                                        QRegularExpression::MultilineOption);
  const auto match = total.match(meminfo);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 kilobytes = match.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return kilobytes / 1024;
}

std::optional<QString> trimmedFile(const QString& root, const QString& path) {
  const auto content = readSystemFile(root, path);
  if (!content || content->trimmed().isEmpty()) return std::nullopt;
  return content->trimmed();
}

std::string utf8Of(const QString& text) { return text.toStdString(); }

#if defined(_WIN32)
class WindowsSystemDetails final : public SystemDetails {
 public:
  std::optional<SystemDetailList> read() const override { return readWindowsDetails(); }
  QString basicDeviceModel() const override { return QStringLiteral("Windows PC"); }
};
#endif

}  // namespace

LinuxSystemDetails::LinuxSystemDetails(QString root, HostQualifier qualify)
    : root_(std::move(root)), qualify_(std::move(qualify)) {
  if (!qualify_) qualify_ = &LinuxSystemDetails::resolveFullyQualified;
}

std::optional<SystemDetailList> LinuxSystemDetails::read() const {
  const auto osRelease = readOsRelease(root_);
  const auto hostName = trimmedFile(root_, QStringLiteral("proc/sys/kernel/hostname"));
  const auto cpuinfo = readSystemFile(root_, QStringLiteral("proc/cpuinfo"));
  const auto meminfo = readSystemFile(root_, QStringLiteral("proc/meminfo"));
  const auto kernel = trimmedFile(root_, QStringLiteral("proc/sys/kernel/osrelease"));
  if (!osRelease || !hostName || !cpuinfo || !meminfo || !kernel) return std::nullopt;
  const auto osName = osReleaseValue(*osRelease, QStringLiteral("NAME"));
  const auto prettyName = osReleaseValue(*osRelease, QStringLiteral("PRETTY_NAME"));
  const std::int64_t cores = countProcessors(*cpuinfo);
  const auto memory = memoryTotalMegabytes(*meminfo);
  if (!osName && !prettyName) return std::nullopt;
  if (cores < 1 || !memory) return std::nullopt;
  const QString systemName = osName ? *osName : *prettyName;
  const QString distribution = prettyName ? *prettyName : *osName;
  const QString model = trimmedFile(root_, QStringLiteral("sys/class/dmi/id/product_name"))
                            .value_or(systemName);
  const QString computerName = qualify_(*hostName);

  SystemDetailList details;
  details.emplace_back("device_model", utf8Of(model));
  details.emplace_back("computer_name", utf8Of(computerName.isEmpty() ? *hostName : computerName));
  details.emplace_back("cpu_cores", cores);
  details.emplace_back("memory_mb", *memory);
  details.emplace_back("linux_distribution", utf8Of(distribution));
  details.emplace_back("linux_kernel", utf8Of(*kernel));
  return details;
}

QString LinuxSystemDetails::resolveFullyQualified(const QString& hostName) {
#if defined(_WIN32)
  return hostName;
#else
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  const QByteArray name = hostName.toUtf8();
  if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return hostName;
  }
  QString canonical = found->ai_canonname ? QString::fromUtf8(found->ai_canonname) : QString();
  freeaddrinfo(found);
  return canonical.contains(QLatin1Char('.')) ? canonical : hostName;
#endif
}

std::shared_ptr<const SystemDetails> currentSystemDetails() {
#if defined(_WIN32)
  return std::make_shared<WindowsSystemDetails>();
#else
  return std::make_shared<LinuxSystemDetails>();
#endif
}

}  // namespace vorn::platform
