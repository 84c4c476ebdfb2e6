/*
 * Puts VB's form controls on top of Qt widgets: a control hands its widget to the Control base,
 * keeps its properties in fields, and either pushes them to the widget or lets the widget's
 * paintEvent read them back. What the user does arrives as Qt signals and runs the event
 * procedures inside detail::guarded, while setters called by code raise the same events directly.
 * The counters settingText_ and quiet_ mute the signals that a change by code sets off, so that
 * one change raises one event. Sizes are kept in twips and turned into pixels where a widget is
 * placed or drawn. CommonDialog has no widget here: it passes its fields to dialogService() and
 * stores the answer.
 */
#include "platform/forms/internal.h"
#include "platform/vb/error.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QStyleOptionFocusRect>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace forms {

namespace {
// Setters check the value and call this before they touch a field, so a refused value leaves the
// control as it was.
[[noreturn]] void invalidValue()
{
    detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// The palette is copied, changed in one role and set back; the other roles keep their colors, so
// several calls can follow each other on one widget.
void setRole(QWidget* widget, QPalette::ColorRole role, Color color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, toQColor(color));
    widget->setPalette(palette);
}
}  // namespace

// ---- Label -----------------------------------------------------------------------------------------
// Qt spaces lines by the font's fractional height (12.3 pixels for Arial 8.25 at 96 dpi), Windows by
// its whole-pixel height (12): two lines of a label sized for Windows would lose their last row.
QSize detail::layoutCaption(const QString& caption, const QFont& font, int width, bool wrap, int alignment,
                            QTextLayout* layout)
{
    QTextLayout local;
    // A caller that wants the size alone passes no layout and the lines are dropped; LabelWidget
    // passes its own and draws them afterwards.
    QTextLayout& lines = layout ? *layout : local;
    QString text = caption;
    // CR LF becomes one character first, so that a break does not leave a stray CR behind.
    // QTextLayout starts a new line inside one text at a line separator, not at a plain newline.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);  // "&" stays a plain character
    lines.setText(text);
    lines.setFont(font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    lines.setTextOption(option);
    // QFontMetrics gives whole pixels, which is what keeps the line distance at Windows' value.
    const int lineHeight = QFontMetrics(font).height();
    int y = 0;
    qreal widest = 0;
    lines.beginLayout();
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        // Without wrapping a line gets a width far beyond any screen, so that it ends at a line
        // separator and nowhere else. With wrapping the width is kept at 1 or more, even for a
        // label narrower than its border.
        line.setLineWidth(wrap ? std::max(1, width) : 1e6);
        const qreal used = line.naturalTextWidth();
        const qreal x = alignment == vbRightJustify ? width - used : alignment == vbCenter ? (width - used) / 2 : 0;
        line.setPosition(QPointF(wrap ? x : 0, y));
        y += lineHeight;
        widest = std::max(widest, used);
    }
    lines.endLayout();
    // The width is rounded up so that the last letter is not cut (40.3 gives 41). The height is
    // one line at least, so an empty caption still leaves a label that can be seen.
    return QSize(static_cast<int>(std::ceil(widest)), std::max(y, lineHeight));
}

namespace {
// A picture or label that the keyboard reached shows the focus as a button does, with a dotted frame.
void paintFocus(QWidget* surface, const QWidget* focused)
{
    // The focused widget and the surface can be two widgets: a PictureBox has the focus on its
    // outer widget and draws the frame on the inner one.
    if (!focused->hasFocus())
        return;
    QPainter painter(surface);
    QStyleOptionFocusRect option;
    option.initFrom(surface);
    option.rect = surface->rect().adjusted(1, 1, -1, -1);
    surface->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, surface);
}

// A widget that paints its own focus frame: the surface it paints on is drawn again when the focus
// comes or goes.
class FocusFramed : public QWidget {
protected:
    // PictureOuter overrides this to name its inner surface; the other widgets built on this class
    // draw the frame on themselves.
    virtual QWidget* focusSurface() { return this; }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        focusSurface()->update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        focusSurface()->update();
    }
};

// Reads the label's properties afresh at each paint, so the setters of Label have nothing to pass
// on and just ask for a repaint.
class LabelWidget : public FocusFramed {
public:
    explicit LabelWidget(Label* label) : label_(label) { detail::setAccessibleRole(this, QAccessible::StaticText); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (label_->backStyle() == vbOpaque)
            painter.fillRect(rect(), toQColor(label_->backColor()));
        QRect area = rect();
        if (label_->borderStyle() == vbBSFixedSingle) {
            detail::paintSunkenBorder(painter, rect());
            // The border takes two pixels on each side, the same four in total that fitToText adds
            // to the text's size.
            area.adjust(2, 2, -2, -2);
        }
        // Text taller or wider than the label would otherwise run over the border drawn above.
        painter.setClipRect(area);
        painter.setPen(isEnabled() ? toQColor(label_->foreColor()) : QColor(0x6D, 0x6D, 0x6D));
        QTextLayout lines;
        // Painting wraps whatever WordWrap says; that property decides how fitToText measures. An
        // unwrapped label that was fitted is as wide as its text, so wrapping changes nothing
        // there.
        detail::layoutCaption(label_->caption(), font(), area.width(), true, label_->alignment(), &lines);
        lines.draw(&painter, area.topLeft());
        // paintFocus opens a painter of its own on this widget, and Qt allows one active painter
        // per widget at a time.
        painter.end();
        paintFocus(this, this);
    }

private:
    Label* label_;
};
}  // namespace

// The widget receives this before the Label's own fields are built, so the constructor of
// LabelWidget stores the pointer and reads nothing through it.
Label::Label(Form* form) : Control(form, new LabelWidget(this), Layer::Graphic)
{
    bridge().setMouseClicks(true);
}

void Label::setCaption(const QString& caption)
{
    // The same caption again raises no Change and costs no new layout.
    if (caption == caption_)
        return;
    caption_ = caption;
    if (autoSize_)
        fitToText();
    widget()->update();
    setTabStop(tabStop());  // a blank label is passed by Tab
    updateAccessibility();
    Change();
}

void Label::setAlignment(int alignment)
{
    alignment_ = alignment;
    widget()->update();
}

void Label::setAutoSize(bool autoSize)
{
    // Turning AutoSize off leaves the label at the size it has; the earlier size is not kept.
    autoSize_ = autoSize;
    if (autoSize_)
        fitToText();
}

void Label::setWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    if (autoSize_)
        fitToText();
}

void Label::setBackStyle(int style)
{
    backStyle_ = style;
    widget()->update();
}

void Label::setBorderStyle(int style)
{
    borderStyle_ = style;
    if (autoSize_)
        fitToText();
    widget()->update();
}

void Label::fontChanged()
{
    if (autoSize_)
        fitToText();
    widget()->update();
}

