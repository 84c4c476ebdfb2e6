#pragma once
#include "data/company_rows.h"
#include "platform/forms/forms.h"

#include <QHash>

#include <QString>

// "Copy Contact(s)": copies the selected person ("0") or all people ("1") of the shown company to the
// ticked companies, replacing a person of the same name there.
class frmCopyContacts : public forms::Form {
public:
    frmCopyContacts();
    forms::PictureBox Picture3{this};   // header
    forms::PictureBox Picture2{this};   // title picture
    forms::PictureBox picFade{this};
    forms::Label lblType{this};         // "0" the selected person, "1" all people
    forms::Label Label4{this};
    forms::ListBox List1{this};         // the target companies, ticked to copy
    forms::Label Label1{this};
    forms::CommandButton Command1{this};  // copy
    forms::CommandButton Command5{this};  // cancel

    // Fills the target list: every active company but the shown one.
    void LoadCopyTargets();

private:
    void Form_Load();
    void Command1_Click();
    void Command5_Click();

    // A ticked company. Its entry holds the name and the code; ItemData is the name's length.
    struct Target {
        QString code;
        QString name;
    };
    static Target targetOf(const QString& entry, long nameLength);

    // Read with the list: the company copied from, and each company listed by its code in upper case.
    SeenCompany source_;
    QHash<QString, SeenCompany> listed_;
};
