#include "app/utils/api_decryptor.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "app/config/api_config.h"
#include "platform/core/errors.h"
#include "support/config_document.h"
#include "support/fake_service.h"
#include "support/service_crypto.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using Json = vorn::Json;
namespace sc = testing::service_crypto;

const QString kSeed = QStringLiteral("default-seed-0123456789");
const QString kSalt = QStringLiteral("default-salt-abc");

// What the service sends: Base64 of AES-256-CBC under PBKDF2-derived key and iv.
QString encryptLikeTheService(const QByteArray& plaintext, const QString& seed, const QString& salt,
                              int iterations) {
  const QByteArray key = sc::pbkdf2HmacSha256(seed.toUtf8(), salt.toUtf8(), iterations, 32);
  const QByteArray iv =
      sc::pbkdf2HmacSha256(seed.toUtf8(), (salt + "_iv").toUtf8(), iterations, 16);
  return QString::fromLatin1(sc::aesCbcEncrypt(key, iv, plaintext).toBase64());
}

std::string outcome(const std::function<QString()>& action) {
  try {
    return action().toStdString();
  } catch (const std::exception& error) {
    return std::string("failed: ") + error.what();
  }
}

ApiConfig::Sources unusedSources() {
  return {{QStringLiteral("http://127.0.0.1:9/zelk.json")},
          QByteArray(32, 'k'),
          QByteArray(16, 'i'),
          QStringLiteral("http://127.0.0.1:9/fallback")};
}

TEST(ApiDecryptorTest, WithoutADocumentTheBuildDefaultsApply) {
  ApiConfig config(unusedSources());
  const ApiDecryptor decryptor(config, kSeed, kSalt);
  const QString text = encryptLikeTheService(R"({"update":1})", kSeed, kSalt, 5000);
  EXPECT_EQ(decryptor.decrypt(text), R"({"update":1})");
  EXPECT_EQ(decryptor.decrypt("enc:" + text), R"({"update":1})");
  EXPECT_EQ(outcome([&] { return decryptor.decrypt("enc:enc:" + text); }),
            "failed: Invalid Base64 text");
}

TEST(ApiDecryptorTest, SecuritySettingsRules) {
  const QByteArray plaintext = "明文";
  const QString withDefaults = encryptLikeTheService(plaintext, kSeed, kSalt, 5000);
  struct Case {
    const char* name;
    Json security;
    QString text;
    std::string outcome;
  };
  const Case cases[] = {
      {"own seed and salt",
       {{"key_seed", "s1"}, {"key_salt", "n1"}, {"iterations", 10}},
       encryptLikeTheService(plaintext, "s1", "n1", 10),
       "明文"},
      {"seed and salt of any kind use their text form",
       {{"key_seed", 12345}, {"key_salt", 1.5}, {"iterations", 10}},
       encryptLikeTheService(plaintext, "12345", "1.5", 10),
       "明文"},
      {"enabled false",
       {{"enabled", false}, {"key_seed", "s"}, {"key_salt", "n"}},
       withDefaults,
       "failed: API 业务数据解密未启用"},
      {"enabled as the text false stays on",
       {{"enabled", "false"}, {"key_seed", "s1"}, {"key_salt", "n1"}, {"iterations", 10}},
       encryptLikeTheService(plaintext, "s1", "n1", 10),
       "明文"},
      {"no seed: the defaults do not fill in",
       {{"key_salt", kSalt.toStdString()}},
       withDefaults,
       "failed: API 业务数据解密参数不完整"},
      {"empty salt",
       {{"key_seed", "s"}, {"key_salt", ""}},
       withDefaults,
       "failed: API 业务数据解密参数不完整"},
      {"null seed",
       {{"key_seed", nullptr}, {"key_salt", "n"}},
       withDefaults,
       "failed: API 业务数据解密参数不完整"},
      {"zero iterations",
       {{"key_seed", "s"}, {"key_salt", "n"}, {"iterations", 0}},
       withDefaults,
       "failed: Iteration count must be at least 1."},
      {"a count above the bound is refused before any derivation",
       {{"key_seed", "s"}, {"key_salt", "n"}, {"iterations", 10'000'001}},
       withDefaults,
       "failed: API 业务数据解密迭代次数超过上限 10000000"},
      {"also written as text",
       {{"key_seed", "s"}, {"key_salt", "n"}, {"iterations", "2000000000"}},
       withDefaults,
       "failed: API 业务数据解密迭代次数超过上限 10000000"},
      {"wrong key gives a padding failure",
       {{"key_seed", "s"}, {"key_salt", "n"}, {"iterations", 1}},
       withDefaults,
       "failed: AES-CBC decryption failed: bad padding or length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome([&] { return ApiDecryptor::decrypt(c.text, c.security); }), c.outcome);
  }
}

// The derivation runs on a worker: the event loop keeps turning meanwhile, and
// the value and the failures are the same as on the caller's thread.
TEST(ApiDecryptorTest, DecryptingOnAWorkerLeavesTheEventLoopFree) {
  constexpr int kIterations = 600'000;
  const Json security = {{"key_seed", "s1"}, {"key_salt", "n1"}, {"iterations", kIterations}};
  const QString text = encryptLikeTheService("明文", "s1", "n1", kIterations);

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  EXPECT_EQ(testing::expectValue(ApiDecryptor::decryptOnWorker(text, security)), "明文");
  ticker.stop();
  EXPECT_GT(ticks, 5);

  Json disabled = security;
  disabled["enabled"] = false;
  testing::expectFailure<platform::StateError>(ApiDecryptor::decryptOnWorker(text, disabled),
                                               "API 业务数据解密未启用");

  ApiConfig config(unusedSources());
  const ApiDecryptor decryptor(config, kSeed, kSalt);
  EXPECT_EQ(testing::expectValue(
                decryptor.decryptOnWorker(encryptLikeTheService("默认", kSeed, kSalt, 5000))),
            "默认");
}

TEST(ApiDecryptorTest, IterationCountRules) {
  struct Case {
    Json value;  // discarded: absent
    int count;
  };
  const Case cases[] = {
      {1000, 1000},  {"2000", 2000}, {" 3000 ", 3000},
      {5.5, 5000},   {4.0, 5000},    {"12abc", 5000},
      {"1e3", 5000}, {true, 5000},   {Json(Json::value_t::discarded), 5000},
      {0, 0},        {-7, -7},       {"-3", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(ApiDecryptor::readIterations(c.value.is_discarded() ? nullptr : &c.value), c.count);
  }
}

TEST(ApiDecryptorTest, TheDocumentsSecurityReplacesTheDefaultsUntilReset) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  Json document = testing::config_document::makeDocument({service.baseUrl()});
  document["api_config"]["request"]["security"] = {
      {"enabled", true}, {"key_seed", "doc-seed"}, {"key_salt", "doc-salt"}, {"iterations", "20"}};
  service.setConfigDocument(document);
  ApiConfig config({{service.configUrl()},
                    service.settings().configAesKey,
                    service.settings().configAesIv,
                    service.url("/fallback")});
  const ApiDecryptor decryptor(config, kSeed, kSalt);
  testing::expectValue(config.initialize());
  ASSERT_TRUE(config.security().has_value());

  EXPECT_EQ(decryptor.decrypt(encryptLikeTheService("doc", "doc-seed", "doc-salt", 20)), "doc");
  config.reset();
  EXPECT_EQ(decryptor.decrypt(encryptLikeTheService("defaults", kSeed, kSalt, 5000)), "defaults");
}

}  // namespace
}  // namespace vorn
