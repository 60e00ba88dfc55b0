#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "app/config/api_config.h"
#include "app/services/update/pc_app_meta_service.h"
#include "app/utils/api_decryptor.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"
#include "support/fake_service.h"
#include "support/meta_document.h"
#include "support/task_outcome.h"

namespace vorn::testing {

// A window's pieces that read the metadata document, over a fake service on loopback: the
// configuration loaded from it, a client with its base URL and the service's status test.
class MetaDocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    config = std::make_unique<ApiConfig>(ApiConfig::Sources{{service.configUrl()},
                                                            service.settings().configAesKey,
                                                            service.settings().configAesIv,
                                                            service.url("/fallback")});
    expectValue(config->initialize());
    client.options().baseUrl = config->baseUrl();
    client.options().validateStatus = [](int status) { return status < 500; };
    decryptor = std::make_unique<ApiDecryptor>(
        *config, QString::fromUtf8(service.settings().metaKeySeed),
        QString::fromUtf8(service.settings().metaKeySalt));
    meta = std::make_unique<PCAppMetaService>(client, *config, *decryptor);
    ASSERT_TRUE(temporary.isValid());
  }

  void serveDocument(const vorn::Json& document, bool encrypted = false) {
    service.setReply("GET", "/api/pc/meta",
                     meta_document::reply(service.settings(), document, encrypted));
  }

  QStringList entriesOf(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                      QDir::Hidden,
                                  QDir::Name);
  }

  FakeService service;
  std::unique_ptr<ApiConfig> config;
  platform::HttpClient client;
  std::unique_ptr<ApiDecryptor> decryptor;
  std::unique_ptr<PCAppMetaService> meta;
  QTemporaryDir temporary;
};

}  // namespace vorn::testing
