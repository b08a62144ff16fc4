#include "save_dialog.h"

#include <QFileIconProvider>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace kel {

namespace {

// Qt's translations leave the type column's words in English; these name the
// kinds of entry in Japanese and keep the desktop's icons.
class JapaneseFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("フォルダー");
        if (info.suffix().isEmpty()) return QStringLiteral("ファイル");
        return info.suffix().toUpper() + QStringLiteral(" ファイル");
    }
};

// Shared by every dialog: it holds no state of its own after construction.
JapaneseFileTypes* japaneseFileTypes() {
    static JapaneseFileTypes types;
    return &types;
}

// The share of the screen the dialog may take at most.
constexpr double ScreenShare = 0.9;

}  // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const SaveFileRequest& request) {
    // Qt's own translations name the buttons and places; a native dialog takes
    // no label with a mnemonic, so none is handed to it.
    auto dialog = std::make_unique<QFileDialog>(owner, request.Title, request.Folder);
    dialog->setNameFilters(request.Filters);
    if (!request.SelectedFilter.isEmpty()) dialog->selectNameFilter(request.SelectedFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setIconProvider(japaneseFileTypes());
    dialog->selectFile(QDir(request.Folder).filePath(request.FileName));

    // The detail view's size, type and date columns as wide as their values.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // No larger than the screen: at a large scale the dialog's own choice runs
    // off it. The places beside the files go first when even its minimum does.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QSize room = screen->availableGeometry().size() * ScreenShare;
        if (dialog->minimumSizeHint().width() > room.width())
            if (auto* places = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
                places->hide();
        dialog->setMinimumSize(dialog->minimumSizeHint().boundedTo(room));
        dialog->resize(
            dialog->sizeHint().expandedTo(QSize(room.width() * 2 / 3, 0)).boundedTo(room));
    }
    return dialog;
}

}  // namespace kel