// With WordWrap the width stays and the height follows the text; without it both follow the text.
// At 15 twips per pixel a bordered label 1200 twips wide is 80 pixels, wraps at 80 - 4 = 76, and
// gets 76 + 4 = 80 back as its width.
void Label::fitToText()
{
    const int frame = borderStyle_ == vbBSFixedSingle ? 4 : 0;
    QSize bounds;
    if (wordWrap_) {
        const int w = std::max(1, twipsToPixelsX(width()) - frame);
        bounds = detail::layoutCaption(caption_, widget()->font(), w, true);
        // The measured width is that of the longest line. Taking it would make the label narrower
        // at each fit, and the next fit would wrap at the narrower width.
        bounds.setWidth(w);
    } else {
        bounds = detail::layoutCaption(caption_, widget()->font(), 0, false);
    }
    move(left(), top(), pixelsToTwipsX(bounds.width() + frame), pixelsToTwipsY(bounds.height() + frame));
}

// ---- TextBox ---------------------------------------------------------------------------------------
namespace {
QString toQtText(QString text)
{
    // The pair has to go first: replacing lone CRs first would turn each CR LF into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString fromQtText(QString text)
{
    // QTextCursor::selectedText separates paragraphs with U+2029, toPlainText with a newline. Both
    // are brought to a newline before that becomes CR LF, so one function serves the two sources.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Positions in VB count a line break as two characters (CR LF), Qt's as one.
int qtToVb(const QString& qtText, int pos)
{
    // Adds one for each line break before pos: in "a\nb" the b is at 2 for Qt and at 3 for VB.
    return pos + static_cast<int>(qtText.left(pos).count(QLatin1Char('\n')));
}

int vbToQt(const QString& qtText, int pos)
{
    // Walks the text counting a break as two. In "a\nb" VB position 3 gives 2, the b; position 2,
    // between CR and LF, gives 1, the place before the break. A position past the end gives the
    // text's length.
    int vb = 0;
    for (int i = 0; i < qtText.size(); ++i) {
        const int step = qtText.at(i) == QLatin1Char('\n') ? 2 : 1;
        if (vb + step > pos)
            return i;
        vb += step;
    }
    return static_cast<int>(qtText.size());
}
}  // namespace

namespace {
// A text box's edit menu (Undo, Cut, Copy, ...) is the one Qt offers, named after its box so that a
// screen reader says whose menu opened.
class EditMenuNamer : public QObject {
public:
    // The box is the parent, so the filter lives exactly as long as the widget it watches, also
    // when buildWidget replaces that widget.
    explicit EditMenuNamer(QWidget* box) : QObject(box), box_(box) {}

protected:
    // Returning true keeps the request from the widget, which would otherwise open a second,
    // unnamed menu. Other events, and boxes of another kind, go on as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* request = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(box_))
            menu = line->createStandardContextMenu();
        else if (auto* area = qobject_cast<QPlainTextEdit*>(box_))
            menu = area->createStandardContextMenu(area->viewport()->mapFromGlobal(request->globalPos()));
        if (!menu)
            return false;
        // Qt leaves the standard menu to its caller, and popup returns while the menu is still
        // open; so the menu deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setAccessibleName(box_->accessibleName());
        menu->popup(request->globalPos());
        return true;
    }

private:
    QWidget* box_;
};
}  // namespace

namespace {
// A single-line box takes a pasted or dropped text up to its first line break, as Windows' single-line
// edit does; a TAB stays, as it does there. Text set by code is left as given.
class FirstLineOnly : public QValidator {
public:
    // Takes a pointer to the counter, not its value, since it must see at each edit whether code
    // is setting the text just then. The line edit is the parent and deletes the validator.
    FirstLineOnly(const int* settingText, QLineEdit* line)
        : QValidator(line), settingText_(settingText), before_(line->text())
    {
    }
    State validate(QString& input, int& pos) const override
    {
        // With "abcd" shown and "x\ny" pasted after "ab", the input is "abx\nycd": head is 2, tail
        // is 2, the part put in is "x\ny". One character of it is kept, so the text becomes
        // "abxcd" with the cursor at 3.
        if (!*settingText_) {
            // The part the edit put in: what differs from the text before it.
            qsizetype head = 0;
            while (head < input.size() && head < before_.size() && input.at(head) == before_.at(head))
                ++head;
            // The tail stops where the head ended, in both texts, or repeated letters would be
            // counted twice: from "aa" to "aaa" head is 2, tail 0, and the part put in is one "a".
            qsizetype tail = 0;
            while (tail < input.size() - head && tail < before_.size() - head &&
                   input.at(input.size() - 1 - tail) == before_.at(before_.size() - 1 - tail))
                ++tail;
            const QString put = input.mid(head, input.size() - head - tail);
            const auto isBreak = [](QChar ch) { return ch == QLatin1Char('\r') || ch == QLatin1Char('\n'); };
            const auto brk = std::find_if(put.begin(), put.end(), isBreak);
            // Breaks outside the inserted part stay, since code may have put them there.
            if (brk != put.end()) {
                const qsizetype kept = brk - put.begin();
                input = input.left(head) + put.left(kept) + input.right(tail);
                pos = static_cast<int>(head + kept);
            }
        }
        // Remembered for code's changes too, so that the next edit by the user is compared with
        // what the box showed just before it. The answer is Acceptable in every case: the
        // validator shortens an edit but refuses none.
        before_ = input;
        return Acceptable;
    }

private:
    const int* settingText_;
    mutable QString before_;
};
}  // namespace

// Starts with a single-line widget; buildWidget swaps it for a page when multiLine_ asks for one.
TextBox::TextBox(Form* form) : Control(form, new QLineEdit, Layer::Windowed)
{
    bridge().setMouseClicks(true);
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    buildWidget();
}

// Brings the widget in line with the fields and can be called at any time. It replaces the widget
// if MultiLine needs the other kind, connects signals once for each widget, and applies the
// properties again on each call, because a new widget has none of them.
void TextBox::buildWidget()
{
    if (multiLine_ && !qobject_cast<QPlainTextEdit*>(widget())) {
        // Must come before replaceWidget: text() reads the widget that is about to go.
        const QString text = this->text();
        auto* area = new QPlainTextEdit;
        replaceWidget(area);
        // The new page has no connections yet, so filling it raises no Change.
        area->setPlainText(toQtText(text));
        // given_ keeps the text with its own line breaks and givenShown_ what Qt made of it;
        // text() compares with the latter to know whether the former still holds.
        given_ = text;
        givenShown_ = area->toPlainText();
        changedShown_ = givenShown_;
    } else if (!multiLine_ && !qobject_cast<QLineEdit*>(widget())) {
        const QString text = this->text();
        auto* line = new QLineEdit;
        replaceWidget(line);
        line->setText(text);
        given_ = text;
        givenShown_ = line->text();
    }
    // The mark sits on the widget, not on the TextBox, so a replaced widget counts as fresh and
    // gets its connections, while later calls for the same widget do not connect twice.
    const bool fresh = !widget()->property("forms_connected").toBool();
    widget()->setProperty("forms_connected", true);
    if (fresh) {
        auto* namer = new EditMenuNamer(widget());
        widget()->installEventFilter(namer);
        if (auto* area = qobject_cast<QPlainTextEdit*>(widget()))
            area->viewport()->installEventFilter(namer);  // the mouse's requests come to the page
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        if (fresh) {
            // Edits through QLineEdit::insert, as in setSelText, can report textEdited too;
            // settingText_ holds those back, and the setter raises Change itself.
            QObject::connect(line, &QLineEdit::textEdited, line, [this] {
                if (!settingText_) {
                    // The text is cut before Change is raised, so the event procedure sees what
                    // will stay in the box.
                    keepUserTextWithinMaxLength();
                    detail::guarded([this] { raiseChange(); });
                }
            });
            line->setValidator(new FirstLineOnly(&settingText_, line));
        }
        line->setReadOnly(locked_);
        line->setFrame(borderStyle_ != vbBSNoBorder);
        line->setAlignment((alignment_ == vbRightJustify ? Qt::AlignRight
                            : alignment_ == vbCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft) |
                           Qt::AlignVCenter);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget())) {
        if (fresh) {
            // In a scroll area the mouse events go to the viewport, so the bridge has to watch
            // that as well as the widget.
            bridge().watch(area->viewport());
            // The page also reports a change for edits that leave the text as it was (an input
            // method's empty composition when the box takes the focus): VB's Change is for new text.
            QObject::connect(area, &QPlainTextEdit::textChanged, area, [this, area] {
                if (!settingText_ && area->toPlainText() != changedShown_) {
                    keepUserTextWithinMaxLength();
                    detail::guarded([this] { raiseChange(); });
                }
            });
        }
        area->setReadOnly(locked_);
        area->setFrameShape(borderStyle_ == vbBSNoBorder ? QFrame::NoFrame : QFrame::StyledPanel);
        area->setVerticalScrollBarPolicy((scrollBars_ & vbVertical) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy((scrollBars_ & vbHorizontal) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
        // With a horizontal scroll bar the lines run on and are scrolled to; without one they wrap
        // at the box's edge.
        area->setLineWrapMode((scrollBars_ & vbHorizontal) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Tab moves on to the next control instead of putting a tab character into the page.
        area->setTabChangesFocus(true);
    }
    // A replaced widget starts with the default palette, so the colors are set again here.
    colorsChanged();
}

void TextBox::colorsChanged()
{
    setRole(widget(), QPalette::Base, backColor());
    setRole(widget(), QPalette::Text, foreColor());
}

// The text as Qt holds it, with one character for a break in a multi-line page. Comparisons with
// givenShown_ and changedShown_ use this form, not the one text() returns.
QString TextBox::shownText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        return line->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(widget()))
        return area->toPlainText();
    return QString();
}

QString TextBox::text() const
{
    // For example "a\rb" given by code is shown as "a\nb" and comes back as "a\rb"; once the user
    // has typed a c at the end, text() returns "a\r\nbc".
    const QString shown = shownText();
    // Qt keeps one kind of line break: until the text changes, the one given comes back as given,
    // its lone CRs and LFs included.
    if (shown == givenShown_)
        return given_;
    return qobject_cast<QPlainTextEdit*>(widget()) ? fromQtText(shown) : shown;
}

void TextBox::setText(const QString& text)
{
    // A counter rather than a flag, so that nested settings stay muted until the outermost one is
    // done. The one Change comes from raiseChange below, also when the text is the same as before.
    ++settingText_;
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        line->setText(text);
    else if (auto* area = qobject_cast<QPlainTextEdit*>(widget()))
        area->setPlainText(toQtText(text));
    --settingText_;
    // Stored before Change is raised, since the event procedure may read the text and must get the
    // new one exactly as given.
    given_ = text;
    givenShown_ = shownText();
    raiseChange();
}

void TextBox::raiseChange()
{
    // Set before Change runs: the page's textChanged handler compares with it, and so does the
    // length limit, which measures how much the next edit brings in.
    changedShown_ = shownText();
    Change();
}

void TextBox::setMultiLine(bool multiLine)
{
    multiLine_ = multiLine;
    buildWidget();
}

void TextBox::setLocked(bool locked)
{
    locked_ = locked;
    buildWidget();
}

// The limit is not put on the Qt widget, because it holds for the user and not for code.
// onUserKeyText applies it to keys, keepUserTextWithinMaxLength to other edits.
void TextBox::setMaxLength(int length)
{
    if (length < 0)
        invalidValue();
    maxLength_ = length;
    buildWidget();
}

void TextBox::setScrollBars(int bars)
{
    scrollBars_ = bars;
    buildWidget();
}

void TextBox::setAlignment(int alignment)
{
    alignment_ = alignment;
    buildWidget();
}

void TextBox::setBorderStyle(int style)
{
    borderStyle_ = style;
    buildWidget();
}

int TextBox::selStart() const
{
    // Without a selection QLineEdit gives -1 as its start, while VB expects the cursor's place.
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    auto* area = static_cast<QPlainTextEdit*>(widget());
    return qtToVb(area->toPlainText(), area->textCursor().selectionStart());
}

void TextBox::setSelStart(int start)
{
    if (start < 0)
        invalidValue();
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // A start past the end means the end, as vbToQt does for the page below. Setting the
        // position also drops the selection.
        line->setCursorPosition(std::min<int>(start, static_cast<int>(line->text().size())));
        return;
    }
    auto* area = static_cast<QPlainTextEdit*>(widget());
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(vbToQt(area->toPlainText(), start));
    area->setTextCursor(cursor);
}

