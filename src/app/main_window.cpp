#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "about_text.h"
#include "app_icon.h"
#include "check_list_box.h"
#include "contrast_style.h"
#include "eliding_label.h"
#include "launcher_progress.h"
#include "run_messages.h"
#include "selection_panel.h"
#include "settings_store.h"
#include "startup_check.h"
#include "window_placement.h"

namespace kel {

namespace {

// The form's font as designed, then Japanese system fonts where it is missing.
// The designed 12 px is the usual desktop size; a larger desktop font grows
// each of the window's fonts by as much.
QFont gothicFont(int designedPixelSize) {
    const int desktop = QFontInfo(QApplication::font()).pixelSize();
    const int pixelSize = std::max(designedPixelSize, desktop + designedPixelSize - 12);
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic")});
    font.setPixelSize(pixelSize);
    return font;
}

template <typename Widget>
Widget* named(QWidget* parent, const char* name) {
    auto* widget = new Widget(parent);  // owned by its parent
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* pushButton = named<QPushButton>(parent, name);
    pushButton->setText(text);
    // The designed 28 px for the designed 12 px font, taller for a larger one.
    pushButton->setMinimumHeight(std::max(28, QFontInfo(pushButton->font()).pixelSize() + 16));
    return pushButton;
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, DataFiles files)
    : QWidget(nullptr, Qt::Window),
      dialogs_(dialogs),
      files_(std::move(files)),
      run_(std::make_unique<RunController>(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("ケルモラ"));
    setWindowIcon(applicationIcon());
    setFont(gothicFont(12));

    buildSelectionPanel(buildButtons());
    buildStatusArea();
    layOutWindow();
    restorePlacement();
    orderTabs();
    addContextActions();
    connectControls();
    setUpTimers();

    launcherAvailable_ = LauncherProgress::isAvailable();
}

QWidget* MainWindow::buildButtons() {
    auto* buttons = new QWidget;  // owned by the panel's layout once placed
    actionButton_ = button(buttons, "btnAction", QStringLiteral("取得 (&R)"));
    clearButton_ = button(buttons, "btnClear", QStringLiteral("クリア (&N)"));
    cancelButton_ = button(buttons, "btnCancel", QStringLiteral("キャンセル (&C)"));
    cancelButton_->setEnabled(false);
    updateButton_ = button(buttons, "btnUpdate", QStringLiteral("前回から更新 (&U)"));
    updateButton_->setToolTip(QStringLiteral(
        "前回のリストから更新: 前回保存したリストを選び、そこにある店舗は引き継いで、"
        "新しい店舗だけを読み込みます。新規掲載と掲載終了は変化一覧に書き出します。"));
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    buttonGrid->setSpacing(1);
    buttonGrid->addWidget(actionButton_, 0, 0);
    buttonGrid->addWidget(clearButton_, 0, 1);
    buttonGrid->addWidget(cancelButton_, 1, 0, 1, 2);
    return buttons;
}

void MainWindow::buildSelectionPanel(QWidget* buttons) {
    panel_ = new SelectionPanel(buttons, this);
    // Level with キャンセル, below the areas.
    panel_->addUnderAreas(updateButton_);
    const QFont listFont = gothicFont(13);
    panel_->categories()->setFont(listFont);
    panel_->areas()->setFont(listFont);
    // Unchecked boxes stay visible in a dark theme.
    auto* contrast = new ContrastStyle;
    contrast->setParent(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             panel_->categories(), panel_->areas(), panel_->allCategoriesBox(),
             panel_->allAreasBox(), panel_->allPagesBox()})
        widget->setStyle(contrast);
    panel_->fitListsToItems();
}

void MainWindow::buildStatusArea() {
    statusLabel_ = named<ElidingLabel>(this, "lblStatus");
    statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel_->setText(QStringLiteral("\u3000\u3000"));
    statusLabel_->setFixedHeight(QFontInfo(statusLabel_->font()).pixelSize() + 2);
    // The whole run's line, below the pair's: empty (and taking no room) when idle.
    wholeRunLabel_ = named<QLabel>(this, "lblWholeRun");
    wholeRunLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wholeRunLabel_->setFixedHeight(statusLabel_->height());
    wholeRunLabel_->setMinimumWidth(1);  // a long text never widens the window
    wholeRunLabel_->hide();
    progressBar_ = named<QProgressBar>(this, "prgBar");
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(16);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
}

void MainWindow::layOutWindow() {
    // The designed 333 x 231 window: lists and buttons inside an 8 px margin,
    // the status line right-aligned above the progress bar, which runs along the
    // bottom edge. Larger fonts and more room grow the lists.
    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 10, 8, 0);
    content->addWidget(panel_, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 1, 7, 1);
    statusRow->addWidget(statusLabel_, 1);
    auto* wholeRunRow = new QHBoxLayout;
    wholeRunRow->setContentsMargins(8, 0, 7, 1);
    wholeRunRow->addWidget(wholeRunLabel_, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(content, 1);
    outer->addLayout(statusRow);
    outer->addLayout(wholeRunRow);
    outer->addWidget(progressBar_);
    resize(QSize(333, 231).expandedTo(minimumSizeHint()));
}

void MainWindow::orderTabs() {
    // Tab through the window the way it reads: categories, areas, buttons.
    setTabOrder(panel_->allCategoriesBox(), panel_->categories());
    setTabOrder(panel_->categories(), panel_->allAreasBox());
    setTabOrder(panel_->allAreasBox(), findChild<QWidget*>(QStringLiteral("cmbArea")));
    setTabOrder(findChild<QWidget*>(QStringLiteral("cmbArea")), panel_->allPagesBox());
    setTabOrder(panel_->allPagesBox(), panel_->areas());
    setTabOrder(panel_->areas(), actionButton_);
    setTabOrder(actionButton_, clearButton_);
    setTabOrder(clearButton_, updateButton_);
    setTabOrder(updateButton_, cancelButton_);
}

void MainWindow::addContextActions() {
    auto* about = new QAction(QStringLiteral("このソフトについて"), this);
    about->setObjectName(QStringLiteral("actAbout"));
    about->setShortcut(QKeySequence::HelpContents);
    addAction(about);
    auto* compare = new QAction(QStringLiteral("リストを比べる..."), this);
    compare->setObjectName(QStringLiteral("actCompare"));
    addAction(compare);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    connect(compare, &QAction::triggered, this, &MainWindow::compareLists);
}

void MainWindow::connectControls() {
    connect(clearButton_, &QPushButton::clicked, this, &MainWindow::onClearClicked);
    connect(actionButton_, &QPushButton::clicked, this, &MainWindow::startRun);
    connect(updateButton_, &QPushButton::clicked, this, &MainWindow::startUpdate);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::onCancelClicked);
    connect(run_.get(), &RunController::progressReset, this, &MainWindow::onProgressReset);
    connect(run_.get(), &RunController::pairStarted, this, &MainWindow::onPairStarted);
    connect(run_.get(), &RunController::statusChanged, this, &MainWindow::onStatusChanged);
    connect(run_.get(), &RunController::ended, this, &MainWindow::handleRunEnded);
}

