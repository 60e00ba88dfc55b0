#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vorn {

// Which kinds of danmaku are shown; the store keeps the index.
enum class DanmakuDisplayMode { all = 0, scroll = 1, top = 2, bottom = 3 };

// How danmaku look and how many lines they may take. Immutable: a change is a new value.
class DanmakuSettings {
 public:
  bool enabled = true;
  double opacity = 0.9;
  double speed = 1.0;
  double fontSize = 18;
  QString displayArea = QStringLiteral("4/8");
  int fullscreenLines = 23;
  int windowLines = 0;  // 0: as many as fit
  DanmakuDisplayMode displayMode = DanmakuDisplayMode::all;
  QString colorMode = QStringLiteral("real");
  quint32 fixedColor = 0xFFFFFFFF;
  QString strokeMode = QStringLiteral("stroke");

  // The fields copyWith may change; the fixed colour is not among them.
  struct Changes {
    std::optional<bool> enabled;
    std::optional<double> opacity;
    std::optional<double> speed;
    std::optional<double> fontSize;
    std::optional<QString> displayArea;
    std::optional<int> fullscreenLines;
    std::optional<int> windowLines;
    std::optional<DanmakuDisplayMode> displayMode;
    std::optional<QString> colorMode;
    std::optional<QString> strokeMode;
  };
  DanmakuSettings copyWith(const Changes& changes) const;
  bool operator==(const DanmakuSettings& other) const = default;

  // The height of one line; in full screen at least a 23rd of a finite positive height.
  double trackHeight(bool fullscreen, double height) const;
  // Lines that fit in a windowed player of this height, 1..15.
  int maxWindowLines(double height) const;
  int trackCount(bool fullscreen, double height) const;
  // N of "N/8", and N / 8.
  int displayLines() const;
  double displayAreaRatio() const;

  // "1/8".."8/8"; anything else by its number clamped to 1..8, 4 when unreadable.
  static QString normalizeDisplayArea(const QString& text);
  static QString normalizeColorMode(const QString& text);
  static QString normalizeStrokeMode(const QString& text);
  // The value with every field in its range and every text recognised.
  DanmakuSettings normalized() const;

  static constexpr int kMaxFullscreenLines = 23;
  static constexpr int kMaxWindowLines = 15;
};

}  // namespace vorn
