#pragma once
#include "platform/forms/event.h"
#include "platform/forms/form.h"
#include "platform/forms/services.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QObject;
class QAction;
class QMenu;
class QTimer;
class QShortcut;

namespace forms {

class ControlBridge;

enum Alignment : int { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };
enum BorderStyle : int { vbBSNoBorder = 0, vbBSFixedSingle = 1 };
enum BackStyle : int { vbTransparent = 0, vbOpaque = 1 };
enum CheckValue : int { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };
enum ComboStyle : int { vbComboDropDown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };
enum ListStyle : int { vbListBoxStandard = 0, vbListBoxCheckbox = 1 };
enum MultiSelect : int { vbMultiSelectNone = 0, vbMultiSelectSimple = 1, vbMultiSelectExtended = 2 };
enum ButtonStyle : int { vbButtonStandard = 0, vbButtonGraphical = 1 };
enum ScrollBars : int { vbSBNone = 0, vbHorizontal = 1, vbVertical = 2, vbBoth = 3 };
enum ShapeKind : int {
    vbShapeRectangle = 0, vbShapeSquare = 1, vbShapeOval = 2, vbShapeCircle = 3, vbShapeRoundedRectangle = 4,
    vbShapeRoundedSquare = 5,
};
enum FillStyle : int { vbFSSolid = 0, vbFSTransparent = 1 };

// Every visible control. Geometry is in twips of the container's inner area (the form's client area,
// or a Frame's / PictureBox's when setContainer() put it there); the values set are kept exactly and
// placed at the nearest pixel. Events are raised by the user's actions and by the property settings
// VB raises them for, at once, nested in the caller.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return *form_; }
    Control* container() const { return container_; }  // nullptr: the form itself
    void setContainer(Control& container);              // a Frame or a PictureBox
    virtual bool isContainer() const { return false; }
    QString name() const { return name_; }
    void setName(const QString& name);

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void move(double left, double top);
    void move(double left, double top, double width, double height);

    bool visible() const;      // the Visible property (true even while its form is hidden)
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    QString toolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool stop);

    Color foreColor() const { return foreColor_; }
    void setForeColor(Color color);
    Color backColor() const { return backColor_; }
    void setBackColor(Color color);

    QString fontName() const;
    void setFontName(const QString& name);  // "Arial" is drawn with Arial or its metric twin Liberation Sans
    double fontSize() const;
    void setFontSize(double points);
    bool fontBold() const;
    void setFontBold(bool bold);
    bool fontItalic() const;
    void setFontItalic(bool italic);
    bool fontUnderline() const;
    void setFontUnderline(bool underline);

    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setMouseIcon(const Picture& icon);

    void setFocus();
    bool hasFocus() const;
    // For a control that hands on the focus it gets (a locked box): `next` when the focus came
    // forward or from elsewhere, the stop before this one when Shift+Tab brought it, so that going
    // back passes it instead of being sent forward again.
    void passFocusOn(Control& next);
    void zOrder(int position = 0);  // 0: in front of its siblings, 1: behind them
    void refresh();

    QWidget* widget() const { return widget_; }

    // A picture or a label that answers a click (or a double-click): assistive technology sees a
    // push button. A press handler alone (a right-button menu) makes no button.
    bool actsOnClick() const { return mouseOnly() && (Click.connected() || DblClick.connected()); }
    // Placed wholly outside its container (VB's way of keeping a control working out of sight): it
    // is not drawn, Tab passes it and assistive technology finds it hidden; its keys keep working.
    bool outOfSight() const { return outOfSight_; }
    // The name of a control without a caption of its own: the label its form places before it.
    QString buddyName() const { return buddyName_; }
    bool hasOwnName() const { return !accessibleName().isEmpty(); }  // a caption, or a picture's tooltip
    void setBuddyName(const QString& name);
    // Shown as no control: a picture or a drawing that says and does nothing, a blank button that
    // cannot be pressed. Assistive technology does not list it.
    virtual bool decorative() const { return false; }
    bool holdsControls() const { return !contained_.empty(); }  // containers

    Event<> Click;
    Event<> DblClick;
    Event<int, int, float, float> MouseDown;  // Button, Shift, X, Y (twips, relative to the control)
    Event<int, int, float, float> MouseUp;
    Event<int, int, float, float> MouseMove;
    Event<int&, int> KeyDown;  // KeyCode (VB codes: F12 = 123, Enter = 13), Shift; KeyCode = 0 swallows
    Event<int&, int> KeyUp;
    Event<int&> KeyPress;      // KeyAscii: change it to type another character, 0 to swallow it
    Event<> GotFocus;
    Event<> LostFocus;

    // ---- Used by the implementation ----
    virtual void placeWidget();          // re-places from the twips kept
    // A picture or a label that answers a click is a button to the keyboard as well: Tab reaches it
    // (a click still leaves the focus where it was), Enter or Space clicks it (or double-clicks a
    // label that answers only that). The form asks before it orders its Tab stops.
    void offerToKeyboard();
    bool clicksOnKeys() const { return keyClicks_; }
    void updateSight();                  // after its place or its container's size changed
    QWidget* childArea() const;          // where contained controls sit (containers)
    virtual void onUserKeyText(int& keyAscii) { (void)keyAscii; }
    // Its form was unloaded: the instance is spent, and the control lets go of what it holds at once
    // rather than when the instance is destroyed.
    virtual void formUnloaded() {}

