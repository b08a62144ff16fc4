#include "selection_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "check_list_box.h"
#include "common/text.h"
#include "extract/category.h"
#include "harvest/run/selection_lists.h"

namespace kel {

namespace {

// The select-all box follows its list without running its own handler.
void matchSelectAll(QCheckBox* box, const CheckListBox* list) {
    const bool allChecked = list->checkedCount() == list->count();
    if (box->isChecked() == allChecked) return;
    const QSignalBlocker detached(box);
    box->setChecked(allChecked);
}

// Gives every item the state of the select-all box and moves the focus to the list.
void applySelectAll(const QCheckBox* box, CheckListBox* list) {
    list->setAllChecked(box->isChecked());
    if (list->count() > 0) list->setFocus();
}

template <typename Widget>
Widget* named(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);  // owned by the panel
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

SelectionPanel::SelectionPanel(QWidget* underCategories, QWidget* parent)
    : QWidget(parent),
      allCategoriesBox_(named<QCheckBox>(this, "chkCtgr")),
      allAreasBox_(named<QCheckBox>(this, "chkArea")),
      areaCombo_(named<QComboBox>(this, "cmbArea")),
      allPagesBox_(named<QCheckBox>(this, "chkAllPages")),
      categoryList_(named<CheckListBox>(this, "lstCtgr")),
      areaList_(named<CheckListBox>(this, "lstArea")) {
    allCategoriesBox_->setText(QStringLiteral(" 美容サロン分類選択 : "));
    categoryList_->setItems(utf8Items(CategoryNames));
    areaList_->setItems(utf8Items(PrefectureNames));
    areaCombo_->addItems({QStringLiteral("全店舗"), QStringLiteral("新規掲載店のみ")});
    areaCombo_->setCurrentIndex(0);
    areaCombo_->setMaxVisibleItems(20);
    allPagesBox_->setText(QStringLiteral("全ページ取得"));
    allPagesBox_->setToolTip(QStringLiteral(
        "各エリアの検索結果を最後のページまでたどります。オフのときは1ページ目だけを取得します。"));

    // The designed heights for the designed 12 px font (17 px check boxes, a 20 px
    // drop-down), grown with a larger one: styles size these by the font's line
    // height, which CJK fonts make much taller than their glyphs.
    const int fontSize = QFontInfo(font()).pixelSize();
    for (QCheckBox* box : {allCategoriesBox_, allAreasBox_, allPagesBox_})
        box->setFixedHeight(fontSize + 5);
    areaCombo_->setFixedHeight(fontSize + 8);

    // Two columns as designed: categories and the run buttons on the left, the
    // mode and the areas on the right. The lists take any room the window gains.
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(allCategoriesBox_);
    left->addWidget(categoryList_, 1);
    left->addWidget(underCategories);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modeRow->addWidget(allAreasBox_);
    modeRow->addWidget(areaCombo_, 1);
    auto* right = new QVBoxLayout;
    rightColumn_ = right;
    right->setSpacing(4);
    right->addLayout(modeRow);
    right->addWidget(allPagesBox_, 0, Qt::AlignRight);
    right->addWidget(areaList_, 1);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(7);
    columns->addLayout(left, 165);
    columns->addLayout(right, 145);

    // A check box's handler runs whenever its state changes, from the user or
    // from code; list handlers run only for the user's own check marks.
    connect(allCategoriesBox_, &QCheckBox::toggled, this,
            &SelectionPanel::onSelectAllCategoriesToggled);
    connect(allAreasBox_, &QCheckBox::toggled, this, &SelectionPanel::onSelectAllAreasToggled);
    connect(categoryList_, &CheckListBox::itemCheckToggled, this,
            &SelectionPanel::onCategoryChecked);
    connect(areaList_, &CheckListBox::itemCheckToggled, this, &SelectionPanel::onAreaChecked);
    connect(areaCombo_, &QComboBox::activated, this, &SelectionPanel::onModeChanged);
}

int SelectionPanel::mode() const { return areaCombo_->currentIndex(); }

AreaMode SelectionPanel::areaMode() const {
    return mode() == static_cast<int>(AreaMode::NewListings) ? AreaMode::NewListings
                                                             : AreaMode::AllStores;
}

void SelectionPanel::setMode(int mode) {
    areaCombo_->setCurrentIndex(mode >= 0 && mode < areaCombo_->count() ? mode : -1);
    fillAreaList();
}

std::string SelectionPanel::areaMarks(int kind) const {
    if (kind == shownKind_) return areaList_->marks();
    std::string marks = hiddenMarks_[kind];
    marks.resize(kind > 0 ? RegionItemNames.size() : PrefectureNames.size(), '0');
    return marks;
}

void SelectionPanel::setAreaMarks(int kind, const std::string& marks) {
    if (kind != shownKind_) {
        hiddenMarks_[kind] = marks;
        return;
    }
    areaList_->setMarks(marks);
    matchSelectAll(allAreasBox_, areaList_);
}

void SelectionPanel::fillAreaList() {
    const int kind = areaMode() == AreaMode::NewListings ? 1 : 0;
    if (kind != shownKind_) {
        // The list going out of sight keeps its marks for when its mode comes back.
        hiddenMarks_[shownKind_] = areaList_->marks();
        areaList_->setItems(utf8Items(kind > 0
                                          ? std::span<const std::string_view>(RegionItemNames)
                                          : std::span<const std::string_view>(PrefectureNames)));
        shownKind_ = kind;
        areaList_->setMarks(hiddenMarks_[kind]);
        hiddenMarks_[kind].clear();
    }
    showCategoryAvailability();
}

void SelectionPanel::showCategoryAvailability() {
    categoryList_->setItemUnavailable(
        static_cast<int>(Category::Clinic),
        areaMode() == AreaMode::NewListings
            ? QStringLiteral(
                  "新規掲載店の検索は美容クリニックにはないため、このモードでは取得できません。")
            : QString());
}

bool SelectionPanel::categoryAvailable(int index) const {
    return categoryList_->isItemAvailable(index);
}

int SelectionPanel::availableCheckedCategories() const {
    int checked = 0;
    for (int i = 0; i < categoryList_->count(); ++i)
        checked += categoryList_->isItemChecked(i) && categoryAvailable(i) ? 1 : 0;
    return checked;
}

Selection SelectionPanel::takeSelection() const {
    Selection selection;
    for (int i = 0; i < categoryList_->count(); ++i)
        selection.CategoryChecked.push_back(categoryList_->isItemChecked(i) &&
                                            categoryAvailable(i));
    for (int i = 0; i < areaList_->count(); ++i) {
        selection.AreaChecked.push_back(areaList_->isItemChecked(i));
        selection.AreaItems.push_back(Utf8ToShiftJis(areaList_->itemText(i).toStdString()));
    }
    selection.Mode = areaMode();
    selection.AllPages = allPagesBox_->isChecked();
    return selection;
}

void SelectionPanel::onSelectAllCategoriesToggled() {
    applySelectAll(allCategoriesBox_, categoryList_);
}

void SelectionPanel::onSelectAllAreasToggled() { applySelectAll(allAreasBox_, areaList_); }

void SelectionPanel::onCategoryChecked() { matchSelectAll(allCategoriesBox_, categoryList_); }

void SelectionPanel::onAreaChecked() { matchSelectAll(allAreasBox_, areaList_); }

void SelectionPanel::onModeChanged() {
    // Picking the mode already shown changes nothing.
    if ((areaMode() == AreaMode::NewListings ? 1 : 0) == shownKind_) return;
    fillAreaList();
    matchSelectAll(allAreasBox_, areaList_);
    if (areaList_->count() > 0) {
        areaList_->highlight(areaList_->firstChecked());
        areaList_->setFocus();
    }
}

void SelectionPanel::fitListsToItems() {
    categoryList_->setMinimumHeight(categoryList_->heightForAllRows());
    areaList_->setMinimumWidth(std::max(areaList_->widthFor(utf8Items(RegionItemNames)),
                                        areaList_->widthFor(utf8Items(PrefectureNames))));
}

void SelectionPanel::addUnderAreas(QWidget* widget) { rightColumn_->addWidget(widget); }

void SelectionPanel::setControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             allCategoriesBox_, allAreasBox_, areaCombo_, allPagesBox_, categoryList_, areaList_})
        control->setEnabled(enabled);
    // While a run holds the lists, the whole run's line below them takes the room
    // of the category list's last rows, so that the window keeps its size.
    categoryList_->setMinimumHeight(enabled ? categoryList_->heightForAllRows() : 0);
}

void SelectionPanel::clear() {
    allAreasBox_->setChecked(false);
    allCategoriesBox_->setChecked(false);
    constexpr int allStores = static_cast<int>(AreaMode::AllStores);
    if (mode() != allStores) setMode(allStores);
    for (std::string& marks : hiddenMarks_) marks.clear();
    areaList_->setAllChecked(false);
    categoryList_->setAllChecked(false);
    areaList_->highlight(0);
    categoryList_->highlight(0);
    categoryList_->setFocus();
}

}  // namespace kel