// Counted on selText(), so a selected line break in a page counts as two characters here too.
int TextBox::selLength() const { return static_cast<int>(selText().size()); }

void TextBox::setSelLength(int length)
{
    if (length < 0)
        invalidValue();
    const int start = selStart();
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // The length is cut to what follows the start, so a large value selects up to the end.
        const int available = static_cast<int>(line->text().size()) - start;
        line->setSelection(start, std::min(length, std::max(0, available)));
        return;
    }
    auto* area = static_cast<QPlainTextEdit*>(widget());
    const QString plain = area->toPlainText();
    QTextCursor cursor = area->textCursor();
    // The first call sets the anchor, the second drags the selection from it. In "ab\ncd" start 1
    // and length 3 give Qt positions 1 and 3, which is "b" and the break, and selText() returns
    // three characters for it.
    cursor.setPosition(vbToQt(plain, start));
    cursor.setPosition(vbToQt(plain, start + length), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

QString TextBox::selText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(widget()))
        return line->selectedText();
    auto* area = static_cast<QPlainTextEdit*>(widget());
    return fromQtText(area->textCursor().selectedText());
}

void TextBox::setSelText(const QString& text)
{
    ++settingText_;
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        line->insert(text);
    } else {
        auto* area = static_cast<QPlainTextEdit*>(widget());
        // textCursor() returns a copy, but inserting through it edits the document itself and
        // replaces the selection, so the cursor need not be set back.
        area->textCursor().insertText(toQtText(text));
    }
    --settingText_;
    raiseChange();
}