protected:
    enum class Layer { Graphic, Windowed };  // graphic controls are drawn under windowed ones
    Control(Form* form, QWidget* widget, Layer layer);
    // The name assistive technology reads (its caption, as the control shows it); the tooltip is
    // the description. Call updateAccessibility() when what it depends on changes.
    virtual QString accessibleName() const { return QString(); }
    void updateAccessibility();
    // Only a left press gives the control the focus (a list box); the other buttons leave it.
    void takeFocusFromLeftPressOnly();
    void replaceWidget(QWidget* widget);     // for a design property that needs another Qt widget
    virtual QWidget* innerArea() const;      // containers: the area contained controls sit in
    virtual bool isPicture() const { return false; }
    // A control the keyboard has no use of by itself: a picture, a label.
    virtual bool mouseOnly() const { return isPicture(); }
    virtual void shownChanged() {}           // Visible or out of sight changed
    void updateContainedSight();             // containers: after the inner area changed
    // A picture that holds no control, takes no focus and answers no click, and has no name.
    bool saysAndDoesNothing() const;
    virtual void fontChanged() {}
    virtual void colorsChanged();
    void restack();
    ControlBridge& bridge() const { return *bridge_; }

private:
    void attachWidget();
    void applyFont();
    void applyFocusPolicy();
    void applyShown();

    Form* form_;
    Control* container_ = nullptr;
    QPointer<QWidget> widget_;
    std::unique_ptr<ControlBridge> bridge_;
    Layer layer_;
    QString name_;
    double left_ = 0, top_ = 0, width_ = 1215, height_ = 495;
    QString toolTip_;
    QString buddyName_;
    int tabIndex_ = 0;
    bool tabStop_ = true;
    bool takesFocus_ = false;
    bool leftPressFocus_ = false;
    bool keyClicks_ = false;
    bool outOfSight_ = false;
    Color foreColor_ = vbButtonText;
    Color backColor_ = vbButtonFace;
    int mousePointer_ = vbDefault;
    Picture mouseIcon_;
    bool visible_ = true;
    bool enabled_ = true;
    bool focusCameBack_ = false;  // the last focus it got came by Shift+Tab
    std::vector<Control*> contained_;
    friend class ControlBridge;
};

// ---- Label: shows its caption as given ("&" is a plain character, never an access key) ------------
class Label : public Control {
public:
    explicit Label(Form* form);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    int alignment() const { return alignment_; }
    void setAlignment(int alignment);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);     // sized to its text (grows in height when WordWrap is set)
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap);
    int backStyle() const { return backStyle_; }
    void setBackStyle(int style);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    Event<> Change;

