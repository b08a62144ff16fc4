#include "check_list_box.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kel {

namespace {

// Rows of the designed 16 px, taller for a larger font. Only the list that takes
// the keys shows its current row in the full highlight colour, with a frame;
// the other list shows its own in a pale mix of highlight and background, so
// which list has the focus is plain to see in any theme.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The font's size rather than its line height: CJK fonts carry a large line
        // gap, and the designed 13 px font fills the designed 16 px row.
        size.setHeight(std::max(16, QFontInfo(option.font).pixelSize() + 3));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool focused = view != nullptr && view->hasFocus();
        if (focused || !option.state.testFlag(QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            QStyleOptionViewItem muted(option);
            const QColor highlight = option.palette.color(QPalette::Highlight);
            const QColor base = option.palette.color(QPalette::Base);
            muted.palette.setColor(QPalette::Highlight,
                                   QColor((highlight.red() + 3 * base.red()) / 4,
                                          (highlight.green() + 3 * base.green()) / 4,
                                          (highlight.blue() + 3 * base.blue()) / 4));
            muted.palette.setColor(QPalette::HighlightedText, option.palette.color(QPalette::Text));
            QStyledItemDelegate::paint(painter, muted, index);
        }
        if (!focused || view->currentIndex() != index) return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

}  // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    // Per pixel: scrolling per item sizes the bar by the rows that fitted while
    // the window was first laid out, and shows it where every row fits. The
    // lists are made wide enough for their items, so no row needs a side scroll.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!fromCode_) emit itemCheckToggled();
    });
}

bool CheckListBox::isItemChecked(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr && entry->checkState() == Qt::Checked;
}

void CheckListBox::setItemChecked(int index, bool checked) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return;
    fromCode_ = true;
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    fromCode_ = false;
}

void CheckListBox::setAllChecked(bool checked) {
    for (int i = 0; i < count(); ++i) setItemChecked(i, checked);
}

int CheckListBox::checkedCount() const {
    int checked = 0;
    for (int i = 0; i < count(); ++i) checked += isItemChecked(i) ? 1 : 0;
    return checked;
}

int CheckListBox::firstChecked() const {
    for (int i = 0; i < count(); ++i)
        if (isItemChecked(i)) return i;
    return 0;
}

std::string CheckListBox::marks() const {
    std::string marks;
    for (int i = 0; i < count(); ++i) marks += isItemChecked(i) ? '1' : '0';
    return marks;
}

int CheckListBox::setMarks(std::string_view marks) {
    int checked = 0;
    for (int i = 0; i < count(); ++i) {
        const bool on =
            static_cast<std::size_t>(i) < marks.size() && marks[static_cast<std::size_t>(i)] == '1';
        setItemChecked(i, on);
        checked += on ? 1 : 0;
    }
    return checked;
}

void CheckListBox::setItems(const QStringList& texts) {
    fromCode_ = true;
    setUpdatesEnabled(false);
    clear();
    for (const QString& text : texts) {
        auto* entry = new QListWidgetItem(text, this);  // owned by the list
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    setUpdatesEnabled(true);
    fromCode_ = false;
}

int CheckListBox::widthFor(const QStringList& texts) {
    const QStringList shown = [this] {
        QStringList items;
        for (int i = 0; i < count(); ++i) items.append(itemText(i));
        return items;
    }();
    const std::string shownMarks = marks();
    setItems(texts);
    const int widest = sizeHintForColumn(0);
    setItems(shown);
    setMarks(shownMarks);
    return widest + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int CheckListBox::heightForAllRows() const {
    return count() * sizeHintForRow(0) + 2 * frameWidth();
}

QString CheckListBox::itemText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? entry->text() : QString();
}

void CheckListBox::setItemUnavailable(int index, const QString& reason) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return;
    fromCode_ = true;
    entry->setFlags(reason.isEmpty() ? entry->flags() | Qt::ItemIsEnabled
                                     : entry->flags() & ~Qt::ItemIsEnabled);
    entry->setToolTip(reason);
    fromCode_ = false;
}

bool CheckListBox::isItemAvailable(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr && entry->flags().testFlag(Qt::ItemIsEnabled);
}

QStringList utf8Items(std::span<const std::string_view> names) {
    QStringList items;
    for (std::string_view name : names)
        items.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return items;
}

}  // namespace kel