// What the user puts in by other ways than a key (a paste, a drop, an input method's text) stops at
// MaxLength as well, as Windows cuts a paste into a limited box: the excess of what came in goes.
void TextBox::keepUserTextWithinMaxLength()
{
    const qsizetype shown = shownText().size();
    // A text that code made longer than MaxLength is not cut back; it just may not grow. With a
    // limit of 5, "abc" and a paste of 3 gives an excess of 1. A text of 8 set by code, plus 3,
    // gives an excess of 3.
    const qsizetype allowed = std::max<qsizetype>(maxLength_, changedShown_.size());
    if (maxLength_ <= 0 || shown <= allowed)
        return;
    const int excess = static_cast<int>(shown - allowed);
    // The cut is part of the user's edit: the caller raises Change once for both, so the signals
    // of the cut are muted.
    ++settingText_;
    if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        // After a paste the cursor stands behind the new text, so the excess is taken from just
        // before it and the text further on stays: "abc" with "xyz" pasted at the end and a limit
        // of 5 loses the "z".
        const int end = line->cursorPosition();
        const int from = std::max(0, end - excess);
        line->setText(line->text().remove(from, end - from));
        // setText moves the cursor to the end, so it is put back to where the inserted text now
        // stops.
        line->setCursorPosition(from);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = area->textCursor();
        // Starts from the bare cursor, so that the new selection covers the excess and nothing
        // else before it is removed.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
        cursor.removeSelectedText();
        area->setTextCursor(cursor);
    }
    --settingText_;
}

// Setting keyAscii to 0 is VB's way to drop a key. Codes below 32 pass, so Backspace still works
// in a full box.
void TextBox::onUserKeyText(int& keyAscii)
{
    // Only typing is limited: text set by code may be longer, as in VB.
    if (maxLength_ <= 0 || keyAscii < 32)
        return;
    // The key will replace the selection, which therefore does not count: with a limit of 5, a
    // text of 5 and 2 selected, 3 remain and the key passes.
    if (text().size() - selLength() >= maxLength_)
        keyAscii = 0;
}

// ---- CommandButton ---------------------------------------------------------------------------------
CommandButton::CommandButton(Form* form) : Control(form, new QPushButton, Layer::Windowed)
{
    auto* button = static_cast<QPushButton*>(widget());
    // Inside a dialog Qt would otherwise let a push button become the default by itself; here the
    // default is kept in default_.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { detail::guarded([this] { Click(); }); });
    colorsChanged();
}

void CommandButton::colorsChanged()
{
    setRole(widget(), QPalette::Button, backColor());
    setRole(widget(), QPalette::ButtonText, foreColor());
}

void CommandButton::setCaption(const QString& caption)
{
    caption_ = caption;
    updateFace();
    updateAccessibility();
    shownChanged();
}

CommandButton::~CommandButton()
{
    // The shortcut belongs to the form's widget and would outlive the button, with a handler that
    // still points to it.
    if (accessKey_)
        delete accessKey_.data();
}

namespace {
// A letter or digit makes a text worth reading out; captions such as "..." or ">>" have none.
bool saysSomething(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetterOrNumber(); });
}
}  // namespace

QString CommandButton::accessibleName() const
{
    // Tries the caption, then the picture's text if the picture is shown, then the tool tip. A
    // button ">>" with the tool tip "Next page" is called "Next page"; without a tool tip it keeps
    // ">>".
    QString name = detail::withoutAccessKeys(caption_);
    if (!saysSomething(name) && style_ == vbButtonGraphical && saysSomething(pictureText(picture_)))
        name = pictureText(picture_);
    return !saysSomething(name) && !toolTipText().isEmpty() ? toolTipText() : name;
}

bool CommandButton::decorative() const
{
    // A picture counts as content when the style shows it. A blank button that is enabled is not
    // decorative, since it can still be clicked.
    const bool blank = detail::withoutAccessKeys(caption_).trimmed().isEmpty() &&
                       (style_ != vbButtonGraphical || picture_.isNull());
    return blank && !enabled();
}

// Out of sight, the button is hidden from Qt, which then ignores its access key: the window keeps it.
void CommandButton::shownChanged()
{
    // "&Save" gives Alt+S; a caption without an access key gives an empty sequence, and then no
    // shortcut is needed.
    const QKeySequence key = QKeySequence::mnemonic(caption_);
    const bool keep = outOfSight() && visible() && !key.isEmpty();
    if (!keep) {
        // Switched off but kept for the next time. While the button is in sight Qt handles its
        // access key, and two active owners of one key would make it ambiguous, so that neither
        // fires as usual.
        if (accessKey_)
            accessKey_->setEnabled(false);
        return;
    }
    if (!accessKey_) {
        accessKey_ = new QShortcut(form().widget());
        accessKey_->setContext(Qt::WindowShortcut);
        // Goes through click(), which checks enabled(), because the shortcut knows nothing of the
        // button's state.
        QObject::connect(accessKey_.data(), &QShortcut::activated, accessKey_.data(),
                         [this] { detail::guarded([this] { click(); }); });
    }
    // Set on each call, since the caption may have changed while the shortcut was already there.
    accessKey_->setKey(key);
    accessKey_->setEnabled(true);
}

void CommandButton::setStyle(int style)
{
    style_ = style;
    updateFace();
    updateAccessibility();
}

void CommandButton::setPicture(const Picture& picture)
{
    picture_ = picture;
    updateFace();
    updateAccessibility();
}

// The picture stays in picture_ when the style does not show it, so switching back to graphical
// brings it up again. The order in which code sets style and picture does not matter.
void CommandButton::updateFace()
{
    auto* button = static_cast<QPushButton*>(widget());
    button->setText(caption_);
    if (style_ == vbButtonGraphical && !picture_.isNull()) {
        button->setIcon(QIcon(picture_));
        button->setIconSize(picture_.size());
    } else {
        button->setIcon(QIcon());
    }
}

// One button of a form at most is the default: setting it here takes it from the others. Setting
// False clears this button alone and picks no other.
void CommandButton::setDefault(bool isDefault)
{
    if (isDefault)
        for (Control* control : form().controls())
            if (auto* other = dynamic_cast<CommandButton*>(control); other && other != this)
                other->default_ = false;
    default_ = isDefault;
}

// Works as setDefault does, with a flag of its own, so one button can be both default and cancel.
void CommandButton::setCancel(bool cancel)
{
    if (cancel)
        for (Control* control : form().controls())
            if (auto* other = dynamic_cast<CommandButton*>(control); other && other != this)
                other->cancel_ = false;
    cancel_ = cancel;
}

void CommandButton::click()
{
    if (enabled())
        Click();
}

