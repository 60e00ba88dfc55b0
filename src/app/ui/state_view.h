#pragma once

#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace vorn {

// A page's loading, empty or failed state: the parts the page gives (its
// glyph, spinner or texts), one under the other between two stretches, and a
// retry button where the page asks for one. Each page keeps its own texts,
// icons, object names and proportions.
class StateView : public QWidget {
  Q_OBJECT

 public:
  // `above` and `below` are the stretch factors around the parts.
  explicit StateView(const QString& objectName, QWidget* parent = nullptr, int above = 1,
                     int below = 1);

  // Adds `part` under the previous ones.
  void addPart(QWidget* part, Qt::Alignment alignment = Qt::AlignHCenter);
  void addSpacing(int size);
  // Adds a button under the parts that runs `onRetry` when clicked; the page
  // gives it its cursor, icon or style.
  QPushButton* addRetry(const QString& label, const QString& objectName,
                        std::function<void()> onRetry, Qt::Alignment alignment = Qt::AlignHCenter);

 private:
  QVBoxLayout* column_ = nullptr;
};

}  // namespace vorn
