#include "probe_command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "api_probe.h"
#include "probe_request.h"

namespace vorn::probe {

namespace {

const char* const kDescription =
    R"(Sends one request to the service's API the way a window of the program does:
the configuration document is fetched and a server chosen, then the request
passes the client's stages (common headers, the sealed transport with the
session key exchange, retries). No sign-in.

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

[[noreturn]] void usageError(const QString& message) {
  std::fprintf(stderr, "vorn-api-probe: %s\nTry 'vorn-api-probe --help'.\n", qPrintable(message));
  std::exit(ApiProbe::kFailed);
}

}  // namespace

platform::RequestOptions ProbeCommandLine::parse(const QCoreApplication& application) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("METHOD"), QStringLiteral("GET, POST, PUT, ..."));
  parser.addPositionalArgument(
      QStringLiteral("PATH"),
      QStringLiteral("the API path with an optional query, e.g. /api/videos/1"));
  parser.addPositionalArgument(QStringLiteral("JSON-BODY"), QStringLiteral("optional request body"),
                               QStringLiteral("[JSON-BODY]"));
  if (!parser.parse(application.arguments())) usageError(parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);

  const QStringList arguments = parser.positionalArguments();
  if (arguments.size() < 2 || arguments.size() > 3) {
    usageError(QStringLiteral("expected METHOD PATH [JSON-BODY]"));
  }
  const std::optional<QString> body =
      arguments.size() == 3 ? std::optional<QString>(arguments[2]) : std::nullopt;
  try {
    return ProbeRequest::parse(arguments[0], arguments[1], body);
  } catch (const std::exception& error) {
    usageError(QString::fromUtf8(error.what()));
  }
}

}  // namespace vorn::probe