// ---- CheckBox --------------------------------------------------------------------------------------
namespace {
// A click checks or clears the box; only code makes it grey.
class CheckWidget : public QCheckBox {
protected:
    // The box is tristate so that it can show grey, and Qt's own version would step through grey
    // on clicks. Here a click on a grey box clears it.
    void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

// A click selects the option; only another option or code clears it. The arrow keys choose the
// next or the previous option of the group, as Qt's exclusive groups would.
class OptionWidget : public QRadioButton {
public:
    explicit OptionWidget(OptionButton* owner) : owner_(owner)
    {
        setAutoExclusive(false);  // VB's own rule clears the others, and code may clear every option
        detail::setAccessibleRole(this, QAccessible::RadioButton);
    }

protected:
    // Qt's version would toggle; a click on the chosen option has to leave it chosen.
    void nextCheckState() override { setChecked(true); }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Shift counts as plain. With Ctrl, Alt or Meta the arrows go on to Qt.
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right)) {
            owner_->chooseNeighbour(+1);
            return;
        }
        if (plain && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left)) {
            owner_->chooseNeighbour(-1);
            return;
        }
        QRadioButton::keyPressEvent(e);
    }

private:
    OptionButton* owner_;
};
}  // namespace

CheckBox::CheckBox(Form* form) : Control(form, new CheckWidget, Layer::Windowed)
{
    auto* box = static_cast<QCheckBox*>(widget());
    box->setTristate(true);
    // Qt sends clicked for the user's action and not for setCheckState, so setValue raises Click
    // itself and neither way raises it twice.
    QObject::connect(box, &QCheckBox::clicked, box, [this] { detail::guarded([this] { Click(); }); });
    colorsChanged();
}

void CheckBox::colorsChanged()
{
    Control::colorsChanged();
    // Without it the widget would leave its ground to the parent, and the box's BackColor would
    // not show.
    widget()->setAutoFillBackground(true);
}

// The widget's text is the one place where the caption is kept; there is no field that could
// differ from it.
QString CheckBox::caption() const { return static_cast<QCheckBox*>(widget())->text(); }
void CheckBox::setCaption(const QString& caption)
{
    static_cast<QCheckBox*>(widget())->setText(caption);
    updateAccessibility();
}
// Named by the question it answers when its form found one, else by its caption.
QString CheckBox::accessibleName() const { return buddyName().isEmpty() ? detail::withoutAccessKeys(caption()) : QString(); }

int CheckBox::value() const
{
    switch (static_cast<QCheckBox*>(widget())->checkState()) {
    case Qt::Checked: return vbChecked;
    case Qt::PartiallyChecked: return vbGrayed;
    default: return vbUnchecked;
    }
}

void CheckBox::setValue(int value)
{
    if (value < vbUnchecked || value > vbGrayed)
        invalidValue();
    // Setting the value it already has raises no Click.
    if (value == this->value())
        return;
    static_cast<QCheckBox*>(widget())->setCheckState(value == vbChecked  ? Qt::Checked
                                                     : value == vbGrayed ? Qt::PartiallyChecked
                                                                         : Qt::Unchecked);
    Click();
}

// ---- OptionButton ----------------------------------------------------------------------------------
OptionButton::OptionButton(Form* form) : Control(form, new OptionWidget(this), Layer::Windowed)
{
    auto* option = static_cast<QRadioButton*>(widget());
    QObject::connect(option, &QRadioButton::clicked, option, [this] {
        // The others are cleared first, so the Click procedure finds a single option set in the
        // group.
        clearSiblings();
        detail::guarded([this] { Click(); });
    });
    colorsChanged();
}

void OptionButton::colorsChanged()
{
    Control::colorsChanged();
    widget()->setAutoFillBackground(true);
}

QString OptionButton::caption() const { return static_cast<QRadioButton*>(widget())->text(); }
void OptionButton::setCaption(const QString& caption)
{
    static_cast<QRadioButton*>(widget())->setText(caption);
    updateAccessibility();
}
QString OptionButton::accessibleName() const { return detail::withoutAccessKeys(caption()); }
bool OptionButton::value() const { return static_cast<QRadioButton*>(widget())->isChecked(); }

void OptionButton::setValue(bool value)
{
    if (value == this->value())
        return;
    static_cast<QRadioButton*>(widget())->setChecked(value);
    // Clearing by code raises no Click and leaves the group without a choice.
    if (!value)
        return;
    clearSiblings();
    Click();
}

// A group is the options that share a container, so options in two frames do not affect each
// other. The cleared ones raise no Click, since setChecked does not send clicked.
void OptionButton::clearSiblings()
{
    for (Control* control : form().controls())
        if (control != this && control->container() == container() && dynamic_cast<OptionButton*>(control))
            static_cast<QRadioButton*>(control->widget())->setChecked(false);
}

// The group is the options of one container, in their Tab order; the arrows go round it, past the
// options the user cannot choose, and the one they reach is clicked as the user would.
void OptionButton::chooseNeighbour(int step)
{
    // This option is taken in even if hidden or disabled, so the group has at least one member and
    // the search for this below succeeds.
    std::vector<OptionButton*> group;
    for (Control* control : form().controls())
        if (auto* option = dynamic_cast<OptionButton*>(control); option && option->container() == container())
            if (option == this || (option->widget()->isVisible() && option->widget()->isEnabled()))
                group.push_back(option);
    // Options with equal tab indexes keep the order of the form's list.
    std::stable_sort(group.begin(), group.end(), [](OptionButton* a, OptionButton* b) { return a->tabIndex() < b->tabIndex(); });
    const auto at = std::find(group.begin(), group.end(), this) - group.begin();
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    // In C++ the remainder keeps the sign, hence the second step: of three options, going back
    // from the first gives -1, then -1 + 3 = 2, the last one.
    OptionButton* next = group[static_cast<std::size_t>(((at + step) % count + count) % count)];
    if (next == this)
        return;
    // The focus goes first, so Click runs with the new option focused. click() then sends clicked,
    // which clears the siblings and raises the event as a mouse click would.
    next->widget()->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    static_cast<QRadioButton*>(next->widget())->click();
}

// ---- Frame -----------------------------------------------------------------------------------------
namespace {
// A helper, because the box goes straight into Control's constructor and should have its role by
// then.
QWidget* groupBox()
{
    auto* box = new QGroupBox;
    detail::setAccessibleRole(box, QAccessible::Grouping);
    return box;
}
}  // namespace

Frame::Frame(Form* form) : Control(form, groupBox(), Layer::Windowed)
{
    bridge().setMouseClicks(true);
    widget()->setAutoFillBackground(true);
    colorsChanged();
}

void Frame::setCaption(const QString& caption)
{
    caption_ = caption;
    static_cast<QGroupBox*>(widget())->setTitle(caption);
    updateAccessibility();
}

QString Frame::accessibleName() const { return detail::withoutAccessKeys(caption_); }

void Frame::setBorderStyle(int style)
{
    borderStyle_ = style;
    // An empty style sheet takes the rule away again and brings back the style's own border.
    widget()->setStyleSheet(style == vbBSNoBorder ? QStringLiteral("QGroupBox { border: none; }") : QString());
}