protected:
    void fontChanged() override;
    QString accessibleName() const override { return caption_; }
    bool mouseOnly() const override { return true; }

private:
    void fitToText();
    QString caption_;
    int alignment_ = vbLeftJustify;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int backStyle_ = vbOpaque;
    int borderStyle_ = vbBSNoBorder;
};

// ---- TextBox ---------------------------------------------------------------------------------------
class TextBox : public Control {
public:
    explicit TextBox(Form* form);
    QString text() const;
    void setText(const QString& text);   // raises Change (every time, as an edit control reports it)
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine);   // a design property: set it in the constructor
    bool locked() const { return locked_; }
    void setLocked(bool locked);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);       // 0 = no limit; limits what the user types, not setText
    int scrollBars() const { return scrollBars_; }
    void setScrollBars(int bars);
    int alignment() const { return alignment_; }
    void setAlignment(int alignment);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    int selStart() const;
    void setSelStart(int start);         // also empties the selection
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;
    void setSelText(const QString& text);  // replaces the selection; raises Change
    Event<> Change;

    void onUserKeyText(int& keyAscii) override;

protected:
    void colorsChanged() override;

private:
    void buildWidget();
    void raiseChange();
    void keepUserTextWithinMaxLength();
    QString shownText() const;  // as the widget holds it
    QString given_;             // the text last set from code
    QString givenShown_;        // how the widget held it then
    QString changedShown_;      // how the widget held it at the last Change
    bool multiLine_ = false;
    bool locked_ = false;
    int maxLength_ = 0;
    int scrollBars_ = vbSBNone;
    int alignment_ = vbLeftJustify;
    int borderStyle_ = vbBSFixedSingle;
    int settingText_ = 0;
};

// Sorting as a Windows list sorts, in the order the database sorts text (vb::CompareText).
int compareListText(const QString& a, const QString& b);

// ---- ComboBox --------------------------------------------------------------------------------------
// Style vbComboDropdownList (2): setting ListIndex or Text to an entry from code raises Click every
// time, even for the entry already selected, exactly as the user's choice does; a Text that is no
// entry is runtime error 383 "'Text' property is read-only"; ListIndex outside -1..ListCount-1 is 380.
// Style vbComboDropDown (0): setting Text raises Change and selects the entry it names, if any, without
// Click; setting ListIndex raises Click.
class ComboBox : public Control {
public:
    // The style as the design gives it: a drop-down list is made without the text box it never uses.
    explicit ComboBox(Form* form, int style = vbComboDropDown);
    int style() const { return style_; }
    void setStyle(int style);
    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);           // a design property: set it before adding items
    void addItem(const QString& item, int index = -1);  // sorted lists ignore index
    // As addItem for each entry in turn, at the end or in sorted places, in one step: for long lists.
    void addItems(const QStringList& items);
    void removeItem(int index);
    void clear();
    QString list(int index) const;         // "" outside the list, as VB
    void setList(int index, const QString& item);
    int listCount() const;
    int listIndex() const;
    void setListIndex(int index);
    QString text() const;
    void setText(const QString& text);
    long itemData(int index) const;
    void setItemData(int index, long data);
    int newIndex() const { return newIndex_; }
    bool locked() const { return locked_; }
    void setLocked(bool locked);
    void setDropDownHeight(int pixels);    // the height the list has when it drops down
    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;
    Event<> Change;
    Event<> DropDown;

    void onUserKeyText(int& keyAscii) override;
    void userChose(int index);             // the user picked an entry from the list

protected:
    void colorsChanged() override;

private:
    int findExact(const QString& text) const;
    void selectSilently(int index);
    int style_ = vbComboDropDown;
    bool sorted_ = false;
    bool locked_ = false;
    int newIndex_ = -1;
    int editIndex_ = -1;   // style 0: the entry the text names, -1 once the user types
    int dropDownHeight_ = 0;
    int quiet_ = 0;
    friend class ComboWidget;
};

