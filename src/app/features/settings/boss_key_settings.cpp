#include "app/features/settings/boss_key_settings.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "app/services/preferences/boss_key_service.h"
#include "app/utils/safe_error.h"
#include "app/features/settings/boss_key_dialog.h"
#include "app/ui/window_message.h"
#include "platform/core/json.h"
#include "platform/engine/method_call_error.h"

namespace vorn {

namespace {

std::optional<int> storedBossKeyInteger(const Json& stored, const char* field) {
  const auto it = stored.find(field);
  if (it == stored.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  const auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

BossKeyShortcut startingBossKey(const std::optional<Json>& stored) {
  BossKeyShortcut shortcut;
  if (!stored) return shortcut;
  shortcut.modifiers = storedBossKeyInteger(*stored, "modifiers").value_or(shortcut.modifiers);
  shortcut.virtualKey = storedBossKeyInteger(*stored, "virtualKey").value_or(shortcut.virtualKey);
  const auto label = stored->find("label");
  if (label != stored->end() && label->is_string()) {
    shortcut.label = QString::fromStdString(label->get<std::string>());
  }
  return shortcut;
}

Json bossKeyJson(const BossKeyShortcut& shortcut) {
  Json map = Json::object();
  map["modifiers"] = shortcut.modifiers;
  map["virtualKey"] = shortcut.virtualKey;
  map["label"] = shortcut.label.toStdString();
  return map;
}

}  // namespace

QCoro::Task<void> showBossKeySettings(QWidget* page, const ThemeController& theme,
                                      BossKeyService& bossKey,
                                      std::function<void(const QString& text)> showMessage) {
  const QPointer<QWidget> shown(page);
  if (!showMessage) {
    showMessage = [shown, &theme](const QString& text) { showWindowMessage(shown, theme, text); };
  }
  const std::optional<Json> stored = co_await bossKey.load();
  if (!shown) co_return;
  const std::optional<BossKeyShortcut> chosen =
      co_await showBossKeyDialog(shown, theme, startingBossKey(stored));
  if (!chosen || !shown) co_return;

  std::exception_ptr refusal;
  try {
    co_await bossKey.configure(chosen->modifiers, chosen->virtualKey);
  } catch (const platform::MethodCallError&) {
    refusal = std::current_exception();
  }
  if (refusal) {
    if (shown) {
      showMessage(safeErrorMessage(refusal, SafeErrorKind::configuration,
                                   QStringLiteral("快捷键注册失败")));
    }
    co_return;
  }
  co_await bossKey.save(bossKeyJson(*chosen));
  if (shown) showMessage(QStringLiteral("老板键已保存"));
}

}  // namespace vorn