// ---- PictureBox ------------------------------------------------------------------------------------
namespace {
// The outer half of a PictureBox: it has the focus and draws the border, while PictureSurface
// inside it shows the picture and the drawing.
class PictureOuter : public FocusFramed {
public:
    explicit PictureOuter(PictureBox* box) : box_(box) { detail::setAccessibleRole(this, QAccessible::Graphic); }

protected:
    QWidget* focusSurface() override { return box_->childArea(); }
    void paintEvent(QPaintEvent*) override
    {
        if (box_->borderStyle() != vbBSFixedSingle)
            return;
        QPainter painter(this);
        detail::paintSunkenBorder(painter, rect());
    }

private:
    PictureBox* box_;
};

// A picture is drawn at its own size in the box's corner. The pictures are made in pixels for 96 dpi,
// where they fill the boxes laid in twips for them; at a higher dpi such a box is larger than its
// picture, and the rest of it shows the picture's edges continued (a face's or a band's ground, a fade's
// last row), not the box's BackColor in a strip the design never showed. A picture smaller than its box
// at 96 dpi as well leaves the rest to the BackColor, as there.
void paintBoxPicture(QPainter& painter, const QPixmap& picture, QSize box)
{
    if (picture.isNull())
        return;
    painter.drawPixmap(0, 0, picture);
    // The size in the painter's units, which is smaller than the pixel size if the picture has a
    // device pixel ratio above 1.
    const QSize shown = picture.deviceIndependentSize().toSize();
    // the box's size at 96 dpi, a pixel lost to rounding allowed
    const auto filledAt96 = [](int boxPx, int twipsPerPixel, int picturePx) {
        // At 12 twips per pixel a box of 125 pixels was 125 * 12 / 15 = 100 at 96 dpi, which a
        // picture 100 wide filled. At 15 twips per pixel the same box stays 125 and the rest is
        // left to the BackColor.
        return qRound(boxPx * twipsPerPixel / 15.0) <= picturePx + 1;
    };
    const int right = box.width() - shown.width();
    const int below = box.height() - shown.height();
    // Both directions must have been filled at 96 dpi; a box larger than its picture in one of
    // them gets no continued edges at all.
    if ((right <= 0 && below <= 0) || !filledAt96(box.width(), twipsPerPixelX(), shown.width()) ||
        !filledAt96(box.height(), twipsPerPixelY(), shown.height()))
        return;
    // in the picture's own pixels: its last column and its last row
    const QRect all(QPoint(0, 0), picture.size());
    // One unit on screen can be several pixels of the picture: at a ratio of 2 and a width of 200
    // the last column starts at 199 + 1 - 2 = 198 and is 2 wide. QRect's right() is the last pixel
    // inside, hence the + 1.
    const int one = std::max(1, qRound(picture.devicePixelRatio()));
    const QRect lastColumn(all.right() + 1 - one, 0, one, all.height());
    const QRect lastRow(0, all.bottom() + 1 - one, all.width(), one);
    if (right > 0)
        painter.drawPixmap(QRect(shown.width(), 0, right, shown.height()), picture, lastColumn);
    if (below > 0)
        painter.drawPixmap(QRect(0, shown.height(), shown.width(), below), picture, lastRow);
    // The corner belongs to neither strip and is filled from the picture's last pixel.
    if (right > 0 && below > 0)
        painter.drawPixmap(QRect(shown.width(), shown.height(), right, below), picture, lastColumn.intersected(lastRow));
}
}  // namespace

// Draws in layers: BackColor, picture, what paintPicture left in drawing_, the focus frame, and
// last whatever the Paint procedure adds. image() repeats the first three.
class PictureSurface : public QWidget {
public:
    PictureSurface(PictureBox* box, QWidget* parent) : QWidget(parent), box_(box)
    {
        setAutoFillBackground(true);
        detail::setAccessibleRole(this, QAccessible::Client);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBoxPicture(painter, box_->picture_, size());
        if (!box_->drawing_.isNull())
            painter.drawPixmap(0, 0, box_->drawing_);
        // Ended before the focus frame and the Paint procedure, which may open painters on this
        // surface.
        painter.end();
        paintFocus(this, box_->widget());
        detail::guarded([this] { box_->Paint(); });
    }

private:
    PictureBox* box_;
};

PictureBox::PictureBox(Form* form) : Control(form, new PictureOuter(this), Layer::Windowed)
{
    // Until this line surface_ is unset; innerArea, colorsChanged and placeWidget test for that.
    // Placing and coloring are therefore done once more at the end, now for the surface.
    surface_ = new PictureSurface(this, widget());
    surface_->show();
    bridge().watch(surface_);
    bridge().setMouseClicks(true);
    placeWidget();
    colorsChanged();
}

QWidget* PictureBox::innerArea() const { return surface_ ? surface_ : widget(); }

void PictureBox::colorsChanged()
{
    if (!surface_)
        return;
    setRole(surface_, QPalette::Window, backColor());
    setRole(surface_, QPalette::WindowText, foreColor());
    surface_->update();
}

void PictureBox::placeWidget()
{
    // The outer widget gets its geometry first, because the surface's is worked out from it.
    Control::placeWidget();
    if (!surface_)
        return;
    const int inset = borderStyle_ == vbBSFixedSingle ? 2 : 0;
    const QRect area = widget()->rect().adjusted(inset, inset, -inset, -inset);
    // A bordered box 3 pixels wide would leave -1 for the surface, so its size stops at 0.
    surface_->setGeometry(area.x(), area.y(), std::max(0, area.width()), std::max(0, area.height()));
    updateContainedSight();
    // Resize is raised for a new size, not for a move, nor for the first placing or before the
    // form is loaded. lastSize_ is stored first, so a procedure that places the box again at this
    // size does not raise it again.
    const QSize size(static_cast<int>(width()), static_cast<int>(height()));
    if (size != lastSize_) {
        const bool first = !lastSize_.isValid();
        lastSize_ = size;
        if (!first && form().isLoaded())
            Resize();
    }
}

void PictureBox::setPicture(const Picture& picture)
{
    picture_ = picture;
    if (autoSize_)
        fitToPicture();
    surface_->update();
    updateAccessibility();
}

QString PictureBox::accessibleName() const
{
    const QString shown = pictureText(picture_);
    return saysSomething(shown) || toolTipText().isEmpty() ? shown : toolTipText();
}

void PictureBox::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_)
        fitToPicture();
}

void PictureBox::setBorderStyle(int style)
{
    borderStyle_ = style;
    if (autoSize_)
        fitToPicture();
    // The border changes the surface's inset even if the box keeps its size, so it is placed again
    // in each case.
    placeWidget();
    widget()->update();
}

void PictureBox::fitToPicture()
{
    // Without a picture the box keeps its size instead of shrinking to its border.
    if (picture_.isNull())
        return;
    const int frame = borderStyle_ == vbBSFixedSingle ? 4 : 0;
    move(left(), top(), pixelsToTwipsX(picture_.width() + frame), pixelsToTwipsY(picture_.height() + frame));
}

