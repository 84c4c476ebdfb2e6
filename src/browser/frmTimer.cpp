/*
 * Counts a call's length in timer ticks and, on request, writes it as a line into the notes. The
 * constructor lays the window out and connects the events with the timer off; Command3 starts it,
 * Command2 switches it off and on, and Command6 stops and clears it. Each tick carries the three
 * counters forward and renders them into Label1. Recording takes that caption, not the counters,
 * so the notes get exactly what the display showed. Recording and closing both clear the counters
 * before the window unloads.
 */
#include "browser/frmTimer.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <optional>
#include <tuple>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Pads to at least two digits without cutting longer values: 7 gives "07", 100 gives "100".
QString twoDigits(int16_t value)
{
    return vb::Format(static_cast<double>(value), QStringLiteral("0#"));
}

}  // namespace

frmTimer::frmTimer()
{
    FORMS_NAME_CONTROLS(picFade, Picture1, Label1, Shape1, Command3, Command2, Command6, Picture2, Command4,
                        Command1, Command5);
    setCaption(QStringLiteral("Call Timer"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 4425, 3090);

    band::Fade(picFade, -60, 0, 4545);
    Picture1.move(120, 225, 4095, 1035);
    Picture1.setBackColor(forms::vbBlack);
    // The label lives inside Picture1, so its position is relative to that box, and hiding the box
    // during a tick hides the digits with it.
    Label1.setContainer(Picture1);
    Label1.move(0, 0, 4035, 975);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.setAlignment(forms::vbCenter);
    Label1.setForeColor(forms::vbWhite);
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setFontSize(48);
    Label1.setFontBold(true);
    Label1.setCaption(QStringLiteral("00:00:00"));
    Label1.setToolTipText(QStringLiteral("The current call timer."));

    Shape1.move(1020, 1350, 2295, 615);
    Shape1.setShape(forms::vbShapeRoundedRectangle);
    Shape1.setBackStyle(forms::vbOpaque);
    Shape1.setBackColor(forms::RGB(192, 192, 192));
    // The buttons are 615 wide and start 720 apart, which leaves gaps of 105. The first starts 120
    // inside the left edge of Shape1 at 1020, and the last ends at 3195, 120 short of its right
    // edge at 3315.
    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, const char*, double>> buttons{
        {&Command3, ">", "Start call timer.", 1140},
        {&Command2, "||", "Pause / resume call timer.", 1860},
        {&Command6, "0", "Reset call timer.", 2580},
    };
    for (const auto& [button, glyph, tip, left] : buttons) {
        button->move(left, 1425, 615, 465);
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 35, 25);
        button->setToolTipText(QString::fromLatin1(tip));
    }
    // Pause only flips the timer, so before the first start it would set the clock running while
    // Command3 still offered to start it.
    Command2.setEnabled(false);

    Picture2.move(-60, 2055, 4545, 105);
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    Command4.move(120, 2220, 580, 420);
    artwork::GlyphButton(Command4, QStringLiteral("^"), 33, 22);
    Command4.setToolTipText(QStringLiteral("Click to move timer to upper, right-hand corner of your screen."));
    Command1.move(780, 2220, 580, 420);
    artwork::GlyphButton(Command1, QStringLiteral("REC"), 33, 22);
    Command1.setToolTipText(QStringLiteral("Record call time to notes."));
    Command5.move(3640, 2220, 580, 420);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 22);
    Command5.setToolTipText(QStringLiteral("Click here to close the call timer."));
    // Makes the Escape key press this button.
    Command5.setCancel(true);

    // The interval is in milliseconds, and Timer1_Timer counts one second for each tick, so
    // changing it alone would make the clock run wrong.
    Timer1.setInterval(1000);
    Timer1.setEnabled(false);

    Load.connect(this, &frmTimer::Form_Load);
    Activate.connect(this, &frmTimer::Form_Activate);
    Timer1.Tick.connect(this, &frmTimer::Timer1_Timer);
    Command3.Click.connect(this, &frmTimer::Command3_Click);
    Command2.Click.connect(this, &frmTimer::Command2_Click);
    Command6.Click.connect(this, &frmTimer::Command6_Click);
    Command4.Click.connect(this, &frmTimer::Command4_Click);
    Command1.Click.connect(this, &frmTimer::Command1_Click);
    Command5.Click.connect(this, &frmTimer::Command5_Click);
}

