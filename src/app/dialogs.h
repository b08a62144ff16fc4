// Every message box, the save dialog and the opening of the finished file go
// through this one layer, so tests can answer them and see what was asked.
#pragma once

#include <QString>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace kel {

enum class MsgIcon { Information, Question, Warning, Error };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct MessageRequest {
    QString Text;
    QString Caption;
    MsgIcon Icon = MsgIcon::Information;
    MsgButtons Buttons = MsgButtons::Ok;
    MsgAnswer DefaultButton = MsgAnswer::Ok;
    bool Topmost = false;  // stays above all other windows
};

struct SaveFileRequest {
    QString Title;
    QString Filter;    // one entry: "description (*.ext)"
    QString FileName;  // the proposed name
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) = 0;
    // The chosen file, or nothing when the user cancelled. The dialog itself does
    // not ask about replacing a file: the window asks for the name it will write.
    virtual std::optional<QString> AskSaveFile(QWidget* owner, const SaveFileRequest& request) = 0;
    // Shows a file with the program the desktop associates with its type.
    virtual void OpenDocument(const QString& path) = 0;
};

// The Qt message box for `request`, not yet shown; its Yes button has the YesRole.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const MessageRequest& request);

// The real layer: Qt message boxes, the Qt save dialog, the desktop's opener.
class QtDialogs : public Dialogs {
public:
    MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> AskSaveFile(QWidget* owner, const SaveFileRequest& request) override;
    void OpenDocument(const QString& path) override;

private:
    QString lastFolder_;  // where the previous save dialog ended, for the next one
};

}  // namespace kel
