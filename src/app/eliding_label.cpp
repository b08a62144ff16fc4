#include "eliding_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kel {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    // The layout gives the width; the text's length never asks for more.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QSize ElidingLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidingLabel::setParts(const QList<LinePart>& parts) {
    parts_ = parts;
    partsText_.clear();
    for (const LinePart& part : parts) partsText_ += part.Text;
    setText(partsText_);
}

QString ElidingLabel::shownText() const {
    const int room = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    QString shown = text();
    if (metrics.horizontalAdvance(shown) <= room) return shown;
    if (text() == partsText_) {
        for (int rank = 1; rank <= 2; ++rank) {
            shown.clear();
            for (const LinePart& part : parts_)
                shown += part.Rank != 0 && part.Rank <= rank ? part.Short : part.Text;
            if (metrics.horizontalAdvance(shown) <= room) return shown;
        }
    }
    return metrics.elidedText(shown, Qt::ElideMiddle, room);
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

bool ElidingLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // Only a text that was shortened has a tooltip: the whole of it.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

}  // namespace kel
