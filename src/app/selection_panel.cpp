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
      chkCtgr_(named<QCheckBox>(this, "chkCtgr")),
      chkArea_(named<QCheckBox>(this, "chkArea")),
      cmbArea_(named<QComboBox>(this, "cmbArea")),
      chkAllPages_(named<QCheckBox>(this, "chkAllPages")),
      lstCtgr_(named<CheckListBox>(this, "lstCtgr")),
      lstArea_(named<CheckListBox>(this, "lstArea")) {
    chkCtgr_->setText(QStringLiteral(" 美容サロン分類選択 : "));
    lstCtgr_->setItems(utf8Items(CategoryNames));
    lstArea_->setItems(utf8Items(PrefectureNames));
    cmbArea_->addItems({QStringLiteral("全店舗"), QStringLiteral("新規掲載店のみ")});
    cmbArea_->setCurrentIndex(0);
    cmbArea_->setMaxVisibleItems(20);
    chkAllPages_->setText(QStringLiteral("全ページ取得"));
    chkAllPages_->setToolTip(QStringLiteral(
        "各エリアの検索結果を最後のページまでたどります。オフのときは1ページ目だけを取得します。"));

    // The designed heights for the designed 12 px font (17 px check boxes, a 20 px
    // drop-down), grown with a larger one: styles size these by the font's line
    // height, which CJK fonts make much taller than their glyphs.
    const int fontSize = QFontInfo(font()).pixelSize();
    for (QCheckBox* box : {chkCtgr_, chkArea_, chkAllPages_}) box->setFixedHeight(fontSize + 5);
    cmbArea_->setFixedHeight(fontSize + 8);

    // Two columns as designed: categories and the run buttons on the left, the
    // mode and the areas on the right. The lists take any room the window gains.
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(chkCtgr_);
    left->addWidget(lstCtgr_, 1);
    left->addWidget(underCategories);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modeRow->addWidget(chkArea_);
    modeRow->addWidget(cmbArea_, 1);
    auto* right = new QVBoxLayout;
    rightColumn_ = right;
    right->setSpacing(4);
    right->addLayout(modeRow);
    right->addWidget(chkAllPages_, 0, Qt::AlignRight);
    right->addWidget(lstArea_, 1);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(7);
    columns->addLayout(left, 165);
    columns->addLayout(right, 145);

    // A check box's handler runs whenever its state changes, from the user or
    // from code; list handlers run only for the user's own check marks.
    connect(chkCtgr_, &QCheckBox::toggled, this, &SelectionPanel::onSelectAllCategoriesToggled);
    connect(chkArea_, &QCheckBox::toggled, this, &SelectionPanel::onSelectAllAreasToggled);
    connect(lstCtgr_, &CheckListBox::itemCheckToggled, this, &SelectionPanel::onCategoryChecked);
    connect(lstArea_, &CheckListBox::itemCheckToggled, this, &SelectionPanel::onAreaChecked);
    connect(cmbArea_, &QComboBox::activated, this, &SelectionPanel::onModeChanged);
}

int SelectionPanel::mode() const { return cmbArea_->currentIndex(); }

AreaMode SelectionPanel::areaMode() const {
    return mode() == static_cast<int>(AreaMode::NewListings) ? AreaMode::NewListings
                                                             : AreaMode::AllStores;
}

void SelectionPanel::setMode(int mode) {
    cmbArea_->setCurrentIndex(mode >= 0 && mode < cmbArea_->count() ? mode : -1);
    fillAreaList();
}

std::string SelectionPanel::areaMarks(int kind) const {
    if (kind == shownKind_) return lstArea_->marks();
    std::string marks = hiddenMarks_[kind];
    marks.resize(kind > 0 ? RegionItemNames.size() : PrefectureNames.size(), '0');
    return marks;
}

void SelectionPanel::setAreaMarks(int kind, const std::string& marks) {
    if (kind != shownKind_) {
        hiddenMarks_[kind] = marks;
        return;
    }
    lstArea_->setMarks(marks);
    matchSelectAll(chkArea_, lstArea_);
}