// ---- ListBox ---------------------------------------------------------------------------------------
// Setting ListIndex from code raises Click when the selection changes. With check boxes (style 1)
// Selected(i) is the item's check mark and ItemCheck reports the user's and the code's changes.
class ListBox : public Control {
public:
    explicit ListBox(Form* form);
    int style() const { return style_; }
    void setStyle(int style);              // design: vbListBoxStandard or vbListBoxCheckbox
    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    int multiSelect() const { return multiSelect_; }
    void setMultiSelect(int mode);
    void addItem(const QString& item, int index = -1);
    // As addItem for each entry in turn, at the end or in sorted places, then ItemData of each from
    // `data` (where it has one), in one step: for long lists.
    void addItems(const QStringList& items, const QList<long>& data = {});
    void removeItem(int index);
    void clear();
    QString list(int index) const;
    void setList(int index, const QString& item);
    int listCount() const;
    int listIndex() const;
    void setListIndex(int index);
    QString text() const;                  // the selected entry's text, "" when none
    bool selected(int index) const;
    void setSelected(int index, bool selected);
    int selCount() const;
    long itemData(int index) const;
    void setItemData(int index, long data);
    int newIndex() const { return newIndex_; }
    Event<int> ItemCheck;                  // Item

    void userChose(int index);             // the user clicked an entry

protected:
    void colorsChanged() override;

private:
    int style_ = vbListBoxStandard;
    bool sorted_ = false;
    int multiSelect_ = vbMultiSelectNone;
    int newIndex_ = -1;
    int quiet_ = 0;
    int changes_ = 0;          // selection changes, to tell a click on the selected entry
    int changesAtPress_ = -1;
};

// ---- CommandButton ---------------------------------------------------------------------------------
class CommandButton : public Control {
public:
    explicit CommandButton(Form* form);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);  // "&1" makes Alt+1 press it
    int style() const { return style_; }
    void setStyle(int style);                 // vbButtonGraphical shows Picture
    Picture picture() const { return picture_; }
    void setPicture(const Picture& picture);
    bool isDefault() const { return default_; }
    void setDefault(bool isDefault);          // Enter on the form presses it
    bool cancel() const { return cancel_; }
    void setCancel(bool cancel);              // Esc on the form presses it
    void click();                             // Value = True: raises Click (when enabled)
    ~CommandButton() override;

protected:
    void colorsChanged() override;
    // Its caption; on a picture without a caption, the text the picture shows; a caption of signs
    // only ("...", "<"): its tooltip.
    QString accessibleName() const override;
    void shownChanged() override;

public:
    bool decorative() const override;

private:
    void updateFace();
    QPointer<QShortcut> accessKey_;           // its access key while it is out of sight
    QString caption_;
    int style_ = vbButtonStandard;
    Picture picture_;
    bool default_ = false;
    bool cancel_ = false;
};

// ---- CheckBox: setting Value to another value raises Click -----------------------------------------
class CheckBox : public Control {
public:
    explicit CheckBox(Form* form);
    QString caption() const;
    void setCaption(const QString& caption);
    int value() const;
    void setValue(int value);

protected:
    void colorsChanged() override;
    QString accessibleName() const override;

private:
    int quiet_ = 0;
};

// ---- OptionButton: setting Value to True (from False) raises Click and clears the others in its container
class OptionButton : public Control {
public:
    explicit OptionButton(Form* form);
    QString caption() const;
    void setCaption(const QString& caption);
    bool value() const;
    void setValue(bool value);

protected:
    void colorsChanged() override;
    QString accessibleName() const override;

public:
    void chooseNeighbour(int step);  // an arrow key: +1 the next option of its group, -1 the previous

private:
    void clearSiblings();
    int quiet_ = 0;
};

// ---- Frame: a container with a caption on its border; contained controls are placed from its corner --
class Frame : public Control {
public:
    explicit Frame(Form* form);
    bool isContainer() const override { return true; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);

protected:
    QString accessibleName() const override;

private:
    QString caption_;
    int borderStyle_ = vbBSFixedSingle;
};

