#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "data/record_rows.h"
#include "platform/forms/data_control.h"
#include "platform/forms/forms.h"
#include "platform/forms/grid.h"

// The alert conditions: who is alerted, with which priority, when a company is added, edited or
// deleted. The grid shows one condition a row; the buttons add, edit and delete them.
class frmAlerts : public forms::Form {
public:
    frmAlerts();

    forms::Shape Shape1{this};
    forms::PictureBox Picture3{this};  // the administration screen's header picture, put here by the opener
    forms::PictureBox Picture1{this};  // title
    forms::PictureBox picFade{this};
    forms::PictureBox Picture2{this};
    forms::Label Label1{this};
    forms::FlexGrid m1{this};             // Action, Notify, Priority
    forms::DataControl Data1{this};       // out of sight: m1's rows from Alerts
    forms::CommandButton Command14{this};  // add
    forms::CommandButton Command12{this};  // edit
    forms::CommandButton Command13{this};  // delete
    forms::CommandButton Command15{this};  // close

    // The empty grid: its header row alone.
    void SetGrid();
    // The grid's rows from Alerts, in the table's order; reports its own failure (PL385).
    void LoadAlerts();
    // The condition the current row shows, as the list read it (every stored copy of it).
    SeenRecord SelectedAlert() const;

private:
    QHash<QString, SeenRecord> read_;  // the conditions as the grid's rows were read

    void Form_Load();
    void Command14_Click();
    void Command12_Click();
    void Command13_Click();
    void Command15_Click();
    void m1_DblClick();
    void m1_KeyDown(int& KeyCode, int Shift);
};

// The administration screen's way in: the header picture into the list's header, then the list, modally.
void ShowAlertConditions(const forms::Picture& header);