void frmTimer::Form_Load()
{
    const forms::Picture fade = forms::get<frmMain>().picFade.picture();
    resume([&] { picFade.setPicture(fade); });
    resume([&] { Picture2.setPicture(fade); });
}

void frmTimer::Form_Activate()
{
    // This happens on every activation, so returning to the window takes the focus away from the
    // pause button that Command3_Click chose.
    resume([&] { Command5.setFocus(); });
}

// The display counts ticks, one second each, whatever time has passed between them.
void frmTimer::Timer1_Timer()
{
    // The display is hidden while its text changes. Showing it again is a separate step, so it
    // comes back even if setting the caption fails.
    resume([&] { Picture1.setVisible(false); });
    ++seconds_;
    // Seconds carry before minutes, so one tick can pass through both: 00:59:59 goes to 60
    // seconds, then to 60 minutes and 0 seconds, then to 01:00:00.
    if (seconds_ > 59) {
        ++minutes_;
        seconds_ = 0;
    }
    if (minutes_ > 59) {
        ++hours_;
        minutes_ = 0;
    }
    resume([&] {
        Label1.setCaption(twoDigits(hours_) + QLatin1Char(':') + twoDigits(minutes_) + QLatin1Char(':') +
                          twoDigits(seconds_));
    });
    resume([&] { Picture1.setVisible(true); });
}

void frmTimer::Command3_Click()
{
    resume([&] { Timer1.setEnabled(true); });
    // Command2 must be enabled before it is given the focus below, since a disabled control cannot
    // take it. The counters are not touched: only a reset or closing clears them.
    resume([&] { Command2.setEnabled(true); });
    resume([&] { Command3.setEnabled(false); });
    resume([&] { Command2.setFocus(); });
}

void frmTimer::Command2_Click()
{
    // The counters keep their values while the timer is off, so the count goes on from where it
    // paused.
    resume([&] { Timer1.setEnabled(!Timer1.enabled()); });
}

void frmTimer::Command6_Click()
{
    resume([&] { Timer1.setEnabled(false); });
    zero();
    // The caption is otherwise written only on a tick, and none comes once the timer is off, so
    // the zeros are set here directly.
    resume([&] { Label1.setCaption(QStringLiteral("00:00:00")); });
    resume([&] { Command2.setEnabled(false); });
    resume([&] { Command3.setEnabled(true); });
}

void frmTimer::Command4_Click()
{
    // Lifts the window, 3090 high, wholly above the screen first, so the sideways move is not
    // seen; it then drops in at the top with its right edge on the screen's.
    resume([&] { setTop(-4000); });
    resume([&] { setLeft(forms::screen().width() - width()); });
    resume([&] { setTop(0); });
    resume([&] {
        if (Command2.enabled())
            Command2.setFocus();
    });
}

void frmTimer::Command1_Click()
{
    frmMain& main = forms::get<frmMain>();
    // Without a company name nothing is recorded, and the window stays open with its count intact.
    if (vb::Trim(main.Label2.caption()).isEmpty())
        return;
    // The company's notes are the default, and they stay the target when no contact form is open
    // or asking for it fails.
    forms::TextBox* notes = &main.Text1;
    resume([&] {
        if (const std::optional<ShownContactForm> contact = PeopleListHooks().shownContactForm())
            notes = contact->notes;
    });
    const HostContext& host = Host();
    resume([&] {
        const QString line = vb::Format(QDateTime::currentDateTime(), host.strDateFormat + QStringLiteral(" hh:mm am/pm")) +
                             QStringLiteral(" : ") + host.strUserFullName + QStringLiteral(" - Recorded call time ") +
                             Label1.caption();
        const QString text = notes->text();
        notes->setText(text.isEmpty() ? line + kCrLf : text + kCrLf + line);
    });
    zero();
    unload();
}

void frmTimer::Command5_Click()
{
    zero();
    unload();
}

// Clears the counters only. The caption, the timer and the buttons are left to the caller, as
// Command6_Click shows.
void frmTimer::zero()
{
    seconds_ = 0;
    minutes_ = 0;
    hours_ = 0;
}