// ---- PictureBox: a container with a picture and a drawing surface ------------------------------------
// Contained controls are placed from the inner corner (inside the border).
class PictureBox : public Control {
public:
    explicit PictureBox(Form* form);
    bool isContainer() const override { return true; }
    Picture picture() const { return picture_; }
    void setPicture(const Picture& picture);  // e.g. a copy of another box's picture
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);          // sized to its picture
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    double scaleWidth() const;                // inner size, twips
    double scaleHeight() const;
    void cls();                               // clears what was drawn (the picture stays)
    // Draws a picture at x, y (twips) on the box's surface, stretched to width x height when given.
    void paintPicture(const Picture& picture, double x, double y, double width = -1, double height = -1);
    Picture image() const;                    // the picture with what was drawn on it
    Event<> Paint;
    Event<> Resize;

    void placeWidget() override;

protected:
    QWidget* innerArea() const override;
    bool isPicture() const override { return true; }
    void colorsChanged() override;
    // The text its picture shows (a button's face) when it says something, else its tooltip, as a
    // picture's alternative text.
    QString accessibleName() const override;

public:
    bool decorative() const override { return saysAndDoesNothing(); }

private:
    void fitToPicture();
    Picture picture_;
    bool autoSize_ = false;
    int borderStyle_ = vbBSFixedSingle;
    QWidget* surface_ = nullptr;
    QSize lastSize_;
    QPixmap drawing_;
    friend class PictureSurface;
};

// ---- Image: a picture, stretched to the control or sizing it ----------------------------------------
class Image : public Control {
public:
    explicit Image(Form* form);
    Picture picture() const { return picture_; }
    void setPicture(const Picture& picture);
    bool stretch() const { return stretch_; }
    void setStretch(bool stretch);            // off: the control takes the picture's size
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);

protected:
    QString accessibleName() const override;  // as a picture box's
    bool isPicture() const override { return true; }

public:
    bool decorative() const override { return saysAndDoesNothing(); }

private:
    void fitToPicture();
    Picture picture_;
    bool stretch_ = false;
    int borderStyle_ = vbBSNoBorder;
};

// ---- Shape -----------------------------------------------------------------------------------------
class Shape : public Control {
public:
    explicit Shape(Form* form);
    bool decorative() const override { return true; }
    int shape() const { return shape_; }
    void setShape(int shape);
    int backStyle() const { return backStyle_; }
    void setBackStyle(int style);             // vbOpaque fills with BackColor
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);           // 0 transparent, 1 solid, 2 dash, 3 dot...
    int fillStyle() const { return fillStyle_; }
    void setFillStyle(int style);
    Color fillColor() const { return fillColor_; }
    void setFillColor(Color color);

private:
    int shape_ = vbShapeRectangle;
    int backStyle_ = vbTransparent;
    Color borderColor_ = vbWindowText;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
    int fillStyle_ = vbFSTransparent;
    Color fillColor_ = vbBlack;
};

// ---- Line: from (X1, Y1) to (X2, Y2), twips in its container ------------------------------------------
class Line : public Control {
public:
    explicit Line(Form* form);
    bool decorative() const override { return true; }
    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    void setY1(double twips);
    void setX2(double twips);
    void setY2(double twips);
    void setPoints(double x1, double y1, double x2, double y2);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);

    void placeWidget() override;

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Color borderColor_ = vbWindowText;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
    friend class LineWidget;
};

// ---- Scroll bars: Change when the value changes (by the user or the code), Scroll while dragging ---
class ScrollBar : public Control {
public:
    int min() const;
    void setMin(int value);
    int max() const;
    void setMax(int value);
    int value() const;
    void setValue(int value);   // outside Min..Max is runtime error 380
    Event<> Change;
    Event<> Scroll;

protected:
    ScrollBar(Form* form, bool horizontal);

private:
    void applyRange();
    int min_ = 0;
    int max_ = 32767;
    int valueAtPress_ = 0;
    int quiet_ = 0;
};
class HScrollBar : public ScrollBar {
public:
    explicit HScrollBar(Form* form) : ScrollBar(form, true) {}
};

