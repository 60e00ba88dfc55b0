#include "probe_command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "api_probe.h"
#include "platform/core/errors.h"
#include "probe_request.h"

namespace vorn::probe {

namespace {

const char* const kDescription =
    R"(Sends one request to the service's API the way a window of the program does:
the configuration document is fetched and a server chosen, then the request
passes the client's stages (common headers, the sealed transport with the
session key exchange, retries).

--login NAME PASSWORD signs in first, as the program's sign-in does (a refused
sign-in prints the service's reason and exits with 1). --listen SECONDS opens
the notification socket before the request and, after the reply, prints every
socket message for that long, one a line: "WS <type> <data as JSON>".

A query in PATH ("/api/search?keyword=a%20b&page=2") becomes the request's
query parameters, percent-decoded, in order; a sealed request carries them
inside its envelope. JSON-BODY is sent as the request's JSON body.

Output: for a reply, standard output gets "HTTP <status>" on the first line,
then the opened reply as JSON, indented by two spaces. Exit code 0 when a reply
came (every status below 500 is one), 1 otherwise: then standard error gets the
text a screen would show and the underlying error's text, each on a line
beginning with "vorn-api-probe: ". A status of 500 or above is a failure: its
reply is printed on standard output all the same. The client's own console
lines (configuration, key exchange) also go to standard error.

Environment:
  VORN_PROBE_HOME   folder for the probe's state (device id, preferences, logs);
                    created when missing and kept. Without it every run uses a
                    new temporary folder that is removed at the end. The probe
                    never uses the program's own folders.
  VORN_CONFIG_URL and the other build settings' variables override the
                    compiled values, as for the program (VORN_RSA_PUBLIC_KEY_PEM
                    names a PEM file).)";

constexpr int kMaxListenSeconds = 3600;

[[noreturn]] void usageError(const QString& message) {
  std::fprintf(stderr, "vorn-api-probe: %s\nTry 'vorn-api-probe --help'.\n", qPrintable(message));
  std::exit(ApiProbe::kFailed);
}

}  // namespace

ProbeOptions ProbeCommandLine::takeSessionOptions(QStringList& arguments) {
  ProbeOptions options;
  for (qsizetype i = 1; i < arguments.size();) {
    const QString& name = arguments[i];
    if (name == QStringLiteral("--login")) {
      if (i + 2 >= arguments.size()) {
        throw platform::InvalidArgumentError("--login needs NAME and PASSWORD");
      }
      options.login.emplace(arguments[i + 1], arguments[i + 2]);
      arguments.remove(i, 3);
    } else if (name == QStringLiteral("--listen")) {
      bool isNumber = false;
      const int seconds = arguments.value(i + 1).toInt(&isNumber);
      if (!isNumber || seconds < 0 || seconds > kMaxListenSeconds) {
        throw platform::InvalidArgumentError("--listen needs SECONDS from 0 to 3600");
      }
      options.listenSeconds = seconds;
      arguments.remove(i, 2);
    } else if (name == QStringLiteral("--")) {
      break;
    } else {
      ++i;
    }
  }
  return options;
}

ProbeOptions ProbeCommandLine::parse(const QCoreApplication& application) {
  QStringList all = application.arguments();
  ProbeOptions options;
  try {
    options = takeSessionOptions(all);
  } catch (const std::exception& error) {
    usageError(QString::fromUtf8(error.what()));
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("METHOD"), QStringLiteral("GET, POST, PUT, ..."));
  parser.addPositionalArgument(
      QStringLiteral("PATH"),
      QStringLiteral("the API path with an optional query, e.g. /api/videos/1"));
  parser.addPositionalArgument(QStringLiteral("JSON-BODY"), QStringLiteral("optional request body"),
                               QStringLiteral("[JSON-BODY]"));
  parser.addOption(
      {QStringLiteral("login"), QStringLiteral("sign in first"), QStringLiteral("NAME PASSWORD")});
  parser.addOption({QStringLiteral("listen"),
                    QStringLiteral("print the notification socket's messages for SECONDS"),
                    QStringLiteral("SECONDS")});
  if (!parser.parse(all)) usageError(parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("login")) || parser.isSet(QStringLiteral("listen"))) {
    usageError(
        QStringLiteral("write --login NAME PASSWORD and --listen SECONDS as separate words"));
  }

  const QStringList arguments = parser.positionalArguments();
  if (arguments.size() < 2 || arguments.size() > 3) {
    usageError(QStringLiteral("expected METHOD PATH [JSON-BODY]"));
  }
  const std::optional<QString> body =
      arguments.size() == 3 ? std::optional<QString>(arguments[2]) : std::nullopt;
  try {
    options.request = ProbeRequest::parse(arguments[0], arguments[1], body);
  } catch (const std::exception& error) {
    usageError(QString::fromUtf8(error.what()));
  }
  return options;
}

}  // namespace vorn::probe