// The scale covers the inner surface, so the border is not part of it.
double PictureBox::scaleWidth() const { return pixelsToTwipsX(surface_->width()); }
double PictureBox::scaleHeight() const { return pixelsToTwipsY(surface_->height()); }

// Clears what paintPicture drew; the Picture property stays.
void PictureBox::cls()
{
    drawing_ = QPixmap();
    surface_->update();
}

void PictureBox::paintPicture(const Picture& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        detail::raiseError(481, QStringLiteral("Invalid picture"));
    // A negative width or height stands for the picture's own, taken in pixels; other values are
    // twips and stretch the picture.
    const QRect target(twipsToPixelsX(x), twipsToPixelsY(y),
                       width < 0 ? picture.width() : twipsToPixelsX(width),
                       height < 0 ? picture.height() : twipsToPixelsY(height));
    // The drawing covers the surface and the whole target, even where that reaches past the box. A
    // target from 50 with a width of 100 has right() 149 and so needs 150.
    const QSize needed = surface_->size().expandedTo(QSize(target.right() + 1, target.bottom() + 1));
    if (drawing_.size() != needed) {
        QPixmap grown(needed);
        // Transparent, so the picture and the BackColor under the drawing stay visible where
        // nothing was drawn.
        grown.fill(Qt::transparent);
        if (!drawing_.isNull()) {
            QPainter copy(&grown);
            copy.drawPixmap(0, 0, drawing_);
        }
        drawing_ = grown;
    }
    QPainter painter(&drawing_);
    painter.drawPixmap(target, picture);
    painter.end();
    surface_->update();
}

Picture PictureBox::image() const
{
    // A pixmap without any area is null and cannot be painted on, so a surface shrunk to nothing
    // gives an image of one pixel.
    QPixmap result(surface_->size().isEmpty() ? QSize(1, 1) : surface_->size());
    result.fill(toQColor(backColor()));
    QPainter painter(&result);
    paintBoxPicture(painter, picture_, result.size());
    if (!drawing_.isNull())
        painter.drawPixmap(0, 0, drawing_);
    return result;
}

// ---- Image -----------------------------------------------------------------------------------------
namespace {
class ImageWidget : public FocusFramed {
public:
    explicit ImageWidget(Image* image) : image_(image) { detail::setAccessibleRole(this, QAccessible::Graphic); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect area = rect();
        if (image_->borderStyle() == vbBSFixedSingle) {
            detail::paintSunkenBorder(painter, rect());
            area.adjust(2, 2, -2, -2);
        }
        const Picture picture = image_->picture();
        if (!picture.isNull()) {
            // Stretch fits the picture to the control's inside; otherwise it is drawn at its own
            // size from the corner.
            if (image_->stretch())
                painter.drawPixmap(area, picture);
            else
                painter.drawPixmap(area.topLeft(), picture);
        }
        painter.end();
        paintFocus(this, this);
    }

private:
    Image* image_;
};
}  // namespace

Image::Image(Form* form) : Control(form, new ImageWidget(this), Layer::Graphic)
{
    bridge().setMouseClicks(true);
}

void Image::setPicture(const Picture& picture)
{
    // Without Stretch the control takes the picture's size; with it the control keeps its size and
    // the picture is fitted when painted.
    picture_ = picture;
    if (!stretch_)
        fitToPicture();
    widget()->update();
    updateAccessibility();
}

QString Image::accessibleName() const
{
    const QString shown = pictureText(picture_);
    return saysSomething(shown) || toolTipText().isEmpty() ? shown : toolTipText();
}

void Image::setStretch(bool stretch)
{
    stretch_ = stretch;
    if (!stretch_)
        fitToPicture();
    widget()->update();
}

void Image::setBorderStyle(int style)
{
    borderStyle_ = style;
    if (!stretch_)
        fitToPicture();
    widget()->update();
}

void Image::fitToPicture()
{
    if (picture_.isNull())
        return;
    const int frame = borderStyle_ == vbBSFixedSingle ? 4 : 0;
    move(left(), top(), pixelsToTwipsX(picture_.width() + frame), pixelsToTwipsY(picture_.height() + frame));
}

// ---- Shape and Line --------------------------------------------------------------------------------
namespace {
// Values not listed, 1 included, give a solid line.
Qt::PenStyle penStyle(int borderStyle)
{
    switch (borderStyle) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(Shape* shape) : shape_(shape)
    {
        // Mouse events go to whatever lies under the shape.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        detail::setAccessibleRole(this, QAccessible::Graphic);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Relies on the order of VB's shape constants: rectangle and square come before the oval
        // and keep crisp edges, the curved ones are smoothed.
        painter.setRenderHint(QPainter::Antialiasing, shape_->shape() >= vbShapeOval);
        const int bw = std::max(1, shape_->borderWidth());
        // A pen runs along the middle of its path, so the path is moved in by half its width: with
        // a width of 3 in 50 pixels it runs from 1.5 to 48.5, and the stroke fills 0 to 50.
        QRectF area = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0);
        const int kind = shape_->shape();
        if (kind == vbShapeSquare || kind == vbShapeCircle || kind == vbShapeRoundedSquare) {
            // The square kinds take the shorter side and sit in the middle of the control.
            const double side = std::min(area.width(), area.height());
            area = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        }
        const double radius = std::min(area.width(), area.height()) / 4;
        QPainterPath path;
        if (kind == vbShapeOval || kind == vbShapeCircle)
            path.addEllipse(area);
        else if (kind == vbShapeRoundedRectangle || kind == vbShapeRoundedSquare)
            path.addRoundedRect(area, radius, radius);
        else
            path.addRect(area);
        // BackColor first, then FillColor, so a solid fill covers the ground; the border comes
        // last, over both.
        if (shape_->backStyle() == vbOpaque)
            painter.fillPath(path, toQColor(shape_->backColor()));
        if (shape_->fillStyle() == vbFSSolid)
            painter.fillPath(path, toQColor(shape_->fillColor()));
        QPen pen(toQColor(shape_->borderColor()), bw, penStyle(shape_->borderStyle()));
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(path, pen);
    }

private:
    Shape* shape_;
};
}  // namespace

Shape::Shape(Form* form) : Control(form, new ShapeWidget(this), Layer::Graphic)
{
    setBackColor(vbWindowBackground);
}

void Shape::setShape(int shape)
{
    shape_ = shape;
    widget()->update();
}
void Shape::setBackStyle(int style)
{
    backStyle_ = style;
    widget()->update();
}
void Shape::setBorderColor(Color color)
{
    borderColor_ = color;
    widget()->update();
}
void Shape::setBorderWidth(int pixels)
{
    if (pixels < 1)
        invalidValue();
    borderWidth_ = pixels;
    widget()->update();
}
void Shape::setBorderStyle(int style)
{
    borderStyle_ = style;
    widget()->update();
}
void Shape::setFillStyle(int style)
{
    fillStyle_ = style;
    widget()->update();
}
void Shape::setFillColor(Color color)
{
    fillColor_ = color;
    widget()->update();
}

