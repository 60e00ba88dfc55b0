#pragma once

#include <QString>
#include <QWidget>

#include "app/ui/activatable_page.h"

class QLabel;

namespace vorn {

class ThemeController;

// Stands for a page that does not exist yet: its name and key in the middle.
class PagePlaceholder : public QWidget, public ActivatablePage {
  Q_OBJECT

 public:
  PagePlaceholder(const QString& name, const QString& key, const ThemeController& theme,
                  QWidget* parent = nullptr);

  const QString& key() const { return key_; }
  bool isPageActive() const { return active_; }
  void setPageActive(bool active) override { active_ = active; }

 private:
  QString key_;
  bool active_ = false;
};

}  // namespace vorn
