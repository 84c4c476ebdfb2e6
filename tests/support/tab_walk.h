#pragma once
// Walking a window with Tab as a keyboard user does.
#include "platform/forms/form.h"

#include <QApplication>
#include <QTest>
#include <vector>

namespace testsupport {

// The control the focus is in (a combo's text box is its combo's).
inline forms::Control* focusedControl(forms::Form& form)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != form.widget(); w = w->parentWidget())
        for (forms::Control* c : form.controls())
            if (c->widget() == w)
                return c;
    return nullptr;
}

// The controls Tab visits once round, from where the focus is once the window is active.
inline std::vector<forms::Control*> tabRound(forms::Form& form)
{
    form.widget()->activateWindow();
    QApplication::processEvents();
    std::vector<forms::Control*> visited;
    QWidget* first = nullptr;
    for (int step = 0; step < 300; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != form.widget() || focus == first)
            break;
        if (!first)
            first = focus;
        if (forms::Control* c = focusedControl(form))
            visited.push_back(c);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return visited;
}

}  // namespace testsupport