void MainWindow::setUpTimers() {
    // A child of the window, so that tests can find it by its name.
    slowPageTimer_.setParent(this);
    slowPageTimer_.setObjectName(QStringLiteral("slowPageTimer"));
    slowPageTimer_.setSingleShot(true);
    slowPageTimer_.setInterval(SlowPageMs);
    connect(&slowPageTimer_, &QTimer::timeout, this, &MainWindow::onPageSlow);
    wholeRunTicker_.setInterval(1000);
    connect(&wholeRunTicker_, &QTimer::timeout, this, &MainWindow::showWholeRunLine);
}

MainWindow::~MainWindow() {
    run_.reset();  // its worker ends before anything it uses
    if (busyCursor_) QGuiApplication::restoreOverrideCursor();
}

void MainWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Where the desktop refuses to hand over the focus, the taskbar entry asks for it.
    QApplication::alert(this);
}

MsgAnswer MainWindow::showBox(const MessageRequest& request) {
    return dialogs_.ShowMessage(this, request);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        startupCheckDue_ = true;
    }
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The first paint comes once the window manager has placed and shown the
    // window: a box of the check is then centred where the window really is.
    if (startupCheckDue_) {
        startupCheckDue_ = false;
        scheduleStartupCheck();
    }
}

void MainWindow::scheduleStartupCheck() {
    // Runs the check after the window has been painted on screen.
    QMetaObject::invokeMethod(this, &MainWindow::runStartupCheck, Qt::QueuedConnection);
}

void MainWindow::runStartupCheck() {
    StartupCheck check = checkDataFiles(files_);
    if (check.Problem) {
        showBox(*check.Problem);
        terminateApplication();
        return;
    }
    postalDatabase_ = std::move(check.Database);
    const StoredSettings stored = loadSettings(files_.SettingsFile, *panel_);
    saveFolder_ = stored.SaveFolder;
    outputEncoding_ = stored.Encoding;
}

void MainWindow::storeSettings() {
    // The frame's place and the size, or those the window returns to from full screen.
    const QRect normal = normalGeometry();
    const QRect placed =
        windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)
            ? normal
            : QRect(pos(), size());
    saveSettings(files_.SettingsFile, *panel_, {saveFolder_, outputEncoding_, placed});
}

void MainWindow::restorePlacement() {
    const std::optional<QRect> placed = loadWindowRect(files_.SettingsFile);
    if (!placed) return;
    // Only where a screen still shows its top edge: a monitor may have gone.
    QScreen* screen = QGuiApplication::screenAt(placed->topLeft() + QPoint(placed->width() / 2, 8));
    QScreen* opensOn = screen != nullptr ? screen : QGuiApplication::primaryScreen();
    QRect fitted(placed->topLeft(), placed->size().expandedTo(minimumSizeHint()));
    if (opensOn != nullptr) fitted = fitToScreen(fitted, opensOn->availableGeometry());
    resize(fitted.size());
    if (screen != nullptr) move(fitted.topLeft());
}

void MainWindow::showAbout() {
    showBox({aboutText(files_.DatabaseFile, files_.Licences), QStringLiteral("このソフトについて"),
             MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok, false});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->setAccepted(terminating_ || confirmClose());
}

void MainWindow::terminateApplication() {
    terminating_ = true;
    emit terminateRequested();
}

bool MainWindow::confirmClose() {
    if (!run_->isActive()) {
        storeSettings();
        return true;
    }
    MessageRequest ask = question(QStringLiteral("取得処理の実行中ですが終了しますか？"),
                                  QStringLiteral("終了確認"), MsgAnswer::No);
    ask.AboutRun = true;
    if (showBox(ask) == MsgAnswer::Yes) {
        if (run_->isActive()) {
            // The application ends once the worker has ended (handleRunEnded).
            run_->requestClose();
        } else {
            // The run ended while the question was open.
            cancelButton_->setEnabled(false);
            storeSettings();
            terminateApplication();
        }
    }
    return false;
}

void MainWindow::onClearClicked() {
    if (showBox(question(QStringLiteral("設定した条件を初期化します。\nよろしいですか？"),
                         QStringLiteral("変更確認"))) != MsgAnswer::Yes)
        return;
    setStatus(QString());
    panel_->clear();
}

}  // namespace kel
