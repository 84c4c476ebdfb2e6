#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Message and input boxes as VB shows them, behind a service so tests can record and answer them.
namespace forms {

enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
    vbSystemModal = 4096,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title a box gets when the caller gives none (VB uses the application's title).
void setDefaultBoxTitle(const QString& title);

int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Returns "" when cancelled, as VB does.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// What a box showed: for assertions in tests and for the recording double.
struct ShownBox {
    QString kind;       // "MsgBox" or "InputBox"
    QString title;
    QString text;
    int buttons = 0;    // buttons | icon | default-button bits, as passed
    int icon() const { return buttons & 0x70; }
    QString defaultText;  // InputBox only
};

class BoxService {
public:
    virtual ~BoxService() = default;
    virtual int msgBox(const ShownBox& box) = 0;
    virtual QString inputBox(const ShownBox& box) = 0;
};

// Replaces the service (the program uses real Qt dialogs). Returns the previous one.
std::shared_ptr<BoxService> setBoxService(std::shared_ptr<BoxService> service);
std::shared_ptr<BoxService> boxService();

}  // namespace forms
