#include "app/utils/safe_error.h"

#include <array>

#include "platform/core/errors.h"

namespace vorn {

namespace {

struct KindInfo {
  const char* name;
  const char* code;
  const char* defaultMessage;
};

KindInfo kindInfoOf(SafeErrorKind kind) {
  switch (kind) {
    case SafeErrorKind::network:
      return {"network", "NET-001", "网络请求失败，请稍后重试"};
    case SafeErrorKind::authentication:
      return {"authentication", "AUTH-001", "登录状态异常，请重新登录"};
    case SafeErrorKind::validation:
      return {"validation", "VAL-001", "提交信息无效，请检查后重试"};
    case SafeErrorKind::server:
      return {"server", "SRV-001", "服务暂时不可用，请稍后重试"};
    case SafeErrorKind::playback:
      return {"playback", "PLY-001", "播放失败，请稍后重试"};
    case SafeErrorKind::configuration:
      return {"configuration", "CFG-001", "应用配置异常，请重启后重试"};
    case SafeErrorKind::unknown:
      break;
  }
  return {"unknown", "APP-001", "操作失败，请稍后重试"};
}

// Texts written for users: an error carrying exactly one of these is shown as it is.
constexpr std::array<const char*, 14> kKnownUserMessages = {
    "请输入用户名和密码",
    "用户名或密码不正确",
    "请填写完整的注册信息",
    "密码长度不能少于6位",
    "两次输入的密码不一致",
    "验证码已失效，请重新注册",
    "请先登录",
    "登录已过期，请重新登录",
    "登录凭证无效，请重新登录",
    "会话已失效，请重新登录",
    "密码已被修改，请重新登录",
    "验证失败，请重试",
    "二维码已过期，请刷新",
    "二维码已取消",
};

bool isKnownUserMessage(const QString& text) {
  for (const char* known : kKnownUserMessages) {
    if (text == QString::fromUtf8(known)) return true;
  }
  return false;
}

SafeError resolveText(const QString& errorText, SafeErrorKind kind,
                      const std::optional<QString>& fallbackMessage) {
  const KindInfo info = kindInfoOf(kind);
  const QString text = errorText.trimmed();
  SafeError resolved;
  if (isKnownUserMessage(text)) {
    resolved.message = text;
  } else if (fallbackMessage) {
    resolved.message = *fallbackMessage;
  } else {
    resolved.message = QString::fromUtf8(info.defaultMessage);
  }
  resolved.code = QString::fromUtf8(info.code);
  return resolved;
}

}  // namespace

QString toString(SafeErrorKind kind) {
  return QStringLiteral("SafeErrorKind.") + QString::fromUtf8(kindInfoOf(kind).name);
}

QString safeErrorKindCode(SafeErrorKind kind) { return QString::fromUtf8(kindInfoOf(kind).code); }

QString safeErrorKindDefaultMessage(SafeErrorKind kind) {
  return QString::fromUtf8(kindInfoOf(kind).defaultMessage);
}

QString SafeError::displayMessage() const {
  return message + QStringLiteral("（") + code + QStringLiteral("）");
}

SafeError resolveSafeError(const std::exception_ptr& error, SafeErrorKind kind,
                           const std::optional<QString>& fallbackMessage) {
  return resolveText(platform::errorText(error), kind, fallbackMessage);
}

SafeError resolveSafeError(const std::exception& error, SafeErrorKind kind,
                           const std::optional<QString>& fallbackMessage) {
  return resolveText(QString::fromUtf8(error.what()), kind, fallbackMessage);
}

QString safeErrorMessage(const std::exception_ptr& error, SafeErrorKind kind,
                         const std::optional<QString>& fallbackMessage) {
  return resolveSafeError(error, kind, fallbackMessage).displayMessage();
}

QString safeErrorMessage(const std::exception& error, SafeErrorKind kind,
                         const std::optional<QString>& fallbackMessage) {
  return resolveSafeError(error, kind, fallbackMessage).displayMessage();
}

QString safeErrorCode(const std::exception_ptr&, SafeErrorKind kind) {
  return safeErrorKindCode(kind);
}

QString safeErrorCode(const std::exception&, SafeErrorKind kind) { return safeErrorKindCode(kind); }

}  // namespace vorn
