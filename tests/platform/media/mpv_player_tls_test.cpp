// https media: the engine fetches only from a server whose certificate verifies for the
// address's host against the certificate authorities of the system (here a test authority
// named by SSL_CERT_FILE), and sends nothing, the per-file headers included, to any other.
#include <gtest/gtest.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>

#include "platform/media/mpv/mpv_player.h"
#include "platform/media/tls_ca_bundle.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"

namespace vorn::platform {
namespace {

using testing::awaitWithin;
using testing::failureOf;
using testing::MediaClips;
using testing::MediaHttpServer;

QString tlsFixture(const QString& name) {
  return QStringLiteral(VORN_FIXTURES_DIR "/tls/") + name;
}

QByteArray fixtureBytes(const QString& name) {
  QFile file(tlsFixture(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing TLS fixture");
  return file.readAll();
}

// The server side of `identity` ("loopback", "other-name", "self-signed").
QSslConfiguration serverIdentity(const QString& identity) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(fixtureBytes(identity + QStringLiteral(".pem"))));
  tls.setPrivateKey(QSslKey(fixtureBytes(identity + QStringLiteral("-key.pem")), QSsl::Rsa));
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  return tls;
}

// SSL_CERT_FILE for the life of the object.
class TrustedAuthorities {
 public:
  explicit TrustedAuthorities(const QString& file)
      : had_(qEnvironmentVariableIsSet("SSL_CERT_FILE")),
        previous_(qgetenv("SSL_CERT_FILE")) {
    if (file.isEmpty()) {
      qunsetenv("SSL_CERT_FILE");
    } else {
      qputenv("SSL_CERT_FILE", file.toLocal8Bit());
    }
  }
  ~TrustedAuthorities() {
    if (had_) {
      qputenv("SSL_CERT_FILE", previous_);
    } else {
      qunsetenv("SSL_CERT_FILE");
    }
  }

 private:
  bool had_;
  QByteArray previous_;
};

MediaPlayerConfiguration withoutPictureOrSound() {
  MediaPlayerConfiguration configuration;
  configuration.videoOutput = QStringLiteral("null");
  configuration.audioOutput = QStringLiteral("null");
  return configuration;
}

TEST(MpvPlayerTlsTest, OpensOnlyFromAServerWhoseCertificateVerifiesForItsAddress) {
  struct Case {
    const char* name;
    QString identity;
    QString trusted;  // SSL_CERT_FILE; empty: the system's authorities alone
    bool opens;
  };
  const Case cases[] = {
      {"signed for 127.0.0.1 by a trusted authority", "loopback", tlsFixture("test-ca.pem"), true},
      {"self-signed for another name", "self-signed", QString(), false},
      {"self-signed for another name, test authority trusted", "self-signed",
       tlsFixture("test-ca.pem"), false},
      {"signed for another name by a trusted authority", "other-name", tlsFixture("test-ca.pem"),
       false},
      {"signed for 127.0.0.1 by an authority nobody trusts", "loopback", QString(), false},
  };
  const QMap<QString, QString> headers = {{QStringLiteral("X-Play-Token"), QStringLiteral("t1")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaHttpServer server(serverIdentity(c.identity));
    server.addFile(QStringLiteral("/clip15.mp4"), MediaClips::get().clip15());
    const TrustedAuthorities trusted(c.trusted);
    MpvPlayer player(withoutPictureOrSound());
    const Media media{server.url(QStringLiteral("/clip15.mp4")), headers};
    if (c.opens) {
      awaitWithin(player.open(media, false));
      ASSERT_FALSE(server.requests().isEmpty());
      EXPECT_EQ(server.requests().last().headers.value("x-play-token"), "t1");
    } else {
      EXPECT_EQ(failureOf(player.open(media, false)).rfind("media open failed", 0), 0u);
      EXPECT_TRUE(server.requests().isEmpty());
    }
    awaitWithin(player.release());
  }
}

TEST(MpvPlayerTlsTest, TheAuthoritiesFileIsTheNamedOneOrTheSystemsBundle) {
  {
    const TrustedAuthorities trusted(tlsFixture("test-ca.pem"));
    EXPECT_EQ(tlsCaBundle(), tlsFixture("test-ca.pem"));
  }
  const TrustedAuthorities missing(QStringLiteral("/nonexistent/ca.pem"));
  const QString system = tlsCaBundle();
  EXPECT_NE(system, QStringLiteral("/nonexistent/ca.pem"));
  EXPECT_TRUE(system.isEmpty() || QFile::exists(system));
  if (QFile::exists(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"))) {
    EXPECT_EQ(system, QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
  }
}

}  // namespace
}  // namespace vorn::platform
