#pragma once
#include "platform/forms/forms.h"

// The add-in's main window. Its controls are also the shown company: the loading procedures write
// the company into them and the rest of the add-in reads it back from them.
class frmMain : public forms::Form {
public:
    frmMain();

    // ---- Header, on the window's surface ----
    forms::Shape Shape1{this};
    forms::PictureBox Picture1{this};   // product logo; other windows copy it into their headers
    forms::Timer Timer1{this};          // the one-shot start-up timer
    forms::PictureBox Picture4{this};
    forms::PictureBox Picture10{this};
    forms::Image Image1{this};          // the shown company's picture (in Picture10)
    forms::Label Label12{this};
    forms::Label Label13{this};
    forms::ComboBox Combo1{this, forms::vbComboDropdownList};  // category filter
    forms::CommandButton Command61{this};
    forms::ComboBox Combo2{this, forms::vbComboDropdownList};  // company selector; its selection is the shown company
    forms::PictureBox Picture3{this};   // banner
    forms::PictureBox picFade{this};    // fade strip; other windows copy it into their header strips
    forms::PictureBox Picture15{this};  // stored picture of Command2: no associated companies
    forms::PictureBox Picture16{this};  // stored picture of Command2: associated companies
    forms::Image Image2{this};          // stored no-picture image
    forms::Image Image3{this};          // stored image for a picture that cannot be shown
    forms::CommandButton Command6{this};   // Alt+1 .. Alt+6 note stamps, out of sight
    forms::CommandButton Command15{this};
    forms::CommandButton Command16{this};
    forms::CommandButton Command18{this};
    forms::CommandButton Command24{this};
    forms::CommandButton Command23{this};

    // ---- Lower part: the detail panel and the button row ----
    forms::PictureBox picMain{this};
    forms::PictureBox Picture2{this};   // the detail panel

    // Field values (upper case, trimmed) and their caption labels.
    forms::Label Label2{this};    // name
    forms::Label Label19{this};   // address 1
    forms::Label Label20{this};   // address 2
    forms::Label Label21{this};   // city
    forms::Label Label30{this};   // zip code
    forms::Label Label23{this};   // telephone
    forms::Label Label28{this};   // fax
    forms::Label Label32{this};   // cellular
    forms::Label Label43{this};   // category
    forms::Label Label26{this};   // state / province
    forms::Label Label29{this};   // country
    forms::Label Label25{this};   // alternate telephone
    forms::Label Label33{this};   // pager
    forms::Label Label27{this};   // web site
    forms::Label Label31{this};   // e-mail
    forms::Label Label3{this};
    forms::Label Label9{this};
    forms::Label Label4{this};
    forms::Label Label6{this};
    forms::Label Label1{this};
    forms::Label Label15{this};
    forms::Label Label17{this};
    forms::Label Label42{this};
    forms::Label Label5{this};
    forms::Label Label10{this};
    forms::Label Label14{this};
    forms::Label Label16{this};
    forms::Label Label8{this};
    forms::Label Label11{this};
    forms::Shape Shape3{this};
    forms::Shape Shape4{this};
    forms::Shape Shape5{this};
    forms::Shape Shape6{this};
    forms::Shape Shape7{this};
    forms::Shape Shape8{this};
    forms::Shape Shape9{this};
    forms::Shape Shape10{this};
    forms::Shape Shape11{this};
    forms::Shape Shape12{this};
    forms::Shape Shape13{this};
    forms::Shape Shape14{this};
    forms::Shape Shape15{this};
    forms::Shape Shape16{this};
    forms::Line Line3{this};

    // Notes and people.
    forms::Label Label47{this};          // "N O T E S"
    forms::PictureBox Picture8{this};    // notes font smaller
    forms::PictureBox Picture9{this};    // notes font default
    forms::PictureBox Picture11{this};   // notes font larger
    forms::PictureBox Picture18{this};   // frame of the notes
    forms::TextBox Text1{this};          // notes
    forms::Label Label48{this};          // "A S S O C I A T E D      C O N T A C T S"
    forms::PictureBox Picture5{this};    // frame of the people list
    forms::ListBox List1{this};          // people: "NAME" or "NAME : TITLE"
    forms::Label Label44{this};          // number of people
    forms::PictureBox picHasNotes{this}; // the selected person has notes
    forms::PictureBox Picture6{this};    // add a contact
    forms::PictureBox Picture14{this};   // edit the selected contact
    forms::PictureBox Picture7{this};    // delete the selected contact
    forms::PictureBox picImg{this};      // frame of the person's photo
    forms::Image Image5{this};           // the selected person's photo
    forms::Image Image4{this};           // decorative picture
    forms::Label Label36{this};          // category again, out of sight
    forms::Label Label37{this};          // picture path, out of sight

    // Panel buttons.
    forms::CommandButton Command25{this};  // reminder
    forms::CommandButton Command29{this};  // map
    forms::CommandButton Command4{this};   // call timer
    forms::CommandButton Command2{this};   // associated companies
    forms::PictureBox Picture24{this};     // web icon
    forms::PictureBox Picture25{this};     // mail icon

