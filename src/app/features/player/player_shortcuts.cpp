#include "app/features/player/player_shortcuts.h"

#include <algorithm>

#include <QKeyEvent>
#include <QKeySequence>
#include <array>
#include <charconv>

namespace vorn {

namespace {

struct ActionRow {
  const char* action;
  const char* defaultKey;
  const char* label;
};

const std::array<ActionRow, 7>& actionRows() {
  static const std::array<ActionRow, 7> rows{{
      {"playPause", "Space", "播放 / 暂停"},
      {"seekBackward", "ArrowLeft", "快退 5 秒"},
      {"seekForward", "ArrowRight", "快进 5 秒"},
      {"volumeUp", "ArrowUp", "增加音量"},
      {"volumeDown", "ArrowDown", "降低音量"},
      {"fullscreen", "F", "切换全屏"},
      {"screenshot", "S", "截图"},
  }};
  return rows;
}

struct NamedKey {
  int key;
  const char* name;
  const char* shown;
};

const std::array<NamedKey, 10>& namedKeys() {
  static const std::array<NamedKey, 10> keys{{
      {Qt::Key_Space, "Space", "空格"},
      {Qt::Key_Left, "ArrowLeft", "左方向键"},
      {Qt::Key_Right, "ArrowRight", "右方向键"},
      {Qt::Key_Up, "ArrowUp", "上方向键"},
      {Qt::Key_Down, "ArrowDown", "下方向键"},
      {Qt::Key_F, "F", "F"},
      {Qt::Key_S, "S", "S"},
      {Qt::Key_Escape, "Escape", "Esc"},
      {Qt::Key_BracketLeft, "BracketLeft", "["},
      {Qt::Key_BracketRight, "BracketRight", "]"},
  }};
  return keys;
}

// Native codes of a key's place on the keyboard: X11/Wayland key codes
// (evdev + 8), Windows scan codes, macOS virtual key codes.
struct PhysicalKey {
  quint32 xkb;
  quint32 windows;
  quint32 mac;
};

bool matches(const QKeyEvent& event, PhysicalKey key) {
#if defined(Q_OS_MACOS)
  return event.nativeVirtualKey() == key.mac && event.nativeVirtualKey() != 0;
#elif defined(Q_OS_WIN)
  return (event.nativeScanCode() & 0xFF) == key.windows;
#else
  return event.nativeScanCode() == key.xkb;
#endif
}

}  // namespace

void assignPlayerShortcut(PlayerShortcutMap& shortcuts, const QString& action,
                          const QString& keyName) {
  auto entry = std::find_if(shortcuts.begin(), shortcuts.end(),
                            [&action](const auto& each) { return each.first == action; });
  if (entry == shortcuts.end()) {
    shortcuts.emplace_back(action, keyName);
  } else {
    entry->second = keyName;
  }
}

PlayerShortcutMap defaultPlayerShortcuts() {
  PlayerShortcutMap map;
  for (const ActionRow& row : actionRows()) {
    map.emplace_back(QString::fromUtf8(row.action), QString::fromUtf8(row.defaultKey));
  }
  return map;
}

std::optional<QString> defaultShortcutKeyOf(const QString& action) {
  for (const ActionRow& row : actionRows()) {
    if (action == QLatin1String(row.action)) return QString::fromUtf8(row.defaultKey);
  }
  return std::nullopt;
}

QString shortcutActionLabel(const QString& action) {
  for (const ActionRow& row : actionRows()) {
    if (action == QLatin1String(row.action)) return QString::fromUtf8(row.label);
  }
  return action;
}

QStringList offeredShortcutKeys() {
  return {QStringLiteral("Space"), QStringLiteral("ArrowLeft"), QStringLiteral("ArrowRight"),
          QStringLiteral("ArrowUp"), QStringLiteral("ArrowDown"), QStringLiteral("F"),
          QStringLiteral("S"), QStringLiteral("BracketLeft"), QStringLiteral("BracketRight")};
}

QString shortcutKeyName(int qtKey) {
  for (const NamedKey& named : namedKeys()) {
    if (named.key == qtKey) return QString::fromUtf8(named.name);
  }
  return QKeySequence(qtKey).toString(QKeySequence::PortableText);
}

int qtKeyOfShortcutName(const QString& keyName) {
  for (const NamedKey& named : namedKeys()) {
    if (keyName == QLatin1String(named.name)) return named.key;
  }
  return 0;
}

QString shortcutDisplayName(const QString& keyName) {
  for (const NamedKey& named : namedKeys()) {
    if (keyName == QLatin1String(named.name)) return QString::fromUtf8(named.shown);
  }
  return keyName;
}

bool isPhysicalEscape(const QKeyEvent& event) {
  return event.key() == Qt::Key_Escape || matches(event, PhysicalKey{9, 0x01, 53});
}

bool isPhysicalF(const QKeyEvent& event) { return matches(event, PhysicalKey{41, 0x21, 3}); }

QString volumeMessage(double volume) {
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), volume, std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
  if (!text.contains(u'.')) text += QStringLiteral(".0");
  return QStringLiteral("音量 ") + text + u'%';
}

}  // namespace vorn
