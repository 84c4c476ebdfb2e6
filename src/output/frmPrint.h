#pragma once
#include <QWidget>  // controls.h returns QWidget* from inline members

#include "platform/forms/forms.h"
#include "platform/forms/web_browser.h"

#include <cstdint>

// The print window: shows the written page for preview and prints it, or, opened to print at once,
// prints it as soon as it is active and closes itself.
class frmPrint : public forms::Form {
public:
    frmPrint();

    forms::PictureBox Picture1{this};    // top bar
    forms::PictureBox Picture5{this};    // banner
    forms::PictureBox Picture3{this};    // print without the dialog
    forms::PictureBox Picture4{this};    // print through the dialog
    forms::PictureBox Picture2{this};    // close
    forms::CommandButton Command1{this}; // Cancel, out of sight
    forms::WebBrowser wb{this};
    forms::PictureBox Picture6{this};    // bottom bar
    forms::Label Label1{this};           // the page's size

private:
    void Form_Activate();
    void Form_Resize();
    void Picture2_Click();
    void Picture3_Click();
    void Picture4_Click();
    void Command1_Click();
    void layOut();  // the bars and the browser to the window's size
};

// Sends the shown page to the printer: through the print dialog when showDialog is not 0, else
// straight to the default printer. Never fails towards its caller.
void PrintBrowserPage(uint8_t showDialog);