    // Status band.
    forms::Shape Shape2{this};
    forms::Line Line4{this};
    forms::Label Label35{this};          // number of companies in the category
    forms::Label Label38{this};          // "Last Updated on"
    forms::Label Label39{this};          // last-update date
    forms::Label Label41{this};          // "by"
    forms::Label Label40{this};          // last-update user
    forms::PictureBox Picture12{this};   // rating picture
    forms::Label Label45{this};          // record pointer "n / count"
    forms::Label Label7{this};           // "Code:"
    forms::PictureBox Picture13{this};   // code badge
    forms::Label Label22{this};          // code followed by one blank; blank = no company shown

    // The INACTIVE watermark, over the panel.
    forms::Label Label18{this};

    // Bottom button row.
    forms::CommandButton Command5{this};   // exit
    forms::CommandButton Command14{this};  // add
    forms::CommandButton Command12{this};  // edit
    forms::CommandButton Command13{this};  // delete
    forms::CommandButton Command19{this};  // copy
    forms::CommandButton Command17{this};  // save notes and rating
    forms::CommandButton Command7{this};   // administration
    forms::CommandButton Command26{this};  // calendar
    forms::CommandButton Command1{this};   // clipboard copy
    forms::CommandButton Command21{this};  // links
    forms::CommandButton Command20{this};  // reports
    forms::CommandButton cmdMail{this};    // e-mail
    forms::CommandButton Command10{this};  // print
    forms::CommandButton Command3{this};   // bulk print
    forms::CommandButton Command11{this};  // search
    forms::CommandButton Command22{this};  // help
    forms::CommandButton Command9{this};   // previous
    forms::CommandButton Command8{this};   // next

    // Hidden attribute values: upper case, trimmed, one blank when empty.
    forms::Label LH1{this};
    forms::Label LH2{this};
    forms::Label LH3{this};
    forms::Label LH4{this};
    forms::Label LH5{this};
    forms::Label LH6{this};

    // The right-click menu (not in a menu bar).
    forms::Menu menPopup{this};
    forms::Menu menEquip{this, menPopup};
    forms::Menu menInv{this, menPopup};
    forms::Menu menMaint{this, menPopup};
    forms::Menu menPurch{this, menPopup};
    forms::Menu menAttributes{this, menPopup};
    forms::Menu menBar{this, menPopup};
    forms::Menu menCopySelected{this, menPopup};
    forms::Menu menCopyAllContacts{this, menPopup};
    forms::Menu menDeleteFromAll{this, menPopup};

    // The layout pass, also run directly by the start-up before the window is shown.
    void Form_Resize();

private:
    void designHeader();
    void designPanel();
    void designStatusBand();
    void designButtonRow();
    void designHidden();
    void designMenu();
    void connectEvents();
    void placeLastUpdateLine();

    void Form_Load();
    void Form_MouseDown(int Button, int Shift, float X, float Y);
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    void Form_Unload(int& Cancel);
    void Form_Terminate();
    void Timer1_Timer();
    void EndAddIn();

    // Selection and navigation.
    void Combo1_Click();
    void Combo2_Click();
    void Command61_Click();
    void Command8_Click();
    void Command9_Click();
    void Label45_Click();
    void Label22_Click();
    void Label35_Click();
    void Label2_DblClick();

    // People list.
    void List1_Click();
    void List1_GotFocus();
    void List1_LostFocus();
    void List1_MouseDown(int Button, int Shift, float X, float Y);
    void menDeleteFromAll_Click();
    void List1_DblClick();
    void List1_KeyDown(int& KeyCode, int Shift);
    void Picture6_Click();
    void Picture7_Click();
    void menCopySelected_Click();
    void menCopyAllContacts_Click();

    // Tool commands.

    // The families: zoom on a caption, the popup on a right-button press, F12 for the bar-code box,
    // the two link values, and the ways out.
    void ZoomValue(const QString& value);
    void PopupFromPanel(int Button);
    void BarCodeKey(int KeyCode);
    void Label27_Click();
    void Label31_Click();
    void Command5_Click();

    // The notes box.
    void connectNotesBox();
    void Text1_Change();
    void Text1_KeyPress(int& KeyAscii);
    void StampNotes(const QString& value);
    void Picture8_Click();
    void Picture9_Click();
    void Picture11_Click();

    // The company commands.
    void connectCompanyCommands();
    bool CompanyShown() const;
    void Command14_Click();
    void Command12_Click();
    void Command19_Click();
    void Command13_Click();
    void Command17_Click();
    void Picture12_Click();
    void menAttributes_Click();
    void Command2_Click();
    // The tool commands, the About box, the host actions and the picture zooms.
    void connectToolEvents();
    void Picture3_Click();
    void Command1_Click();
    void Command11_Click();
    void Command3_Click();
    void Command20_Click();
    void Command21_Click();
    void Command22_Click();
    void Command4_Click();
    void Command7_Click();
    void menEquip_Click();
    void menInv_Click();
    void menMaint_Click();
    void menPurch_Click();
    void cmdMail_Click();
    void Command25_Click();
    void Command26_Click();
    void Command29_Click();
    void Picture24_Click();
    void Picture25_Click();
    void Image1_Click();
    void Image5_Click();
    void Command10_Click();
};

// Paints the main window's largest pictures on another thread while the program starts, for the
// screen it starts on; the window takes them when it is built.
void PrepareMainWindowPictures();
// Waits for them and drops those no window took, before the application ends.
void DropMainWindowPictures();
