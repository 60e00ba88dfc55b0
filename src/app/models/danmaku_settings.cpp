#include "app/models/danmaku_settings.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

double baseLineHeight(double fontSize) { return fontSize * 1.2 + 8; }

bool usable(double height) { return std::isfinite(height) && height > 0; }

int floorClamped(double value, int low, int high) {
  if (!std::isfinite(value)) return low;
  return int(std::clamp(std::floor(value), double(low), double(high)));
}

}  // namespace

DanmakuSettings DanmakuSettings::copyWith(const Changes& changes) const {
  DanmakuSettings copy = *this;
  if (changes.enabled) copy.enabled = *changes.enabled;
  if (changes.opacity) copy.opacity = *changes.opacity;
  if (changes.speed) copy.speed = *changes.speed;
  if (changes.fontSize) copy.fontSize = *changes.fontSize;
  if (changes.displayArea) copy.displayArea = *changes.displayArea;
  if (changes.fullscreenLines) copy.fullscreenLines = *changes.fullscreenLines;
  if (changes.windowLines) copy.windowLines = *changes.windowLines;
  if (changes.displayMode) copy.displayMode = *changes.displayMode;
  if (changes.colorMode) copy.colorMode = *changes.colorMode;
  if (changes.strokeMode) copy.strokeMode = *changes.strokeMode;
  return copy;
}

double DanmakuSettings::trackHeight(bool fullscreen, double height) const {
  const double line = baseLineHeight(fontSize);
  if (fullscreen && usable(height)) return std::max(line, height / kMaxFullscreenLines);
  return line;
}

int DanmakuSettings::maxWindowLines(double height) const {
  if (!usable(height)) return 1;
  return floorClamped(height / baseLineHeight(fontSize), 1, kMaxWindowLines);
}

int DanmakuSettings::trackCount(bool fullscreen, double height) const {
  if (fullscreen) {
    const int fits = usable(height) ? floorClamped(height / trackHeight(true, height), 1, 1 << 20) : 1;
    return std::min(fits, std::clamp(fullscreenLines, 1, kMaxFullscreenLines));
  }
  const int fits = maxWindowLines(height);
  if (windowLines == 0) return fits;
  return std::min(fits, std::clamp(windowLines, 1, kMaxWindowLines));
}

int DanmakuSettings::displayLines() const {
  return displayArea.section(u'/', 0, 0).trimmed().toInt();
}

double DanmakuSettings::displayAreaRatio() const { return displayLines() / 8.0; }

QString DanmakuSettings::normalizeDisplayArea(const QString& text) {
  static const QRegularExpression kShape(QStringLiteral("^(\\d+)\\s*/\\s*8$"));
  if (text.size() == 3 && text.endsWith(QStringLiteral("/8")) && text.at(0) >= u'1' &&
      text.at(0) <= u'8') {
    return text;
  }
  const QRegularExpressionMatch match = kShape.match(text);
  bool ok = false;
  const qint64 number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
  const qint64 lines = ok ? std::clamp<qint64>(number, 1, 8) : 4;
  return QString::number(lines) + QStringLiteral("/8");
}

QString DanmakuSettings::normalizeColorMode(const QString& text) {
  if (text == u"real" || text == u"random" || text == u"fixed") return text;
  return QStringLiteral("real");
}

QString DanmakuSettings::normalizeStrokeMode(const QString& text) {
  if (text == u"shadow" || text == u"stroke" || text == u"none") return text;
  return QStringLiteral("stroke");
}

DanmakuSettings DanmakuSettings::normalized() const {
  DanmakuSettings value = *this;
  value.displayArea = normalizeDisplayArea(displayArea);
  value.colorMode = normalizeColorMode(colorMode);
  value.strokeMode = normalizeStrokeMode(strokeMode);
  value.opacity = std::clamp(opacity, 0.0, 1.0);
  value.speed = std::clamp(speed, 0.5, 2.0);
  value.fontSize = std::clamp(fontSize, 8.0, 30.0);
  value.fullscreenLines = std::clamp(fullscreenLines, 1, kMaxFullscreenLines);
  value.windowLines = std::clamp(windowLines, 0, kMaxWindowLines);
  return value;
}

}  // namespace vorn
