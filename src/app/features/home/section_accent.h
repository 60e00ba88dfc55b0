#pragma once

#include <QWidget>

namespace vorn {

// The short accent bar before a section's title on the browsing pages.
class SectionAccent : public QWidget {
 public:
  explicit SectionAccent(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
