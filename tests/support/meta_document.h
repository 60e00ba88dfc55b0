#pragma once

#include <QByteArray>
#include <QString>

#include "platform/core/json_fwd.h"
#include "support/fake_reply.h"
#include "support/service_settings.h"

namespace vorn::testing::meta_document {

// "enc:" and Base64 of AES-256-CBC under the key and iv that PBKDF2 derives from the service's
// metadata seed and salt, as the client's decryptor expects.
QString seal(const ServiceSettings& settings, const QByteArray& plaintext);

// The reply to "/api/pc/meta": {"code": 0, "data": document}, or with "data"
// {"encrypted": true, "result": sealed document}.
FakeReply reply(const ServiceSettings& settings, const vorn::Json& document, bool encrypted);

}  // namespace vorn::testing::meta_document
