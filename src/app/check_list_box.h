// A list of items with check marks. Check marks changed from code run no
// handler; ClickCheck is emitted only when the user toggles an item's mark.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <span>
#include <string_view>

namespace kel {

class CheckListBox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 16;

    explicit CheckListBox(QWidget* parent = nullptr);

    int Count() const { return count(); }
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    void SetAllChecked(bool checked);
    int CheckedCount() const;
    // Replaces every item (their check marks go with them) by unchecked `texts`.
    void SetItems(const QStringList& texts);
    QString ItemText(int index) const;
    // Selects (highlights) the item.
    void Highlight(int index) { setCurrentRow(index); }

signals:
    void ClickCheck();

private:
    bool fromCode_ = false;
};

// Item texts from UTF-8 names.
QStringList Utf8Items(std::span<const std::string_view> names);

}  // namespace kel