class LineWidget : public QWidget {
public:
    explicit LineWidget(Line* line) : line_(line)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        detail::setAccessibleRole(this, QAccessible::Graphic);
    }
    // The end points in the widget's own pixels, set by Line::placeWidget together with the
    // geometry.
    QPoint from, to;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(toQColor(line_->borderColor()), line_->borderWidth(), penStyle(line_->borderStyle()),
                            Qt::FlatCap));
        painter.drawLine(from, to);
    }

private:
    Line* line_;
};

Line::Line(Form* form) : Control(form, new LineWidget(this), Layer::Graphic)
{
    // Called here because a virtual call from Control's constructor cannot reach this override.
    placeWidget();
}

// The widget's place comes from the two end points and the pen's width, not from a left, top,
// width and height as for other controls. With a width of 3 and points (10, 20) and (30, 40) half
// is 2, the box starts at (8, 18), and the line runs from (2, 2) to (22, 22) inside it.
void Line::placeWidget()
{
    auto* line = dynamic_cast<LineWidget*>(widget());
    if (!line)
        return;
    const QPoint p1(twipsToPixelsX(x1_), twipsToPixelsY(y1_));
    const QPoint p2(twipsToPixelsX(x2_), twipsToPixelsY(y2_));
    const int half = borderWidth_ / 2 + 1;
    // The end points may come in any order, so the rectangle is normalized; the margin gives the
    // pen room, which a level or upright line needs most.
    const QRect box = QRect(p1, p2).normalized().adjusted(-half, -half, half, half);
    line->from = p1 - box.topLeft();
    line->to = p2 - box.topLeft();
    line->setGeometry(box);
    line->update();
    updateSight();
}

void Line::setY1(double twips) { setPoints(x1_, twips, x2_, y2_); }
void Line::setX2(double twips) { setPoints(x1_, y1_, twips, y2_); }
void Line::setY2(double twips) { setPoints(x1_, y1_, x2_, twips); }

// All four are stored before the widget is placed, so a new line moves once. The single setters
// come through here with the other three unchanged.
void Line::setPoints(double x1, double y1, double x2, double y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    placeWidget();
}

void Line::setBorderColor(Color color)
{
    borderColor_ = color;
    widget()->update();
}
void Line::setBorderWidth(int pixels)
{
    if (pixels < 1)
        invalidValue();
    borderWidth_ = pixels;
    // A wider pen needs a larger widget, so this places it again where color and style just
    // repaint.
    placeWidget();
}
void Line::setBorderStyle(int style)
{
    borderStyle_ = style;
    widget()->update();
}

// ---- Scroll bars -----------------------------------------------------------------------------------
ScrollBar::ScrollBar(Form* form, bool horizontal)
    : Control(form, new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical), Layer::Windowed)
{
    auto* bar = static_cast<QScrollBar*>(widget());
    bar->setSingleStep(1);
    bar->setPageStep(1);
    applyRange();
    // Kept from the start of a drag, so that its end can tell whether the value moved.
    QObject::connect(bar, &QScrollBar::sliderPressed, bar, [this, bar] { valueAtPress_ = bar->value(); });
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar] {
        if (quiet_)
            return;
        // While the user drags, each step is a Scroll; clicks on the arrows or the track are a
        // Change at once.
        detail::guarded([this, bar] { bar->isSliderDown() ? Scroll() : Change(); });
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, bar, [this, bar] {
        // Dragging from 10 to 14 gives Scroll events on the way and one Change here; dragging back
        // to 10 before letting go gives no Change.
        if (bar->value() != valueAtPress_)
            detail::guarded([this] { Change(); });
    });
}

void ScrollBar::applyRange()
{
    auto* bar = static_cast<QScrollBar*>(widget());
    const int before = bar->value();
    // setRange can push the value into the new range and report it; that signal is muted and
    // Change is raised below instead. With a value of 80 a Max lowered to 50 leaves 50 and raises
    // one Change.
    ++quiet_;
    // VB allows Min above Max, Qt wants them ascending. For Min 100 and Max 0 the range is 0 to
    // 100 and the bar is turned round, so that 100 stays at the Min end.
    bar->setInvertedAppearance(min_ > max_);
    bar->setInvertedControls(min_ > max_);
    bar->setRange(std::min(min_, max_), std::max(min_, max_));
    --quiet_;
    if (bar->value() != before)
        Change();
}

int ScrollBar::min() const { return min_; }
int ScrollBar::max() const { return max_; }

void ScrollBar::setMin(int value)
{
    min_ = value;
    applyRange();
}

void ScrollBar::setMax(int value)
{
    max_ = value;
    applyRange();
}

int ScrollBar::value() const { return static_cast<QScrollBar*>(widget())->value(); }

void ScrollBar::setValue(int value)
{
    // Min may be the larger one, so the bounds are sorted before the test.
    if (value < std::min(min_, max_) || value > std::max(min_, max_))
        invalidValue();
    auto* bar = static_cast<QScrollBar*>(widget());
    if (value == bar->value())
        return;
    // Muted so that the change is raised once, and as Change even while the user holds the slider.
    ++quiet_;
    bar->setValue(value);
    --quiet_;
    Change();
}


// ---- CommonDialog ----------------------------------------------------------------------------------
namespace {
// Raised as a VB run-time error with cdlCancel as its number, by which a program tells a cancel
// from other errors.
[[noreturn]] void cancelled()
{
    throw vb::RuntimeError(QStringLiteral("CommonDialog"), cdlCancel, QStringLiteral("Cancel was selected."));
}
}  // namespace

QString CommonDialog::fileTitle() const { return QFileInfo(fileName_).fileName(); }

QString CommonDialog::showFile(FileDialogRequest::Kind kind)
{
    FileDialogRequest request;
    request.kind = kind;
    request.title = dialogTitle_;
    request.filter = filter_;
    request.filterIndex = filterIndex_;
    request.fileName = fileName_;
    request.initDir = initDir_;
    request.defaultExt = defaultExt_;
    request.flags = flags_;
    const FileDialogAnswer answer = dialogService().fileDialog(request);
    if (!answer.accepted) {
        // With CancelError set this throws before anything is changed, so the file name stays.
        // Without it a cancel clears the name and returns an empty string.
        if (cancelError_)
            cancelled();
        fileName_.clear();
        return QString();
    }
    fileName_ = answer.fileName;
    // The chosen filter is kept, so the next dialog opens with it.
    filterIndex_ = answer.filterIndex;
    return fileName_;
}

QString CommonDialog::showOpen() { return showFile(FileDialogRequest::Open); }
QString CommonDialog::showSave() { return showFile(FileDialogRequest::Save); }

bool CommonDialog::showColor()
{
    const ColorDialogAnswer answer = dialogService().colorDialog({dialogTitle_, color_, flags_});
    // A cancel leaves color_ as it was, whether it is reported by the error or by False.
    if (!answer.accepted) {
        if (cancelError_)
            cancelled();
        return false;
    }
    color_ = answer.color;
    return true;
}

}  // namespace forms
