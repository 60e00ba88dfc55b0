// What an opened sealed reply turns into, for replies of every depth.
#include <gtest/gtest.h>

#include "app/crypto/sealed_message.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "support/deep_json.h"

namespace vorn {
namespace {

using platform::ResponseType;

SessionKeySnapshot someKeys() {
  return {QString::fromLatin1(QByteArray(32, 'k').toBase64()),
          QString::fromLatin1(QByteArray(32, 'h').toBase64())};
}

OpenedReply sealAndOpen(const std::string& plaintext, ResponseType type) {
  const SessionKeySnapshot keys = someKeys();
  const EncryptedPayload sealed =
      SealedMessage::seal(keys, QByteArray::fromStdString(plaintext), 1700000000000);
  return SealedMessage::openReply(sealed.c, keys.aesKey, type);
}

TEST(SealedReplyParseTest, AJsonReplyKeepsKindsAndOrderUpToTheDepthLimit) {
  const std::string text = vorn::testing::withNestedJson(
      R"({"code":0,"data":{"z":1,"a":1.0,"deep":@}})", "@", kMaxJsonDepth - 3);
  const OpenedReply reply = sealAndOpen(text, ResponseType::json);
  EXPECT_EQ(reply.data.dump(), text);
  EXPECT_TRUE(reply.data["data"]["a"].is_number_float());
}

TEST(SealedReplyParseTest, AJsonReplyNestedTooDeepFailsAsNotJson) {
  for (const std::size_t depth : {kMaxJsonDepth + 1, vorn::testing::kOverflowingDepth}) {
    SCOPED_TRACE(depth);
    const std::string text = vorn::testing::withNestedJson(R"({"code":0,"data":@})", "@", depth);
    try {
      sealAndOpen(text, ResponseType::json);
      ADD_FAILURE() << "opened";
    } catch (const platform::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), "the opened reply is not JSON");
    }
    // Asked for as text, the same reply is only text.
    EXPECT_EQ(sealAndOpen(text, ResponseType::text).data, Json(text));
  }
}

}  // namespace
}  // namespace vorn
