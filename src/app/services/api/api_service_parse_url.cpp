// Play-URL resolution: an episode address and its source code become a
// playable stream address (and the headers the stream needs).
#include <QCryptographicHash>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/services/api/api_reply.h"
#include "app/services/api/api_request_values.h"
#include "app/services/api/api_service.h"
#include "app/services/api/video_parse_exception.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/utils/ignore_failure.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"

namespace vorn {

namespace {

using Json = vorn::Json;
using platform::HttpError;
using platform::HttpResponse;
using platform::RequestOptions;

const QString kParsePath = QStringLiteral("/api/videos/parse-url");
const QString kRedeemPath = QStringLiteral("/api/videos/redeem-ticket");
constexpr std::chrono::milliseconds kParseTimeout{30000};
// The service answers 4001-4005 while its parser warms up; one more try helps.
constexpr std::chrono::milliseconds kBusyRetryWait{350};

// What one resolution needs, copied from its service: the resolution may
// outlive the service, and then touches none of it.
// The resolutions in flight, by source code (none is a value of its own) and
// address; the service holds the same map (ApiService::parseUrlInflight_).
using FlightKey = std::pair<std::optional<QString>, QString>;
using Flights = std::map<FlightKey, platform::Completion<Json>>;

struct Resolution {
  platform::HttpClient* client = nullptr;
  DiagnosticLogService* log = nullptr;
  ApiService::Delay delay;
  platform::AliveToken alive;
  QString url;
  std::optional<QString> sourceCode;
};

void requireResolutionAlive(const Resolution& resolution) {
  platform::requireAlive(resolution.alive, "the window's API service is gone");
}

// A short hash of an address for the console and the diagnostic log, which
// never show the address itself.
QString addressHash(const QString& address) {
  const QByteArray digest = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.left(6).toHex());
}

QString sourceCodeText(const std::optional<QString>& sourceCode) {
  return sourceCode.value_or(QStringLiteral("null"));
}

Json optionalText(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

bool isBusyCode(std::optional<qint64> code) { return code && *code >= 4001 && *code <= 4005; }

bool isTrueValue(const Json* value) {
  return value != nullptr && value->is_boolean() && *value == true;
}

// Writes the WARN line for a failed resolution and gives the failure to throw.
VideoParseException failureFor(const Resolution& resolution,
                               const std::optional<HttpResponse>& reply) {
  const std::optional<int> status =
      reply ? std::optional<int>(reply->statusCode) : std::optional<int>();
  const std::optional<qint64> code =
      reply ? request_values::replyCode(reply->data) : std::optional<qint64>();
  if (resolution.alive && resolution.log != nullptr) {
    Json fields{{"httpStatus", status ? Json(*status) : Json(nullptr)},
                {"businessCode", code ? Json(*code) : Json(nullptr)},
                {"sourceCode", optionalText(resolution.sourceCode)},
                {"urlHash", addressHash(resolution.url).toStdString()}};
    try {
      QCoro::Task<void> write =
          resolution.log->warning(QStringLiteral("视频解析请求失败"), std::move(fields));
      platform::fireAndForget(std::move(write), QStringLiteral("play-URL diagnostic line"),
                              &ignoreFailure);
    } catch (...) {
      // The log never changes the outcome of a resolution.
    }
  }
  return VideoParseException::forReply(status, code);
}

// Sends a request of the resolution; a failure of the client becomes the
// resolution's failure (from the reply it carries, when there was one).
QCoro::Task<HttpResponse> send(const Resolution& resolution, RequestOptions options) {
  requireResolutionAlive(resolution);
  QCoro::Task<HttpResponse> request = resolution.client->request(std::move(options));
  HttpResponse reply;
  try {
    reply = co_await std::move(request);
  } catch (const HttpError& error) {
    requireResolutionAlive(resolution);
    throw failureFor(resolution, error.response());
  }
  requireResolutionAlive(resolution);
  co_return reply;
}

RequestOptions post(const QString& path, Json body) {
  RequestOptions options;
  options.method = QStringLiteral("POST");
  options.path = path;
  options.body = std::move(body);
  return options;
}

RequestOptions parseRequest(const Resolution& resolution) {
  RequestOptions options =
      post(kParsePath, Json{{"url", resolution.url.toStdString()},
                            {"source_code", optionalText(resolution.sourceCode)}});
  options.sendTimeout = kParseTimeout;
  options.receiveTimeout = kParseTimeout;
  return options;
}

// The "data" object of a 200/0 reply, when it is one.
std::optional<Json> successDataIn(const HttpResponse& reply) {
  if (!api_reply::isSuccess(reply)) return std::nullopt;
  const Json* data = api_reply::member(reply.data, "data");
  if (data == nullptr || !data->is_object()) return std::nullopt;
  return *data;
}

// The redeemed ticket's data object.
QCoro::Task<Json> redeem(const Resolution& resolution, QString ticket) {
  QCoro::Task<HttpResponse> request =
      send(resolution, post(kRedeemPath, Json{{"ticket", ticket.toStdString()}}));
  const HttpResponse reply = co_await std::move(request);
  std::optional<Json> data = successDataIn(reply);
  if (!data) throw failureFor(resolution, reply);
  co_return std::move(*data);
}

QCoro::Task<Json> resolve(Resolution resolution) {
  api_reply::console(QStringLiteral("API: 解析视频URL, sourceCode=%1, urlKey=%2")
                         .arg(sourceCodeText(resolution.sourceCode), addressHash(resolution.url)));

  QCoro::Task<HttpResponse> first = send(resolution, parseRequest(resolution));
  HttpResponse reply = co_await std::move(first);
  if (isBusyCode(request_values::replyCode(reply.data))) {
    QCoro::Task<void> wait = resolution.delay(kBusyRetryWait);
    co_await std::move(wait);
    QCoro::Task<HttpResponse> second = send(resolution, parseRequest(resolution));
    reply = co_await std::move(second);
  }

  std::optional<Json> data = successDataIn(reply);
  if (!data || !isTrueValue(api_reply::member(*data, "parsed")))
    throw failureFor(resolution, reply);
  if (const std::optional<QString> ticket = api_reply::nonEmptyText(*data, "ticket")) {
    QCoro::Task<Json> redemption = redeem(resolution, *ticket);
    data = co_await std::move(redemption);
  }

  const Json* address = api_reply::member(*data, "parsed_url");
  if (address == nullptr || !address->is_string() || address->get<std::string>().empty()) {
    throw failureFor(resolution, reply);
  }
  const Json* headers = api_reply::member(*data, "headers");
  const bool hasHeaders = headers != nullptr && headers->is_object();
  Json result{{"url", *address}, {"referer", ""}};
  if (hasHeaders) result["headers"] = *headers;

  api_reply::console(QStringLiteral("API: 解析成功, urlKey=%1, hasHeaders=%2")
                         .arg(addressHash(QString::fromStdString(address->get<std::string>())),
                              hasHeaders ? QStringLiteral("true") : QStringLiteral("false")));
  co_return result;
}

// Runs one resolution to its end and hands its outcome to every waiting
// caller, after forgetting it (only while it is still the one remembered).
QCoro::Task<void> fly(Resolution resolution, FlightKey key, platform::Completion<Json> flight,
                      std::weak_ptr<Flights> flights) {
  std::optional<Json> value;
  std::exception_ptr error;
  try {
    QCoro::Task<Json> resolving = resolve(std::move(resolution));
    value.emplace(co_await std::move(resolving));
  } catch (...) {
    error = std::current_exception();
  }
  if (const auto current = flights.lock()) {
    const auto found = current->find(key);
    if (found != current->end() && found->second == flight) current->erase(found);
  }
  if (error) {
    flight.fail(error);
  } else {
    flight.complete(std::move(*value));
  }
}

}  // namespace

QCoro::Task<Json> ApiService::parseVideoUrl(QString url, std::optional<QString> sourceCode) {
  static_assert(std::is_same_v<ParseUrlFlights, Flights>);
  FlightKey key{sourceCode, url};
  std::optional<platform::Completion<Json>> flight;
  if (const auto found = parseUrlInflight_->find(key); found != parseUrlInflight_->end()) {
    flight = found->second;
  } else {
    flight.emplace();
    parseUrlInflight_->emplace(key, *flight);
    Resolution resolution;
    resolution.client = dependencies_.client;
    resolution.log = dependencies_.log;
    resolution.delay = dependencies_.delay;
    resolution.alive = lifetime_.token();
    resolution.url = std::move(url);
    resolution.sourceCode = std::move(sourceCode);
    // Runs on by itself; its outcome reaches the callers through the flight.
    fly(std::move(resolution), std::move(key), *flight, parseUrlInflight_);
  }
  // Only the local handle is touched from here: the service may be gone.
  co_return co_await *flight;
}

}  // namespace vorn
