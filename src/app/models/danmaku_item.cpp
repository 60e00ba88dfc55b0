#include "app/models/danmaku_item.h"

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

const Json* present(const Json* value) {
  return value == nullptr || value->is_null() ? nullptr : value;
}

// The first of `keys` whose value is present and not null.
QString textForm(const Json* value) {
  if (present(value) == nullptr) return {};
  return jsonTextForm(*value).value_or(QString());
}

std::optional<double> decimal(const Json* value) {
  if (present(value) == nullptr) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  bool ok = false;
  const double number = textForm(value).trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

std::optional<qint64> integerText(QStringView text, int base) {
  bool ok = false;
  const qint64 number = text.toLongLong(&ok, base);
  if (!ok) return std::nullopt;
  return number;
}

QString firstCodePoints(const QString& text, int count) {
  qsizetype index = 0;
  for (int points = 0; points < count && index < text.size(); ++points) {
    const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size() &&
                      text.at(index + 1).isLowSurrogate();
    index += pair ? 2 : 1;
  }
  return text.left(index);
}

struct Fields {
  const Json* time = nullptr;
  const Json* position = nullptr;
  const Json* color = nullptr;
  const Json* text = nullptr;
  const Json* fontSize = nullptr;
};

Fields fieldsOf(const Json& json) {
  Fields fields;
  if (json.is_array()) {
    if (json.size() < 5) throw platform::FormatError("invalid danmaku item");
    fields.time = &json[0];
    fields.position = &json[1];
    fields.color = &json[2];
    fields.text = &json[4];
    if (json.size() >= 8) fields.fontSize = &json[7];
    return fields;
  }
  if (!json.is_object()) throw platform::FormatError("invalid danmaku item");
  fields.text = jsonFirstPresent(json, {"text", "content", "message"});
  fields.time = jsonFirstPresent(json, {"time", "timestamp", "time_seconds"});
  fields.position = jsonFirstPresent(json, {"position", "mode"});
  fields.color = jsonFirstPresent(json, {"color"});
  fields.fontSize = jsonFirstPresent(json, {"font_size", "fontSize"});
  return fields;
}

}  // namespace

DanmakuItem::DanmakuItem(double timeSeconds, double rawTime, QString text, QString position,
                         qint64 color, double fontSize)
    : timeSeconds_(timeSeconds),
      rawTime_(rawTime),
      text_(std::move(text)),
      position_(std::move(position)),
      color_(color),
      fontSize_(fontSize) {}

DanmakuItem DanmakuItem::fromJson(const Json& json) {
  const Fields fields = fieldsOf(json);
  const double rawTime = parseRawTime(fields.time);
  QString position = parsePosition(fields.position);
  const qint64 color = parseColor(fields.color);
  QString text = parseText(fields.text);
  const double fontSize = parseFontSize(fields.fontSize);
  return DanmakuItem(parseTime(rawTime), rawTime, std::move(text), std::move(position), color,
                     fontSize);
}

DanmakuItem DanmakuItem::copyWithTimeSeconds(double timeSeconds) const {
  DanmakuItem copy = *this;
  copy.timeSeconds_ = timeSeconds;
  return copy;
}

double DanmakuItem::parseRawTime(const Json* value) {
  const std::optional<double> time = decimal(value);
  if (!time || !std::isfinite(*time) || *time < 0) {
    throw platform::FormatError("invalid danmaku time");
  }
  return *time;
}

double DanmakuItem::parseTime(double rawTime) { return rawTime > 1000 ? rawTime / 1000 : rawTime; }

QString DanmakuItem::parsePosition(const Json* value) {
  const QString text = textForm(value).toLower();
  if (text == u"top" || text == u"1") return QStringLiteral("top");
  if (text == u"bottom" || text == u"2") return QStringLiteral("bottom");
  return QStringLiteral("right");
}

qint64 DanmakuItem::parseColor(const Json* value) {
  constexpr qint64 kWhite = 0xFFFFFF;
  if (present(value) == nullptr) return kWhite;
  if (value->is_number_unsigned()) return qint64(value->get<std::uint64_t>() & 0xFFFFFF);
  if (value->is_number_integer()) return value->get<std::int64_t>() & 0xFFFFFF;
  const QString text = textForm(value).trimmed();
  std::optional<qint64> number;
  if (text.startsWith(u'#')) {
    number = integerText(QStringView(text).mid(1), 16);
  } else {
    const bool negative = text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(negative || text.startsWith(u'+') ? 1 : 0);
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
      number = integerText(digits.mid(2), 16);
      if (number && negative) number = -*number;
    } else {
      number = integerText(text, 10);
    }
  }
  return number.value_or(kWhite);
}

QString DanmakuItem::parseText(const Json* value) {
  const QString text = textForm(value).trimmed();
  if (text.isEmpty()) throw platform::FormatError("empty danmaku text");
  return firstCodePoints(text, kMaxTextCodePoints);
}

double DanmakuItem::parseFontSize(const Json* value) {
  const std::optional<double> size = decimal(value);
  if (!size || !std::isfinite(*size)) return kDefaultFontSize;
  return std::clamp(*size, 10.0, 32.0);
}

}  // namespace vorn
