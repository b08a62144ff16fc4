/*
 * Builds the main window in code at fixed pixel positions and connects its controls to the
 * handlers. The constructor fixes the size and font, creates the controls, and only then runs
 * FormCreate, since the control pointers are unset until that point. The status helpers at the end
 * serve the run and clear handlers, which change the caption while the window is in use.
 */
#include "frm_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "harvest/selection_lists.h"

namespace kel {

namespace {

// The form's font as designed, then Japanese system fonts where it is missing.
QFont GothicFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic")});
    // Pixels rather than points, so the text size stays in step with the fixed pixel geometry.
    font.setPixelSize(pixelSize);
    return font;
}

template <typename Widget>
Widget* Place(QWidget* form, const char* name, int left, int top, int width, int height) {
    auto* widget = new Widget(form);  // owned by the form
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace

// Filled by position: the order must follow the members of FrmMainPaths, and swapping two of the
// strings would still compile.
FrmMainPaths FrmMainPaths::From(const ProgramPaths& paths) {
    return {paths.SettingsFile, paths.DatabaseFile, paths.ConfigFiles, paths.PageFile,
            paths.RunLockFile};
}

FrmMainPaths FrmMainPaths::Beside(const std::string& folder) { return From(PortablePaths(folder)); }

// CustomizeWindowHint drops the default title bar buttons, so only those listed appear; there is
// no maximise button, in keeping with the fixed size.
TFrmMain::TFrmMain(Dialogs& dialogs, FrmMainPaths paths)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      paths_(std::move(paths)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("ケルモラ"));
    setFixedSize(333, 231);
    // Set before the controls exist: they inherit it, and the first status caption is measured
    // with it.
    setFont(GothicFont(12));
    CreateComponents();
    FormCreate();
}

void TFrmMain::CreateComponents() {
    lblStatus = Place<QLabel>(this, "lblStatus", 310, 202, 16, 12);
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetStatusCaption(QStringLiteral("\u3000\u3000"));

    btnAction = Place<QPushButton>(this, "btnAction", 8, 140, 82, 28);
    btnAction->setText(QStringLiteral("取得 (&R)"));

    btnCancel = Place<QPushButton>(this, "btnCancel", 8, 169, 165, 28);
    btnCancel->setText(QStringLiteral("キャンセル (&C)"));
    btnCancel->setEnabled(false);

    chkCtgr = Place<QCheckBox>(this, "chkCtgr", 11, 11, 142, 17);
    chkCtgr->setText(QStringLiteral(" 美容サロン分類選択 : "));

    chkArea = Place<QCheckBox>(this, "chkArea", 183, 11, 20, 17);

    const QFont listFont = GothicFont(13);
    lstCtgr = Place<CheckListBox>(this, "lstCtgr", 8, 34, 165, 100);
    lstCtgr->setFont(listFont);
    lstCtgr->SetItems(Utf8Items(CategoryNames));

    lstArea = Place<CheckListBox>(this, "lstArea", 180, 34, 145, 164);
    lstArea->setFont(listFont);
    // Prefectures match index 0 of cmbArea below; FillAreaList swaps in the regions for a higher
    // index.
    lstArea->SetItems(Utf8Items(PrefectureNames));

    prgBar = Place<QProgressBar>(this, "prgBar", 0, 215, 333, 16);
    prgBar->setTextVisible(false);
    // A placeholder range; ResetProgress sets the maximum to the run's total.
    prgBar->setRange(0, 100);
    prgBar->setValue(0);

    cmbArea = Place<QComboBox>(this, "cmbArea", 203, 10, 122, 20);
    // The order matters: the index decides what FillAreaList shows and is handed to the run as
    // AreaMode.
    cmbArea->addItems({QStringLiteral("全店舗"), QStringLiteral("新規掲載店のみ")});
    cmbArea->setCurrentIndex(0);
    cmbArea->setMaxVisibleItems(20);

    btnClear = Place<QPushButton>(this, "btnClear", 91, 140, 82, 28);
    btnClear->setText(QStringLiteral("クリア (&N)"));

    // Tab through the window the way it reads: categories, areas, buttons.
    setTabOrder(chkCtgr, lstCtgr);
    // Each call places its second control right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(lstCtgr, chkArea);
    setTabOrder(chkArea, cmbArea);
    setTabOrder(cmbArea, lstArea);
    setTabOrder(lstArea, btnAction);
    setTabOrder(btnAction, btnClear);
    setTabOrder(btnClear, btnCancel);

    // A check box's handler runs whenever its state changes, from the user or
    // from code; list handlers run only for the user's own check marks.
    connect(chkCtgr, &QCheckBox::toggled, this, [this] { chkCtgrClick(); });
    connect(chkArea, &QCheckBox::toggled, this, [this] { chkAreaClick(); });
    connect(lstCtgr, &CheckListBox::ClickCheck, this, [this] { lstCtgrClickCheck(); });
    connect(lstArea, &CheckListBox::ClickCheck, this, [this] { lstAreaClickCheck(); });
    // activated fires only for the user's choice, so code that sets the index, as btnClearClick
    // does, must call FillAreaList itself.
    connect(cmbArea, &QComboBox::activated, this, [this] { cmbAreaClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnAction, &QPushButton::clicked, this, [this] { btnActionClick(); });
    // The non-null sender marks a click, which is ignored while an ended run's worker still has to
    // report its end.
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(btnCancel); });
}

MsgAnswer TFrmMain::ShowBox(const MessageRequest& request) {
    return dialogs_.ShowMessage(this, request);
}

void TFrmMain::SetStatusCaption(const QString& caption) {
    constexpr int right = 310 + 16;
    lblStatus->setText(caption);
    const QSize fit = lblStatus->sizeHint();
    const int width = std::max(fit.width(), 16);
    // The font may be taller than the designed 12 px: keep the label centred on
    // its designed row.
    const int height = std::max(fit.height(), 12);
    // For a hint of 100 by 16 the label starts at x = 326 - 100 = 226 and y = 208 - 8 = 200, so
    // its right edge stays at 326 and its middle at 208.
    lblStatus->setGeometry(right - width, 202 + 6 - height / 2, width, height);
}

void TFrmMain::SetStatusColourToWindowText() {
    // Works on a copy of the label's palette, so its other colours stay; a default QPalette
    // supplies the application's text colour.
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, QPalette().color(QPalette::WindowText));
    lblStatus->setPalette(palette);
}

}  // namespace kel
