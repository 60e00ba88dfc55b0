#include "app/ui/state_view.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

StateView::StateView(const QString& objectName, QWidget* parent, int above, int below)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
  setObjectName(objectName);
  column_->addStretch(above);
  column_->addStretch(below);
}

void StateView::addPart(QWidget* part, Qt::Alignment alignment) {
  column_->insertWidget(column_->count() - 1, part, 0, alignment);
}

void StateView::addSpacing(int size) { column_->insertSpacing(column_->count() - 1, size); }

QPushButton* StateView::addRetry(const QString& label, const QString& objectName,
                                 std::function<void()> onRetry, Qt::Alignment alignment) {
  auto* button = new QPushButton(label, this);
  button->setObjectName(objectName);
  connect(button, &QPushButton::clicked, this, [run = std::move(onRetry)] {
    if (run) run();
  });
  addPart(button, alignment);
  return button;
}

}  // namespace vorn
