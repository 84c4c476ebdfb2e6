#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

// The upgrade notice shown while the schema upgrades run. It has no behaviour of its own.
class frmVersionUpdate : public forms::Form {
public:
    frmVersionUpdate();
    forms::Label Label1{this};
};
