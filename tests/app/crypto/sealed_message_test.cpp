#include "app/crypto/sealed_message.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/crypto/failure_text.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using platform::ResponseType;
using testing::failureText;

const SessionKeySnapshot& keys() {
  static const SessionKeySnapshot snapshot{QByteArray(32, '\x11').toBase64(),
                                           QByteArray(32, '\x22').toBase64()};
  return snapshot;
}

QByteArray sealed(const QByteArray& plaintext) {
  return SealedMessage::seal(keys(), plaintext, 1'700'000'000'000).c;
}

TEST(SealedMessageTest, OpensEveryBundleFormAsTheResponseTypeAsks) {
  // Member order, a real written as 1.0 and non-ASCII text must come through.
  const QByteArray plaintext = R"({"code":0,"data":{"b":1.0,"a":[1,"本"]}})";
  const QByteArray bundle = sealed(plaintext);
  const QByteArray urlSafe = QByteArray::fromBase64(bundle).toBase64(
      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  for (const QByteArray& form : {bundle, urlSafe, " \n" + bundle + "\r\n"}) {
    SCOPED_TRACE(form.left(12).toStdString());
    const OpenedReply json = SealedMessage::openReply(form, keys().aesKey, ResponseType::json);
    EXPECT_EQ(json.data.dump(), plaintext.toStdString());
    EXPECT_EQ(json.plaintext, plaintext);
    const OpenedReply text = SealedMessage::openReply(form, keys().aesKey, ResponseType::text);
    EXPECT_EQ(text.data, Json(plaintext.toStdString()));
    const OpenedReply bytes = SealedMessage::openReply(form, keys().aesKey, ResponseType::bytes);
    EXPECT_TRUE(bytes.data.is_null());
    EXPECT_EQ(bytes.plaintext, plaintext);
    EXPECT_EQ(SealedMessage::open(form, keys().aesKey), plaintext);
  }
}

TEST(SealedMessageTest, RefusesWhatCannotBeOpenedWithItsReason) {
  const QString otherKey = QByteArray(32, '\x33').toBase64();
  struct Case {
    const char* name;
    QByteArray bundle;
    QString key;
    std::optional<ResponseType> type;  // none: every type
    std::string failure;
  };
  const Case cases[] = {
      {"another key", sealed("{}"), otherKey, std::nullopt, "AES-GCM authentication failed"},
      {"too short", QByteArray(28, 'x').toBase64(), keys().aesKey, std::nullopt,
       "AES ciphertext too short"},
      {"not Base64", "a$bc", keys().aesKey, std::nullopt, "Invalid Base64 text"},
      {"a key of 16 bytes", sealed("{}"), QByteArray(16, 'k').toBase64(), std::nullopt,
       "AES key must be 32 bytes"},
      {"not UTF-8", sealed("\xff"), keys().aesKey, std::nullopt,
       "the sealed reply is not UTF-8 text"},
      // The parse refuses it as well; the reason given is the text's.
      {"not UTF-8 inside a JSON text", sealed("\"\xc3\x28\""), keys().aesKey, std::nullopt,
       "the sealed reply is not UTF-8 text"},
      {"not JSON", sealed("not json"), keys().aesKey, ResponseType::json,
       "the opened reply is not JSON"},
  };
  for (const Case& c : cases) {
    for (const ResponseType type : {ResponseType::json, ResponseType::text, ResponseType::bytes}) {
      if (c.type && *c.type != type) continue;
      SCOPED_TRACE(std::string(c.name) + " as type " + std::to_string(static_cast<int>(type)));
      EXPECT_EQ(failureText([&] { SealedMessage::openReply(c.bundle, c.key, type); }), c.failure);
    }
  }
}

}  // namespace
}  // namespace vorn
