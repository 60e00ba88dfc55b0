#include "app/utils/safe_error.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"

namespace vorn {
namespace {

using platform::Error;

std::exception_ptr errorWith(const QString& text) { return std::make_exception_ptr(Error(text)); }

TEST(SafeErrorTest, EveryKindHasItsCodeAndDefaultText) {
  struct Case {
    SafeErrorKind kind;
    const char* name;
    const char* code;
    const char* defaultText;
  };
  const Case cases[] = {
      {SafeErrorKind::network, "SafeErrorKind.network", "NET-001", "网络请求失败，请稍后重试"},
      {SafeErrorKind::authentication, "SafeErrorKind.authentication", "AUTH-001",
       "登录状态异常，请重新登录"},
      {SafeErrorKind::validation, "SafeErrorKind.validation", "VAL-001",
       "提交信息无效，请检查后重试"},
      {SafeErrorKind::server, "SafeErrorKind.server", "SRV-001", "服务暂时不可用，请稍后重试"},
      {SafeErrorKind::playback, "SafeErrorKind.playback", "PLY-001", "播放失败，请稍后重试"},
      {SafeErrorKind::configuration, "SafeErrorKind.configuration", "CFG-001",
       "应用配置异常，请重启后重试"},
      {SafeErrorKind::unknown, "SafeErrorKind.unknown", "APP-001", "操作失败，请稍后重试"},
  };
  for (const auto& c : cases) {
    const auto error = errorWith(QStringLiteral("socket closed by peer"));
    const SafeError resolved = resolveSafeError(error, c.kind);
    EXPECT_EQ(resolved.message, QString::fromUtf8(c.defaultText)) << c.name;
    EXPECT_EQ(resolved.code, QString::fromUtf8(c.code)) << c.name;
    EXPECT_EQ(safeErrorMessage(error, c.kind),
              QString::fromUtf8(c.defaultText) + "（" + QString::fromUtf8(c.code) + "）")
        << c.name;
    EXPECT_EQ(safeErrorCode(error, c.kind), QString::fromUtf8(c.code)) << c.name;
    EXPECT_EQ(toString(c.kind), QString::fromUtf8(c.name));
  }
}

TEST(SafeErrorTest, TextsWrittenForUsersPassThroughWithTheKindsCode) {
  const char* known[] = {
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
  for (const char* text : known) {
    const QString message = QString::fromUtf8(text);
    EXPECT_EQ(safeErrorMessage(errorWith(message), SafeErrorKind::network),
              message + "（NET-001）");
    // A known text wins over the caller's fallback text too.
    EXPECT_EQ(
        resolveSafeError(errorWith(message), SafeErrorKind::server, QStringLiteral("x")).message,
        message);
  }
}

TEST(SafeErrorTest, ResolvesTheMessageInItsOrderOfPrecedence) {
  struct Case {
    std::exception_ptr error;
    SafeErrorKind kind;
    std::optional<QString> fallback;
    QString expected;
  };
  const Case cases[] = {
      // Known text with white space around it: trimmed, then known.
      {errorWith(QStringLiteral("  二维码已取消\n")), SafeErrorKind::unknown, std::nullopt,
       QStringLiteral("二维码已取消（APP-001）")},
      // Any other text: the caller's fallback, else the kind's default.
      {errorWith(QStringLiteral("HTTP 502 from https://api.test/x")), SafeErrorKind::validation,
       QStringLiteral("昵称修改失败，请稍后重试"),
       QStringLiteral("昵称修改失败，请稍后重试（VAL-001）")},
      {errorWith(QStringLiteral("HTTP 502 from https://api.test/x")), SafeErrorKind::validation,
       std::nullopt, QStringLiteral("提交信息无效，请检查后重试（VAL-001）")},
      // A known text only as part of a longer text is not shown.
      {errorWith(QStringLiteral("服务端：请先登录")), SafeErrorKind::authentication, std::nullopt,
       QStringLiteral("登录状态异常，请重新登录（AUTH-001）")},
      // The error's text form is its message; there is no "Exception: " prefix to strip, so a
      // message that itself starts so is not a known text.
      {errorWith(QStringLiteral("Exception: 请先登录")), SafeErrorKind::network, std::nullopt,
       QStringLiteral("网络请求失败，请稍后重试（NET-001）")},
      // Errors that carry no text.
      {std::make_exception_ptr(42), SafeErrorKind::playback, std::nullopt,
       QStringLiteral("播放失败，请稍后重试（PLY-001）")},
      {nullptr, SafeErrorKind::configuration, std::nullopt,
       QStringLiteral("应用配置异常，请重启后重试（CFG-001）")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safeErrorMessage(c.error, c.kind, c.fallback), c.expected);
  }
}

TEST(SafeErrorTest, TakesCaughtExceptionsOfAnyFailureKind) {
  try {
    throw platform::StateError("登录已过期，请重新登录");
  } catch (const std::exception& error) {
    EXPECT_EQ(safeErrorMessage(error, SafeErrorKind::network),
              QStringLiteral("登录已过期，请重新登录（NET-001）"));
    EXPECT_EQ(safeErrorCode(error, SafeErrorKind::configuration), QStringLiteral("CFG-001"));
  }
}

}  // namespace
}  // namespace vorn
