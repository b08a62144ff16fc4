// A list of items with check marks. Check marks changed from code run no
// handler; itemCheckToggled is emitted only when the user toggles an item's mark.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

namespace kel {

class CheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CheckListBox(QWidget* parent = nullptr);

    bool isItemChecked(int index) const;
    void setItemChecked(int index, bool checked);
    void setAllChecked(bool checked);
    int checkedCount() const;
    // The first checked item, or 0 when none is.
    int firstChecked() const;
    // One "1" or "0" per item, in list order.
    std::string marks() const;
    // Checks item i when character i of `marks` is "1"; anything else, or a
    // string too short, leaves the item unchecked. Returns the number checked.
    int setMarks(std::string_view marks);
    // Replaces every item (their check marks go with them) by unchecked `texts`.
    void setItems(const QStringList& texts);
    QString itemText(int index) const;
    // The width that shows each of `texts` whole, with room for the vertical
    // scroll bar (the items shown stay as they are).
    int widthFor(const QStringList& texts);
    // The height that shows every item without scrolling.
    int heightForAllRows() const;
    // Shows the item greyed out with `reason` as its tooltip (its mark is kept),
    // or available again when `reason` is empty.
    void setItemUnavailable(int index, const QString& reason);
    bool isItemAvailable(int index) const;
    // Selects (highlights) the item.
    void highlight(int index) { setCurrentRow(index); }

signals:
    void itemCheckToggled();

private:
    bool fromCode_ = false;
};

// Item texts from UTF-8 names.
QStringList utf8Items(std::span<const std::string_view> names);

}  // namespace kel
