// The client's primitives against the known-answer vectors made by `openssl
// enc` and Python's cryptography package, and its RSA-OAEP output against the
// openssl command.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "app/crypto/failure_text.h"
#include "app/crypto/native_crypto.h"
#include "app/utils/config_decryptor.h"
#include "platform/core/errors.h"
#include "support_tests/crypto_vectors.h"

namespace vorn {
namespace {

using testing::base64;
using testing::cryptoVectors;
using testing::hex;
using testing::repositoryFile;
using testing::utf8;

const nlohmann::json& vectors(const char* kind) {
  const nlohmann::json& list = cryptoVectors()[kind];
  EXPECT_FALSE(list.empty()) << "no vectors of kind " << kind;
  return list;
}

QByteArray flipped(QByteArray data, qsizetype index) {
  data[index] = static_cast<char>(data[index] ^ 0x01);
  return data;
}

using testing::failureText;

TEST(NativeCryptoVectorsTest, AesCbcMatchesOpensslBothWays) {
  for (const auto& v : vectors("aes_256_cbc")) {
    SCOPED_TRACE(v["plaintext"].get<std::string>());
    EXPECT_EQ(NativeCrypto::aesCbcEncrypt(hex(v["key"]), hex(v["iv"]), hex(v["plaintext"])),
              base64(v["ciphertext_base64"]));
    EXPECT_EQ(
        NativeCrypto::aesCbcDecrypt(hex(v["key"]), hex(v["iv"]), base64(v["ciphertext_base64"])),
        hex(v["plaintext"]));
  }
}

TEST(NativeCryptoVectorsTest, AesCbcRefusesBadPaddingAndBadSizes) {
  const auto& v = vectors("aes_256_cbc").back();
  const QByteArray ciphertext = base64(v["ciphertext_base64"]);
  EXPECT_THROW(NativeCrypto::aesCbcDecrypt(QByteArray(32, '\0'), hex(v["iv"]), ciphertext),
               platform::FormatError);
  EXPECT_THROW(NativeCrypto::aesCbcDecrypt(hex(v["key"]), hex(v["iv"]), ciphertext.chopped(1)),
               platform::FormatError);
  EXPECT_EQ(
      failureText([&] { NativeCrypto::aesCbcEncrypt(QByteArray(16, 'k'), hex(v["iv"]), "x"); }),
      "AES key must be 32 bytes");
  EXPECT_THROW(NativeCrypto::aesCbcEncrypt(hex(v["key"]), QByteArray(12, 'i'), "x"),
               platform::InvalidArgumentError);
}

TEST(NativeCryptoVectorsTest, SaltedConfigurationFormMatchesOpenssl) {
  for (const auto& v : vectors("aes_256_cbc_salted_md5")) {
    SCOPED_TRACE(v["ciphertext_base64"].get<std::string>());
    const QString text = QString::fromStdString(v["ciphertext_base64"].get<std::string>());
    const QByteArray plaintext = hex(v["plaintext"]);
    EXPECT_EQ(ConfigDecryptor::decryptSalted(utf8(v["password"]), text).toUtf8(), plaintext);
    // With the system's password (the key's 64 hex digits) the decryptor
    // finds the form by its prefix.
    const QByteArray key = hex(v["password"]);
    if (key.size() == 32) {
      const ConfigDecryptor decryptor(key, QByteArray(16, '\0'));
      EXPECT_EQ(decryptor.decrypt(text).toUtf8(), plaintext);
    }
  }
}

TEST(NativeCryptoVectorsTest, EvpBytesToKeyGivesTheKeyAndIvOpensslUsed) {
  // The first salted vector through the derivation alone: decrypting with the
  // derived pair must give the plaintext.
  const auto& v = vectors("aes_256_cbc_salted_md5").at(2);
  const QByteArray raw = base64(v["ciphertext_base64"]);
  const auto [key, iv] = ConfigDecryptor::deriveKeyAndIv(utf8(v["password"]), hex(v["salt"]));
  EXPECT_EQ(key.size(), 32);
  EXPECT_EQ(iv.size(), 16);
  EXPECT_EQ(NativeCrypto::aesCbcDecrypt(key, iv, raw.mid(16)), hex(v["plaintext"]));
  // Without a salt the MD5 input is the password alone.
  const auto [bareKey, bareIv] = ConfigDecryptor::deriveKeyAndIv("pw", {});
  EXPECT_EQ(bareKey.left(16), NativeCrypto::md5("pw"));
}

TEST(NativeCryptoVectorsTest, AesGcmMatchesPythonBothWaysAndChecksTheTag) {
  for (const auto& v : vectors("aes_256_gcm")) {
    SCOPED_TRACE(v["plaintext"].get<std::string>());
    const QByteArray key = hex(v["key"]);
    const QByteArray sealed = base64(v["sealed_base64"]);
    EXPECT_EQ(NativeCrypto::aesGcmSeal(key, hex(v["nonce"]), hex(v["plaintext"])), sealed);
    if (sealed.size() < 29) {
      // An empty plaintext: opening wants at least one byte of ciphertext.
      EXPECT_THROW(NativeCrypto::aesGcmOpen(key, sealed), platform::FormatError);
      continue;
    }
    EXPECT_EQ(NativeCrypto::aesGcmOpen(key, sealed), hex(v["plaintext"]));
    EXPECT_THROW(NativeCrypto::aesGcmOpen(key, flipped(sealed, sealed.size() - 1)),
                 platform::FormatError);
    EXPECT_THROW(NativeCrypto::aesGcmOpen(key, flipped(sealed, 0)), platform::FormatError);
    // The Base64 form in the URL-safe alphabet without padding opens too.
    const QString urlSafe = QString::fromLatin1(
        sealed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    EXPECT_EQ(NativeCrypto::aesGcmDecrypt(key, urlSafe), hex(v["plaintext"]));
  }
}

TEST(NativeCryptoVectorsTest, AesGcmRefusesShortTextsAndWrongKeySizes) {
  const QByteArray key(32, 'k');
  EXPECT_EQ(failureText([&] { NativeCrypto::aesGcmOpen(key, QByteArray(28, 'x')); }),
            "AES ciphertext too short");
  EXPECT_EQ(
      failureText([&] { NativeCrypto::aesGcmOpen(QByteArray(16, 'k'), QByteArray(40, 'x')); }),
      "AES key must be 32 bytes");
  EXPECT_EQ(failureText([&] { NativeCrypto::aesGcmEncrypt(QByteArray(31, 'k'), "x"); }),
            "AES key must be 32 bytes");
  // An empty plaintext seals to exactly 28 bytes, one short of what opening needs.
  EXPECT_EQ(NativeCrypto::lenientBase64Decode(NativeCrypto::aesGcmEncrypt(key, {})).size(), 28);
  const QString sealed = NativeCrypto::aesGcmEncrypt(key, "x");
  EXPECT_EQ(NativeCrypto::aesGcmDecrypt(key, sealed), "x");
  EXPECT_NE(NativeCrypto::aesGcmEncrypt(key, "x").left(16), sealed.left(16)) << "nonce reused";
}

TEST(NativeCryptoVectorsTest, HmacPbkdf2AndDigestsMatchPython) {
  for (const auto& v : vectors("hmac_sha256")) {
    EXPECT_EQ(NativeCrypto::hmacSha256(hex(v["key"]), hex(v["message"])), hex(v["mac"]))
        << v["message"];
  }
  for (const auto& v : vectors("pbkdf2_hmac_sha256")) {
    EXPECT_EQ(NativeCrypto::pbkdf2HmacSha256(utf8(v["password"]), utf8(v["salt"]),
                                             v["iterations"].get<int>(), v["length"].get<int>()),
              hex(v["derived"]))
        << v["salt"];
  }
  EXPECT_EQ(failureText([] { NativeCrypto::pbkdf2HmacSha256("p", "s", 0, 32); }),
            "Iteration count must be at least 1.");
  for (const auto& v : vectors("sha256")) {
    EXPECT_EQ(NativeCrypto::sha256(hex(v["message"])), hex(v["digest"])) << v["message"];
  }
  for (const auto& v : vectors("md5")) {
    EXPECT_EQ(NativeCrypto::md5(hex(v["message"])), hex(v["digest"])) << v["message"];
  }
}

TEST(NativeCryptoVectorsTest, ChallengeResponseIsKeyedWithTheKeyTextsUtf8Bytes) {
  // The vector's key is 32 bytes written as 64 hex digits; the HMAC key is
  // those 64 characters, not the bytes they spell.
  const auto& v = vectors("hmac_sha256").at(3);
  const QString keyText = QString::fromUtf8(hex(v["key"]));
  ASSERT_EQ(keyText.size(), 64);
  const QStringList parts = QString::fromUtf8(hex(v["message"])).split(u'|');
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(NativeCrypto::challengeResponse(keyText, parts[0], parts[1]),
            QString::fromStdString(v["mac"].get<std::string>()));
}

TEST(NativeCryptoVectorsTest, LenientBase64AcceptsBothAlphabetsWithOrWithoutPadding) {
  const QByteArray bytes = QByteArray::fromHex("fbfffe003e3f");
  struct Case {
    QString text;
    std::optional<QByteArray> decoded;
  };
  const Case cases[] = {
      {QString::fromLatin1(bytes.toBase64()), bytes},
      {QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)), bytes},
      {QString::fromLatin1(
           bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
       bytes},
      {QStringLiteral("  ") + QString::fromLatin1(bytes.toBase64()) + QStringLiteral("\n"), bytes},
      {QStringLiteral("+/-_"), QByteArray::fromHex("fbffbf")},  // both alphabets mixed
      {QStringLiteral("YQ"), QByteArray("a")},
      {QStringLiteral("a$bc"), std::nullopt},
      {QStringLiteral("abcde"), std::nullopt},
      {QStringLiteral("5pys"), QByteArray("\xe6\x9c\xac")},
      {QStringLiteral("本地"), std::nullopt},
      {QStringLiteral("\u00a0YQ\u3000"), QByteArray("a")},  // wide spaces are trimmed too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The text and its UTF-8 bytes read alike.
    const QByteArray utf8 = c.text.toUtf8();
    if (c.decoded) {
      EXPECT_EQ(NativeCrypto::lenientBase64Decode(c.text), *c.decoded);
      EXPECT_EQ(NativeCrypto::lenientBase64Decode(QByteArrayView(utf8)), *c.decoded);
    } else {
      EXPECT_EQ(failureText([&] { NativeCrypto::lenientBase64Decode(c.text); }),
                "Invalid Base64 text");
      EXPECT_EQ(failureText([&] { NativeCrypto::lenientBase64Decode(QByteArrayView(utf8)); }),
                "Invalid Base64 text");
    }
  }
}

// Every short text over Base64's digits of both alphabets, padding, a space
// and a stray character decodes as Qt's strict decoder decodes it once the
// alphabet is made standard and the padding complete.
TEST(NativeCryptoVectorsTest, LenientBase64AgreesWithQtsStrictDecoderOnEveryShortText) {
  const QByteArray symbols = "Az+/-_= $";
  QList<QByteArray> texts = {QByteArray()};
  for (qsizetype start = 0, length = 1; length <= 5; ++length) {
    const qsizetype end = texts.size();
    for (qsizetype index = start; index < end; ++index) {
      for (const char symbol : symbols) texts.append(texts[index] + symbol);
    }
    start = end;
  }
  int failures = 0;
  for (const QByteArray& text : texts) {
    QByteArray normalized = text.trimmed();
    normalized.replace('-', '+').replace('_', '/');
    while (normalized.size() % 4 != 0) normalized.append('=');
    const auto expected =
        QByteArray::fromBase64Encoding(normalized, QByteArray::AbortOnBase64DecodingErrors);
    std::optional<QByteArray> decoded;
    std::string failure;
    try {
      decoded = NativeCrypto::lenientBase64Decode(QByteArrayView(text));
    } catch (const std::exception& error) {
      failure = error.what();
    }
    const bool agrees = expected ? decoded == expected.decoded : failure == "Invalid Base64 text";
    if (!agrees && ++failures <= 5) ADD_FAILURE() << "\"" << text.toStdString() << "\"";
  }
  EXPECT_EQ(failures, 0);
}

// Decrypts one RSA block with the openssl command and the service's private key.
QByteArray opensslOaepDecrypt(const QByteArray& block) {
  QTemporaryDir dir;
  QFile in(dir.filePath("block.bin"));
  if (!in.open(QIODevice::WriteOnly)) return {};
  in.write(block);
  in.close();
  const nlohmann::json& rsa = cryptoVectors()["rsa_oaep_sha256"];
  const QString keyPath = QStringLiteral(VORN_FIXTURES_DIR "/../../") +
                          QString::fromStdString(rsa["private_key"].get<std::string>());
  QProcess openssl;
  openssl.start("openssl", {"pkeyutl", "-decrypt", "-inkey", keyPath, "-in", in.fileName(),
                            "-pkeyopt", "rsa_padding_mode:oaep", "-pkeyopt", "rsa_oaep_md:sha256",
                            "-pkeyopt", "rsa_mgf1_md:sha256"});
  if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0) {
    ADD_FAILURE() << "openssl pkeyutl failed: " << openssl.readAllStandardError().toStdString();
    return {};
  }
  return openssl.readAllStandardOutput();
}

TEST(NativeCryptoVectorsTest, RsaOaepBlocksOpenWithTheOpensslCommand) {
  const nlohmann::json& rsa = cryptoVectors()["rsa_oaep_sha256"];
  const QString pem = QString::fromUtf8(repositoryFile(rsa["public_key"].get<std::string>()));
  const RsaPublicKey key = RsaPublicKey::fromPem(pem);
  EXPECT_EQ(key.modulusBits(), 2048);
  EXPECT_EQ(key.maxOaepInput(), 190);

  struct Case {
    QByteArray input;
    int blocks;
  };
  const Case cases[] = {
      {NativeCrypto::randomBytes(32), 1},
      {NativeCrypto::randomBytes(190), 1},
      {NativeCrypto::randomBytes(191), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    const QString text = key.encryptOaepSha256Chunks(c.input);
    ASSERT_EQ(text.size(), 344 * c.blocks);
    QByteArray opened;
    for (int block = 0; block < c.blocks; ++block) {
      opened += opensslOaepDecrypt(QByteArray::fromBase64(text.mid(block * 344, 344).toLatin1()));
    }
    EXPECT_EQ(opened, c.input);
  }
  // OAEP is randomised: the same input never gives the same block twice.
  const QByteArray input(32, 'k');
  EXPECT_NE(key.encryptOaepSha256Chunks(input), key.encryptOaepSha256Chunks(input));
}

// A P-256 public key made by the openssl command: a valid block of another kind.
QString ecPublicKeyPem() {
  QProcess generate;
  generate.start("openssl", {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"});
  generate.waitForFinished(10000);
  QProcess publicPart;
  publicPart.start("openssl", {"pkey", "-pubout"});
  publicPart.waitForStarted();
  publicPart.write(generate.readAllStandardOutput());
  publicPart.closeWriteChannel();
  publicPart.waitForFinished(10000);
  const QString pem = QString::fromLatin1(publicPart.readAllStandardOutput());
  EXPECT_TRUE(pem.startsWith("-----BEGIN PUBLIC KEY-----")) << pem.toStdString();
  return pem;
}

TEST(NativeCryptoVectorsTest, UnusablePublicKeysFailWithTheirTexts) {
  const QString good = QString::fromUtf8(
      repositoryFile(cryptoVectors()["rsa_oaep_sha256"]["public_key"].get<std::string>()));
  QString windowsLines = good;
  windowsLines.replace("\n", "\r\n  ");
  QString notBase64 = good;
  notBase64.replace(QRegularExpression("\n[A-Za-z]"), "\n$");
  QString cutShort = good;
  cutShort.remove(80, 40);
  struct Case {
    QString pem;
    std::string outcome;
  };
  const Case cases[] = {
      {good, "ok"},
      {ecPublicKeyPem(), "E010: RSA 公钥编码无效"},
      {windowsLines, "ok"},
      {QString(), "E010: RSA 公钥为空或格式无效"},
      {good.section("-----END", 0, 0), "E010: RSA 公钥为空或格式无效"},
      {"-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n", "E010: RSA 公钥编码无效"},
      {notBase64, "E010: RSA 公钥编码无效"},
      {cutShort, "E010: RSA 公钥编码无效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pem.toStdString());
    if (c.outcome == "ok") {
      EXPECT_EQ(RsaPublicKey::fromPem(c.pem).modulusBits(), 2048);
    } else {
      EXPECT_EQ(failureText([&] { RsaPublicKey::fromPem(c.pem); }), c.outcome);
    }
  }
}

}  // namespace
}  // namespace vorn
