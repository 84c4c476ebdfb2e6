#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

// The loading notice of the start-up.
class frmWait : public forms::Form {
public:
    frmWait();
    forms::PictureBox Picture2{this};
    forms::Label Label1{this};
    forms::Label Label2{this};

private:
    void Form_Load();
};
