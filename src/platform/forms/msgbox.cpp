/*
 * Shows message and input boxes through a service that can be swapped. MsgBox and InputBox resolve
 * the title, pack their arguments into a ShownBox and pass it to the service in the slot, which is
 * a QtBoxes until setBoxService puts in another. The title is settled before the service is
 * called, so a substitute sees the same title as the Qt dialog would show.
 */
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace forms {

namespace {
QString g_defaultTitle;

QString titleOrDefault(const QString& title)
{
    if (!title.isEmpty())
        return title;
    return g_defaultTitle.isEmpty() ? app().title() : g_defaultTitle;
}

struct ButtonSpec {
    QMessageBox::StandardButton qt;
    int result;
};

// The order of a list matters: the default-button bits of the style pick an entry by position.
// Only the low three bits count here, so 35 (vbYesNoCancel + vbQuestion) gives 3 and the
// three-button list. Values without a case get OK alone.
std::vector<ButtonSpec> buttonsOf(int style)
{
    switch (style & 0x7) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    // The icon is compared as a whole field, not bit by bit, because 48 is 16 and 32 together.
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

class QtBoxes : public BoxService {
public:
    int msgBox(const ShownBox& box) override
    {
        QMessageBox dialog(iconOf(box.buttons), box.title, box.text, QMessageBox::NoButton,
                           QApplication::activeWindow());
        dialog.setTextFormat(Qt::PlainText);  // a prompt is text, never markup
        const auto choices = buttonsOf(box.buttons);
        for (const auto& choice : choices)
            dialog.addButton(choice.qt);
        // Bits 8 and 9 hold the default's position, and the clamp keeps it inside the list:
        // vbYesNo with vbDefaultButton3 gives min(2, 1) = 1, the No button.
        const size_t defaultIndex = std::min<size_t>((box.buttons >> 8) & 0x3, choices.size() - 1);
        dialog.setDefaultButton(choices[defaultIndex].qt);
        // Escape maps to Cancel or to a lone button. For other sets none is named here and Qt's
        // own detection decides.
        for (const auto& choice : choices)
            if (choice.result == vbCancel || choices.size() == 1)
                dialog.setEscapeButton(choice.qt);
        if (box.buttons & vbSystemModal)
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog.exec();
        const auto clicked = dialog.standardButton(dialog.clickedButton());
        for (const auto& choice : choices)
            if (choice.qt == clicked)
                return choice.result;
        // Reached when the clicked button matches no choice, for instance when there was none.
        return choices.size() == 1 ? choices.front().result : vbCancel;
    }

    QString inputBox(const ShownBox& box) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), box.title, box.text,
                                                   QLineEdit::Normal, box.defaultText, &ok);
        // A cancelled box and an accepted empty one both compare equal to "".
        return ok ? text : QString();
    }
};

std::shared_ptr<BoxService>& serviceSlot()
{
    static std::shared_ptr<BoxService> service = std::make_shared<QtBoxes>();
    return service;
}
}  // namespace

void setDefaultBoxTitle(const QString& title) { g_defaultTitle = title; }

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    ShownBox box;
    box.kind = QStringLiteral("MsgBox");
    box.title = titleOrDefault(title);
    box.text = prompt;
    box.buttons = buttons;
    return serviceSlot()->msgBox(box);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    ShownBox box;
    box.kind = QStringLiteral("InputBox");
    box.title = titleOrDefault(title);
    box.text = prompt;
    box.defaultText = defaultText;
    return serviceSlot()->inputBox(box);
}

std::shared_ptr<BoxService> setBoxService(std::shared_ptr<BoxService> service)
{
    // Copied before the slot is overwritten, so the caller can put it back later. A null service
    // installs a new QtBoxes.
    auto previous = serviceSlot();
    serviceSlot() = service ? std::move(service) : std::make_shared<QtBoxes>();
    return previous;
}

std::shared_ptr<BoxService> boxService() { return serviceSlot(); }

}  // namespace forms
