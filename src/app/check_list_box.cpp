#include "check_list_box.h"

#include <QStyledItemDelegate>

namespace kel {

namespace {

// Every row has the same fixed height, whatever the font's line height.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(CheckListBox::ItemHeight);
        return size;
    }
};

}  // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new FixedRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!fromCode_) emit ClickCheck();
    });
}

bool CheckListBox::Checked(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr && entry->checkState() == Qt::Checked;
}

void CheckListBox::SetChecked(int index, bool checked) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr) return;
    fromCode_ = true;
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    fromCode_ = false;
}

void CheckListBox::SetAllChecked(bool checked) {
    for (int i = 0; i < count(); ++i) SetChecked(i, checked);
}

int CheckListBox::CheckedCount() const {
    int checked = 0;
    for (int i = 0; i < count(); ++i) checked += Checked(i) ? 1 : 0;
    return checked;
}

void CheckListBox::SetItems(const QStringList& texts) {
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

QString CheckListBox::ItemText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry != nullptr ? entry->text() : QString();
}

QStringList Utf8Items(std::span<const std::string_view> names) {
    QStringList items;
    for (std::string_view name : names)
        items.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return items;
}

}  // namespace kel