void SelectionPanel::fillAreaList() {
    const int kind = areaMode() == AreaMode::NewListings ? 1 : 0;
    if (kind != shownKind_) {
        // The list going out of sight keeps its marks for when its mode comes back.
        hiddenMarks_[shownKind_] = lstArea_->marks();
        lstArea_->setItems(utf8Items(kind > 0
                                         ? std::span<const std::string_view>(RegionItemNames)
                                         : std::span<const std::string_view>(PrefectureNames)));
        shownKind_ = kind;
        lstArea_->setMarks(hiddenMarks_[kind]);
        hiddenMarks_[kind].clear();
    }
    showCategoryAvailability();
}

void SelectionPanel::showCategoryAvailability() {
    lstCtgr_->setItemUnavailable(
        static_cast<int>(Category::Clinic),
        areaMode() == AreaMode::NewListings
            ? QStringLiteral(
                  "新規掲載店の検索は美容クリニックにはないため、このモードでは取得できません。")
            : QString());
}

bool SelectionPanel::categoryAvailable(int index) const { return lstCtgr_->isItemAvailable(index); }

int SelectionPanel::availableCheckedCategories() const {
    int checked = 0;
    for (int i = 0; i < lstCtgr_->count(); ++i)
        checked += lstCtgr_->isItemChecked(i) && categoryAvailable(i) ? 1 : 0;
    return checked;
}

Selection SelectionPanel::takeSelection() const {
    Selection selection;
    for (int i = 0; i < lstCtgr_->count(); ++i)
        selection.CategoryChecked.push_back(lstCtgr_->isItemChecked(i) && categoryAvailable(i));
    for (int i = 0; i < lstArea_->count(); ++i) {
        selection.AreaChecked.push_back(lstArea_->isItemChecked(i));
        selection.AreaItems.push_back(Utf8ToShiftJis(lstArea_->itemText(i).toStdString()));
    }
    selection.Mode = areaMode();
    selection.AllPages = chkAllPages_->isChecked();
    return selection;
}

void SelectionPanel::onSelectAllCategoriesToggled() { applySelectAll(chkCtgr_, lstCtgr_); }

void SelectionPanel::onSelectAllAreasToggled() { applySelectAll(chkArea_, lstArea_); }

void SelectionPanel::onCategoryChecked() { matchSelectAll(chkCtgr_, lstCtgr_); }

void SelectionPanel::onAreaChecked() { matchSelectAll(chkArea_, lstArea_); }

void SelectionPanel::onModeChanged() {
    // Picking the mode already shown changes nothing.
    if ((areaMode() == AreaMode::NewListings ? 1 : 0) == shownKind_) return;
    fillAreaList();
    matchSelectAll(chkArea_, lstArea_);
    if (lstArea_->count() > 0) {
        lstArea_->highlight(lstArea_->firstChecked());
        lstArea_->setFocus();
    }
}

void SelectionPanel::fitListsToItems() {
    lstCtgr_->setMinimumHeight(lstCtgr_->heightForAllRows());
    lstArea_->setMinimumWidth(std::max(lstArea_->widthFor(utf8Items(RegionItemNames)),
                                       lstArea_->widthFor(utf8Items(PrefectureNames))));
}

void SelectionPanel::addUnderAreas(QWidget* widget) { rightColumn_->addWidget(widget); }

void SelectionPanel::setControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{chkCtgr_, chkArea_, cmbArea_,
                                                            chkAllPages_, lstCtgr_, lstArea_})
        control->setEnabled(enabled);
    // While a run holds the lists, the whole run's line below them takes the room
    // of the category list's last rows, so that the window keeps its size.
    lstCtgr_->setMinimumHeight(enabled ? lstCtgr_->heightForAllRows() : 0);
}

void SelectionPanel::clear() {
    chkArea_->setChecked(false);
    chkCtgr_->setChecked(false);
    constexpr int allStores = static_cast<int>(AreaMode::AllStores);
    if (mode() != allStores) setMode(allStores);
    for (std::string& marks : hiddenMarks_) marks.clear();
    lstArea_->setAllChecked(false);
    lstCtgr_->setAllChecked(false);
    lstArea_->highlight(0);
    lstCtgr_->highlight(0);
    lstCtgr_->setFocus();
}

}  // namespace kel
