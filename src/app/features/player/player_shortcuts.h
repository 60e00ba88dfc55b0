#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;

namespace vorn {

// Action name to key name, in order (the order of the settings dialog).
using PlayerShortcutMap = std::vector<std::pair<QString, QString>>;

// Gives `action` the key: an existing action keeps its place, a new one is appended.
void assignPlayerShortcut(PlayerShortcutMap& shortcuts, const QString& action,
                          const QString& keyName);

// The seven actions with their default keys.
PlayerShortcutMap defaultPlayerShortcuts();
// The default key name of an action; none for an unknown action.
std::optional<QString> defaultShortcutKeyOf(const QString& action);
// The action's row name in the settings dialog (the action itself when unknown).
QString shortcutActionLabel(const QString& action);
// The nine keys the settings dialog offers, in its order.
QStringList offeredShortcutKeys();

// The name a key is stored and compared under: one of the ten named keys,
// else the key's printed label.
QString shortcutKeyName(int qtKey);
// The Qt key of one of the ten named keys; 0 for any other name.
int qtKeyOfShortcutName(const QString& keyName);
// The text shown for a key name (the name itself when it has none).
QString shortcutDisplayName(const QString& keyName);

// Keys recognised by their place on the keyboard, whatever the layout gives.
bool isPhysicalEscape(const QKeyEvent& event);
bool isPhysicalF(const QKeyEvent& event);

// "音量 55.0%": the shortest exact decimal, with at least one fraction digit.
QString volumeMessage(double volume);

}  // namespace vorn
