#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"

// Backs the contact database up to RIVEDOR.BAK in the backup folder, or restores it from there.
class frmBackup : public forms::Form {
public:
    frmBackup();

    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};  // the administration screen's header picture
    forms::PictureBox Picture1{this};  // title
    forms::PictureBox picFade{this};
    forms::Label Label3{this};
    forms::Label Label4{this};  // the active folder
    forms::Label Label2{this};
    forms::Label Label5{this};  // the backup folder
    forms::Frame Frame1{this};
    forms::OptionButton Option1{this};  // backup
    forms::OptionButton Option2{this};  // restore
    forms::CommandButton Command1{this};   // perform
    forms::CommandButton Command15{this};  // close

    void Command1_Click();

private:
    void Form_Load();
    void Command15_Click();
    void Label4_Click();
    void Label5_Click();
    void backup(const QString& database, const QString& backupFile);
    void restore(const QString& database, const QString& backupFile);
    void reportFailure(const QString& title, const QString& sentence, const std::exception& e);
};

// The administration screen's way in, with the texts of its two folder boxes as they stand ("$APP"
// is the program folder).
void ShowBackupRestore(const forms::Picture& header, const QString& activeBox, const QString& backupBox);
