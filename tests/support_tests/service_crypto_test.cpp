#include "support/service_crypto.h"

#include <gtest/gtest.h>

#include "support_tests/crypto_vectors.h"

namespace vorn::testing {
namespace {

namespace sc = service_crypto;

const nlohmann::json& vectors(const char* kind) {
  const nlohmann::json& list = cryptoVectors()[kind];
  EXPECT_FALSE(list.empty()) << "no vectors of kind " << kind;
  return list;
}

QByteArray flippedLastByte(QByteArray data) {
  data[data.size() - 1] = static_cast<char>(data.back() ^ 0x01);
  return data;
}

TEST(ServiceCryptoTest, AesCbcMatchesOpensslBothWays) {
  for (const auto& v : vectors("aes_256_cbc")) {
    SCOPED_TRACE(v["plaintext"].get<std::string>());
    EXPECT_EQ(sc::aesCbcEncrypt(hex(v["key"]), hex(v["iv"]), hex(v["plaintext"])),
              base64(v["ciphertext_base64"]));
    EXPECT_EQ(sc::aesCbcDecrypt(hex(v["key"]), hex(v["iv"]), base64(v["ciphertext_base64"])),
              hex(v["plaintext"]));
  }
}

TEST(ServiceCryptoTest, AesCbcRejectsWrongKeyAndBadSizes) {
  const auto& v = vectors("aes_256_cbc").back();
  const QByteArray ciphertext = base64(v["ciphertext_base64"]);
  EXPECT_THROW(sc::aesCbcDecrypt(QByteArray(32, '\0'), hex(v["iv"]), ciphertext), sc::CryptoError);
  EXPECT_THROW(
      sc::aesCbcDecrypt(hex(v["key"]), hex(v["iv"]), ciphertext.left(ciphertext.size() - 1)),
      sc::CryptoError);
  EXPECT_THROW(sc::aesCbcEncrypt(QByteArray(16, 'k'), hex(v["iv"]), "x"), sc::CryptoError);
  EXPECT_THROW(sc::aesCbcEncrypt(hex(v["key"]), QByteArray(12, 'i'), "x"), sc::CryptoError);
}

TEST(ServiceCryptoTest, SaltedFormMatchesOpensslBothWays) {
  for (const auto& v : vectors("aes_256_cbc_salted_md5")) {
    SCOPED_TRACE(v["ciphertext_base64"].get<std::string>());
    const QByteArray password = utf8(v["password"]);
    const QByteArray text = base64(v["ciphertext_base64"]);
    EXPECT_TRUE(text.startsWith("Salted__"));
    EXPECT_EQ(sc::opensslSaltedEncrypt(password, hex(v["salt"]), hex(v["plaintext"])), text);
    EXPECT_EQ(sc::opensslSaltedDecrypt(password, text), hex(v["plaintext"]));
  }
}

TEST(ServiceCryptoTest, SaltedFormDrawsAFreshSaltAndNeedsTheHeader) {
  const QByteArray first = sc::opensslSaltedEncrypt("password", "same text");
  const QByteArray second = sc::opensslSaltedEncrypt("password", "same text");
  EXPECT_NE(first.mid(8, 8), second.mid(8, 8));
  EXPECT_EQ(sc::opensslSaltedDecrypt("password", second), "same text");
  EXPECT_THROW(sc::opensslSaltedDecrypt("password", first.mid(16)), sc::CryptoError);
  EXPECT_THROW(sc::opensslSaltedDecrypt("password", "Salted__1234"), sc::CryptoError);
}

TEST(ServiceCryptoTest, AesGcmMatchesPythonBothWaysAndChecksTheTag) {
  for (const auto& v : vectors("aes_256_gcm")) {
    SCOPED_TRACE(v["plaintext"].get<std::string>());
    const QByteArray sealed = base64(v["sealed_base64"]);
    EXPECT_EQ(sc::aesGcmSeal(hex(v["key"]), hex(v["nonce"]), hex(v["plaintext"])), sealed);
    EXPECT_EQ(sc::aesGcmOpen(hex(v["key"]), sealed), hex(v["plaintext"]));
    EXPECT_THROW(sc::aesGcmOpen(hex(v["key"]), flippedLastByte(sealed)), sc::CryptoError);
    QByteArray otherNonce = sealed;
    otherNonce[0] = static_cast<char>(otherNonce[0] ^ 0x80);
    EXPECT_THROW(sc::aesGcmOpen(hex(v["key"]), otherNonce), sc::CryptoError);
  }
  EXPECT_THROW(sc::aesGcmOpen(QByteArray(32, 'k'), QByteArray(27, 'x')), sc::CryptoError);
}

TEST(ServiceCryptoTest, AesGcmWithADrawnNonceOpens) {
  const QByteArray key = sc::randomBytes(32);
  const QByteArray sealed = sc::aesGcmSeal(key, "envelope");
  EXPECT_EQ(sealed.size(), 12 + 8 + 16);
  EXPECT_EQ(sc::aesGcmOpen(key, sealed), "envelope");
  EXPECT_NE(sc::aesGcmSeal(key, "envelope").left(12), sealed.left(12));
}

TEST(ServiceCryptoTest, HmacSha256MatchesPython) {
  for (const auto& v : vectors("hmac_sha256")) {
    SCOPED_TRACE(v["message"].get<std::string>());
    EXPECT_EQ(sc::hmacSha256(hex(v["key"]), hex(v["message"])), hex(v["mac"]));
  }
}

TEST(ServiceCryptoTest, Pbkdf2MatchesPython) {
  for (const auto& v : vectors("pbkdf2_hmac_sha256")) {
    SCOPED_TRACE(v["salt"].get<std::string>());
    EXPECT_EQ(sc::pbkdf2HmacSha256(utf8(v["password"]), utf8(v["salt"]), v["iterations"].get<int>(),
                                   v["length"].get<int>()),
              hex(v["derived"]));
  }
  EXPECT_THROW(sc::pbkdf2HmacSha256("p", "s", 0, 32), sc::CryptoError);
}

TEST(ServiceCryptoTest, DigestsMatchPython) {
  for (const auto& v : vectors("sha256")) {
    EXPECT_EQ(sc::sha256(hex(v["message"])), hex(v["digest"])) << v["message"];
  }
  for (const auto& v : vectors("md5")) {
    EXPECT_EQ(sc::md5(hex(v["message"])), hex(v["digest"])) << v["message"];
  }
}

TEST(ServiceCryptoTest, RsaOaepDecryptsWhatPythonEncryptedWithThePublicKey) {
  const nlohmann::json& rsa = cryptoVectors()["rsa_oaep_sha256"];
  const QByteArray privateKey = repositoryFile(rsa["private_key"].get<std::string>());
  ASSERT_FALSE(privateKey.isEmpty());
  ASSERT_FALSE(rsa["vectors"].empty());
  for (const auto& v : rsa["vectors"]) {
    SCOPED_TRACE(v["plaintext"].get<std::string>());
    const QByteArray ciphertext = base64(v["ciphertext_base64"]);
    EXPECT_EQ(ciphertext.size(), 256);
    EXPECT_EQ(sc::rsaOaepSha256Decrypt(privateKey, ciphertext), hex(v["plaintext"]));
    EXPECT_THROW(sc::rsaOaepSha256Decrypt(privateKey, flippedLastByte(ciphertext)),
                 sc::CryptoError);
  }
}

TEST(ServiceCryptoTest, RsaOaepRoundTripsThroughThePublicKey) {
  const nlohmann::json& rsa = cryptoVectors()["rsa_oaep_sha256"];
  const QByteArray publicKey = repositoryFile(rsa["public_key"].get<std::string>());
  const QByteArray privateKey = repositoryFile(rsa["private_key"].get<std::string>());
  const QByteArray wrappingKey = sc::randomBytes(32);
  const QByteArray ciphertext = sc::rsaOaepSha256Encrypt(publicKey, wrappingKey);
  EXPECT_EQ(sc::rsaOaepSha256Decrypt(privateKey, ciphertext), wrappingKey);
  // 190 bytes fit one block of a 2048-bit key; 191 do not.
  EXPECT_NO_THROW(sc::rsaOaepSha256Encrypt(publicKey, QByteArray(190, 'x')));
  EXPECT_THROW(sc::rsaOaepSha256Encrypt(publicKey, QByteArray(191, 'x')), sc::CryptoError);
  EXPECT_THROW(sc::rsaOaepSha256Decrypt("not a key", ciphertext), sc::CryptoError);
}

}  // namespace
}  // namespace vorn::testing
