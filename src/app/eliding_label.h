// A one-line label that never widens its window. A text longer than the room is
// shortened by meaning first: its pieces of rank 1 take their short form, then
// those of rank 2, so that the counts and times (rank 0) stay; only a text still
// too long is cut in the middle with "…". Its tooltip then shows it whole.
#pragma once

#include <QLabel>
#include <QList>

namespace kel {

struct LinePart {
    QString Text;
    QString Short;  // what it becomes when the line is too long
    int Rank = 0;   // 0: always whole; 1 shortened first, then 2
};

class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Sets the text from pieces; setText sets it as one piece that is never shortened.
    void setParts(const QList<LinePart>& parts);
    // The text as it fits the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<LinePart> parts_;
    QString partsText_;  // the text the pieces were set with; another text has none
};

}  // namespace kel
