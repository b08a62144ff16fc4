// The selection controls: the category list with its select-all box, the mode
// drop-down and the area list with its select-all box, kept in step with each
// other. The run takes its selection from here; the settings file stores it.
#pragma once

#include <QWidget>
#include <string>

#include "harvest/run/front_end.h"

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace kel {

class CheckListBox;
class Dialogs;

class SelectionPanel : public QWidget {
    Q_OBJECT

public:
    // `underCategories` (the run buttons) goes below the category list.
    SelectionPanel(QWidget* underCategories, QWidget* parent);

    CheckListBox* categories() const { return categoryList_; }
    CheckListBox* areas() const { return areaList_; }
    QCheckBox* allCategoriesBox() const { return allCategoriesBox_; }
    QCheckBox* allAreasBox() const { return allAreasBox_; }
    // Every result page of each pair, not only the first.
    QCheckBox* allPagesBox() const { return allPagesBox_; }
    // The drop-down's index: 0 all stores, 1 new listings, -1 none.
    int mode() const;
    // The mode of that index (no selection walks the prefectures).
    AreaMode areaMode() const;
    // Sets the index (one the drop-down does not have leaves it without a
    // selection) and shows the area list of that mode with its own marks.
    void setMode(int mode);

    // Each mode's area list keeps its marks while the other is shown: kind 0
    // the prefectures, 1 the regions.
    int areaListKind() const { return shownKind_; }
    // One "1" or "0" per item of that list, in list order.
    std::string areaMarks(int kind) const;
    void setAreaMarks(int kind, const std::string& marks);

    // Categories that can give salons in the current mode: the portal has no
    // new-listing search for clinics, so that item is unavailable then (its check
    // mark is kept, and stored, all the same).
    bool categoryAvailable(int index) const;
    int availableCheckedCategories() const;
    // The checked and available items, the mode and the area texts, for a run.
    Selection takeSelection() const;

    // Once the lists' font is set: the category list tall enough for all its
    // items, the area list wide enough for the longest item of either mode.
    void fitListsToItems();
    // Places `widget` below the area list, level with the bottom of the
    // widget below the categories; the area list gives up the room.
    void addUnderAreas(QWidget* widget);

    // The selection controls (not the run buttons placed in the panel).
    void setControlsEnabled(bool enabled);

    // The clear button's reset: no marks, mode 0, item 0 of each list highlighted,
    // the focus in the category list.
    void clear();

private:
    QVBoxLayout* rightColumn_ = nullptr;
    void onSelectAllCategoriesToggled();
    void onSelectAllAreasToggled();
    void onCategoryChecked();
    void onAreaChecked();
    void onModeChanged();
    void fillAreaList();
    void showCategoryAvailability();

    QCheckBox* allCategoriesBox_;
    QCheckBox* allAreasBox_;
    QComboBox* areaCombo_;
    QCheckBox* allPagesBox_;
    CheckListBox* categoryList_;
    CheckListBox* areaList_;
    int shownKind_ = 0;
    std::string hiddenMarks_[2];  // the marks of the list not shown
};

}  // namespace kel
