// A one-line label that never widens its window: a text longer than the room
// is cut in the middle with "…" (both ends stay readable), and its tooltip
// shows it whole.
#pragma once

#include <QLabel>

namespace kel {

class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as it fits the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace kel
