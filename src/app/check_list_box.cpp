#include "check_list_box.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kel {

namespace {

// Rows of the designed 16 px, taller for a larger font; the current row of
// the focused list gets a frame in the highlight colour, so the list that takes
// the keys is plain to see in any theme.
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
        QStyledItemDelegate::paint(painter, option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (view == nullptr || !view->hasFocus() || view->currentIndex() != index) return;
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