// ---- Timer: Tick (VB's Timer event) every Interval ms while Enabled ------------------------------------
// A Tick is not raised again while its handler is still running (e.g. showing a modal window).
class Timer {
public:
    explicit Timer(Form* form);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    int interval() const { return interval_; }
    void setInterval(int ms);    // 0 stops it
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setContainer(Control&) {}  // a timer has no place of its own
    void stop();                 // the form unloads
    Event<> Tick;

private:
    void restart();
    void fire();
    Form* form_;
    std::unique_ptr<QTimer> timer_;
    int interval_ = 0;
    bool enabled_ = true;
    bool running_ = false;
};

// ---- Menus -----------------------------------------------------------------------------------------
// A top-level menu (Menu{this}) appears in the form's menu bar while visible; an invisible one serves
// as a popup menu (Form::popupMenu). Items are Menu{this, parent}; the caption "-" is a separator.
class Menu {
public:
    explicit Menu(Form* form);
    Menu(Form* form, Menu& parent);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    Menu* parent() const { return parent_; }
    const std::vector<Menu*>& items() const { return items_; }
    bool isSeparator() const { return caption_ == QLatin1String("-"); }
    void click();                // raises Click, as choosing the item does
    Event<> Click;

    QAction* action() const;
    QMenu* qmenu() const;        // the drop-down of a menu with items

private:
    void update();
    Form* form_;
    Menu* parent_ = nullptr;
    std::vector<Menu*> items_;
    QString caption_;
    QString name_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
};

// Gives each control or menu of a window the name it has in the code, which becomes its widget's
// object name (what tests and assistive technology see):
//     FORMS_NAME_CONTROLS(Label1, Text1, Command1, menPopup);
#define FORMS_NAME_CONTROLS(...) ::forms::detail::nameControls(#__VA_ARGS__, __VA_ARGS__)

namespace detail {
QStringList controlNames(const char* list);  // "Label1, Text1" -> {"Label1", "Text1"}
template <class... Named>
void nameControls(const char* list, Named&... named)
{
    const QStringList names = controlNames(list);
    qsizetype i = 0;
    (named.setName(names.at(i++)), ...);
}
}  // namespace detail

enum CommonDialogConstants : long {
    cdlCancel = 32755,
    cdlOFNReadOnly = 0x1, cdlOFNOverwritePrompt = 0x2, cdlOFNHideReadOnly = 0x4, cdlOFNNoChangeDir = 0x8,
    cdlOFNPathMustExist = 0x800, cdlOFNFileMustExist = 0x1000, cdlOFNExplorer = 0x80000,
    cdlCCRGBInit = 0x1, cdlCCFullOpen = 0x2,
};

// ---- CommonDialog: open, save and colour dialogs --------------------------------------------------
// A cancel raises 32755 "Cancel was selected." when CancelError is set; otherwise FileName becomes ""
// and showOpen/showSave return "". When the user accepts without choosing a file the FileName keeps
// its preset value (e.g. "*.TXT"), which callers compare against to treat it as nothing chosen.
class CommonDialog {
public:
    explicit CommonDialog(Form* form = nullptr) { (void)form; }
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    QString fileTitle() const;   // the file name without its folder
    QString initDir() const { return initDir_; }
    void setInitDir(const QString& dir) { initDir_ = dir; }
    QString dialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }
    QString defaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& ext) { defaultExt_ = ext; }
    long flags() const { return flags_; }
    void setFlags(long flags) { flags_ = flags; }
    bool cancelError() const { return cancelError_; }
    void setCancelError(bool raise) { cancelError_ = raise; }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    void setContainer(Control&) {}

    QString showOpen();   // the FileName afterwards
    QString showSave();
    bool showColor();     // true when a colour was chosen (then Color holds it)

private:
    QString showFile(FileDialogRequest::Kind kind);
    QString filter_;
    int filterIndex_ = 1;
    QString fileName_;
    QString initDir_;
    QString dialogTitle_;
    QString defaultExt_;
    long flags_ = 0;
    bool cancelError_ = false;
    Color color_ = 0;
};

}  // namespace forms
