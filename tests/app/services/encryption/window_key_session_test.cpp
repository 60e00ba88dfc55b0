// A main window's instance finds its server, exchanges keys with the service,
// and a player window's instance copies that session.
#include <gtest/gtest.h>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/crypto/native_crypto.h"
#include "app/qstring_printer.h"
#include "app/services/encryption/encryption_service.h"
#include "platform/http/http_client.h"
#include "support/config_document.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

// What one window's instance holds for this.
struct WindowInstance {
  explicit WindowInstance(const BuildSettings& settings)
      : config(ApiConfig::Sources::fromBuildSettings(settings)),
        crypto(settings.rsaPublicKeyPem(), settings.challengeKey()) {}

  ApiConfig config;
  platform::HttpClient client;
  NativeCrypto crypto;
  std::unique_ptr<EncryptionService> encryption;
};

TEST(WindowKeySessionTest, MainWindowExchangesAndThePlayerWindowCopies) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setConfigEncoding(testing::config_document::Encoding::salted);
  testing::KeyExchangePeer peer(service);
  peer.setRequireChallenge(true);
  BuildSettings::Values values = BuildSettings::compiledValues();
  values.configUrl = service.configUrl();
  const BuildSettings settings(values);

  WindowInstance main(settings);
  main.encryption = std::make_unique<EncryptionService>(
      main.crypto,
      EncryptionService::Dependencies{
          &main.client, []() -> QCoro::Task<QString> { co_return "device-7"; }, {}, {}});
  testing::expectValue(main.config.initialize());
  ASSERT_TRUE(main.config.isInitialized());
  main.client.options().baseUrl = main.config.baseUrl();
  testing::expectValue(main.encryption->ensureValidKeys());
  ASSERT_TRUE(main.crypto.hasValidSession());
  const auto issued = peer.latestSessionFor("device-7");
  ASSERT_TRUE(issued.has_value());
  EXPECT_EQ(main.crypto.getSessionKeySnapshot().aesKey,
            QString::fromLatin1(issued->aesKey.toBase64()));

  WindowInstance player(settings);
  player.encryption = std::make_unique<EncryptionService>(
      player.crypto,
      EncryptionService::Dependencies{
          nullptr,
          {},
          [&main](vorn::Json arguments) {
            return main.encryption->currentSessionForPlayer(std::move(arguments));
          },
          {}});
  player.encryption->setPlayerWindowMode(true);
  testing::expectValue(player.config.initialize());
  testing::expectValue(player.encryption->ensureValidKeys());
  EXPECT_EQ(player.crypto.getSessionKeySnapshot(), main.crypto.getSessionKeySnapshot());
  EXPECT_EQ(player.crypto.getSessionExpiresAt(), *issued->expiresAtMs);
  EXPECT_EQ(service.requestsTo(testing::KeyExchangePeer::exchangePath()).size(), 1);
}

}  // namespace
}  // namespace vorn
