#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/core/json_fwd.h"

namespace vorn {

// One viewer comment tied to a moment of an episode. Immutable.
class DanmakuItem {
 public:
  DanmakuItem(double timeSeconds, double rawTime, QString text, QString position, qint64 color,
              double fontSize);

  // An element of a document's item list, as a list of at least five values or as an object.
  // Fails with FormatError: "invalid danmaku item" for any other element, "invalid danmaku time",
  // "empty danmaku text".
  static DanmakuItem fromJson(const vorn::Json& json);

  DanmakuItem copyWithTimeSeconds(double timeSeconds) const;

  // The field readers; a null pointer (or a JSON null) is an absent value.
  static double parseRawTime(const vorn::Json* value);
  static double parseTime(double rawTime);
  static QString parsePosition(const vorn::Json* value);
  static qint64 parseColor(const vorn::Json* value);
  static QString parseText(const vorn::Json* value);
  static double parseFontSize(const vorn::Json* value);

  static constexpr int kMaxTextCodePoints = 120;
  static constexpr double kDefaultFontSize = 14;

  double timeSeconds() const { return timeSeconds_; }
  double rawTime() const { return rawTime_; }
  const QString& text() const { return text_; }
  // "right" (scrolls), "top" or "bottom".
  const QString& position() const { return position_; }
  // 0xRRGGBB in the low 24 bits.
  qint64 color() const { return color_; }
  double fontSize() const { return fontSize_; }

 private:
  double timeSeconds_;
  double rawTime_;
  QString text_;
  QString position_;
  qint64 color_;
  double fontSize_;
};

}  // namespace vorn
