#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace vorn {

class ThemeController;

inline constexpr std::chrono::milliseconds kWindowMessageDuration{4000};

// Shows a transient message at the bottom of the window that holds `near`
// (object name "windowMessage"), replacing the message shown there before. It
// removes itself after `duration`.
void showWindowMessage(QWidget* near, const ThemeController& theme, const QString& text,
                       std::chrono::milliseconds duration = kWindowMessageDuration);

// The text of the message the window of `near` shows, or an empty text.
QString currentWindowMessage(const QWidget* near);

}  // namespace vorn
