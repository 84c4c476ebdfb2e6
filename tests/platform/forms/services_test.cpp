// Message and input boxes, common dialogs, clipboard, shell-open, App and Screen.
#include "probe_forms.h"
#include "platform/forms/testing.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <QTemporaryDir>
#include <QTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// ---- Scripted boxes --------------------------------------------------------------------------------
TEST(Boxes, RecordTitleTextAndIconAndAnswerFromTheScript)
{
    // Requests are kept in the order the boxes were shown, so index 0 below is the message box and
    // indexes 1 and 2 are the two input boxes.
    t::ScriptedBoxes boxes;
    boxes.answerNext(vbYes);
    EXPECT_EQ(MsgBox("Are you sure you want to delete BOLTS?", vbYesNo + vbQuestion, "Delete Confirmation"), vbYes);
    boxes.answerNextInput("42");
    EXPECT_EQ(InputBox("Enter a number:", "Jump", "1"), "42");
    boxes.answerNextInput("");
    EXPECT_EQ(InputBox("Enter a number:", "Jump", "1"), "");  // cancelled

    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked(0).kind, "MsgBox");
    EXPECT_EQ(boxes.asked(0).title, "Delete Confirmation");
    EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to delete BOLTS?");
    EXPECT_EQ(boxes.asked(0).icon(), vbQuestion);
    // The button set sits in the low three bits of the flags and the icon above them. Here vbYesNo
    // + vbQuestion is 4 + 32 = 36, and 36 & 7 gives 4, which is vbYesNo again.
    EXPECT_EQ(boxes.asked(0).buttons & 0x7, vbYesNo);
    EXPECT_EQ(boxes.asked(1).kind, "InputBox");
    EXPECT_EQ(boxes.asked(1).defaultText, "1");
    // Three boxes were shown, so the valid indexes are 0 to 2 and index 3 is the first one out of
    // range.
    EXPECT_THROW(boxes.asked(3), std::out_of_range);
}

struct DefaultAnswerCase {
    const char* name;
    int buttons;
    int answer;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const DefaultAnswerCase& c, std::ostream* os) { *os << c.name; }


class UnscriptedBoxes : public ::testing::TestWithParam<DefaultAnswerCase> {};

TEST_P(UnscriptedBoxes, AnswerTheirDefaultButton)
{
    // No answer is queued here, so the double must work one out from the button flags alone.
    t::ScriptedBoxes boxes;
    EXPECT_EQ(MsgBox("text", GetParam().buttons), GetParam().answer);
}

// The default-button flag picks by position: vbYesNo alone answers with the first button, Yes,
// while adding vbDefaultButton2 moves the answer to the second, No. An icon flag such as
// vbCritical does not change the answer.
const DefaultAnswerCase kDefaultAnswers[] = {
    {"OkOnly", vbOKOnly + vbCritical, vbOK},
    {"YesNo", vbYesNo, vbYes},
    {"YesNoSecondDefault", vbYesNo + vbDefaultButton2, vbNo},
    {"YesNoCancelThirdDefault", vbYesNoCancel + vbDefaultButton3, vbCancel},
    {"RetryCancel", vbRetryCancel, vbRetry},
};

// The case name becomes the last part of the test's name, as in
// Forms/UnscriptedBoxes.AnswerTheirDefaultButton/YesNo, so each name in the table must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Forms, UnscriptedBoxes, ::testing::ValuesIn(kDefaultAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boxes, WithoutATitleTheyTakeTheDefaultTitle)
{
    t::ScriptedBoxes boxes;
    MsgBox("one");
    setDefaultBoxTitle("MORV Pellorin");
    MsgBox("two");
    setDefaultBoxTitle(QString());
    // The title is fixed when a box is shown: the first box came before setDefaultBoxTitle and so
    // carries the application's title, and the later change does not touch its record.
    EXPECT_EQ(boxes.asked(0).title, app().title());
    EXPECT_EQ(boxes.asked(1).title, "MORV Pellorin");
}

// ---- The program's real message box ----------------------------------------------------------------
struct RealBoxCase {
    const char* name;
    int buttons;
    QMessageBox::Icon icon;
    // The test sorts both lists before comparing them, so a wrong order here would go unnoticed;
    // only a missing, extra or misnamed button fails.
    QStringList labels;       // the buttons' texts, in order
    QString press;            // the button the user presses
    int answer;
};
void PrintTo(const RealBoxCase& c, std::ostream* os) { *os << c.name; }


class RealMessageBox : public ::testing::TestWithParam<RealBoxCase> {};

TEST_P(RealMessageBox, ShowsTheIconAndButtonsAndReturnsThePressedOne)
{
    const RealBoxCase& c = GetParam();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels;
    QString title, text;
    // MsgBox blocks until the box is answered, so the answer has to be queued before the call. The
    // zero timer fires inside the box's own event loop, and the captured locals are still alive
    // because MsgBox returns only after that.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        // Button texts may hold a mnemonic mark, so "&Yes" has to become "Yes" before it can match
        // the table.
        for (QAbstractButton* button : box->buttons())
            labels << button->text().remove('&');
        // Pressing waits for a second pass, so that the labels of all the buttons are collected
        // before a click closes the box.
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == c.press)
                button->click();
    });
    // The message holds markup on purpose: the text read back from the box must be the same
    // string, tags included, so MsgBox may neither strip nor escape it.
    EXPECT_EQ(MsgBox("<b>Could not</b> retrieve data.", c.buttons, "PL362 : Retrieval Error"), c.answer);
    EXPECT_EQ(icon, c.icon);
    // The order in which Qt lists the buttons is not part of what is tested. Sorting turns the
    // QuestionYesNo labels into "No", "Yes" on both sides.
    labels.sort();
    QStringList expected = c.labels;
    expected.sort();
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(title, "PL362 : Retrieval Error");
    EXPECT_EQ(text, "<b>Could not</b> retrieve data.");
}

const RealBoxCase kRealBoxes[] = {
    {"Critical", vbCritical, QMessageBox::Critical, {"OK"}, "OK", vbOK},
    {"QuestionYesNo", vbYesNo + vbQuestion, QMessageBox::Question, {"Yes", "No"}, "No", vbNo},
    {"ExclamationOkCancel", vbOKCancel + vbExclamation, QMessageBox::Warning, {"OK", "Cancel"}, "Cancel", vbCancel},
    {"InformationYesNoCancel", vbYesNoCancel + vbInformation, QMessageBox::Information, {"Yes", "No", "Cancel"}, "Yes",
     vbYes},
    {"RetryCancel", vbRetryCancel, QMessageBox::NoIcon, {"Retry", "Cancel"}, "Retry", vbRetry},
};

INSTANTIATE_TEST_SUITE_P(Forms, RealMessageBox, ::testing::ValuesIn(kRealBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boxes, TheRealInputBoxReturnsTheTextOrNothing)
{
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        QString label;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            label = dialog->labelText();
            // Appending to the value already in the field proves two things at once: the default
            // "1" was filled in, and the edited text "17" is what comes back. On Cancel the field
            // holds "17" as well, yet InputBox must return an empty string.
            dialog->setTextValue(dialog->textValue() + "7");
            accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(InputBox("Go to entry number:", "Jump", "1"), accept ? "17" : "");
        EXPECT_EQ(label, "Go to entry number:");
    }
}

// ---- Common dialogs --------------------------------------------------------------------------------
struct DialogCase {
    const char* name;
    // Runs against the fresh double before the dialog is shown and sets up how it will be
    // answered; an empty function leaves the dialog unscripted.
    std::function<void(t::ScriptedDialogs&)> script;
    // Decides how a cancelled dialog reports itself: as an empty result when false, as a runtime
    // error when true.
    bool cancelError;
    QString returned;      // what showOpen returns and FileName holds
    long error;            // 0: none
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }


class FileDialogs : public ::testing::TestWithParam<DialogCase> {};

TEST_P(FileDialogs, ReturnTheChoiceThePatternOrNothing)
{
    const DialogCase& c = GetParam();
    t::ScriptedDialogs dialogs;
    c.script(dialogs);
    CommonDialog cd;
    cd.setFilter("Text File");
    // The dialog starts with a pattern in place of a name. It stays in FileName if the user
    // accepts without choosing, gives way to a chosen path, and is emptied by a cancel.
    cd.setFileName("*.TXT");
    cd.setDialogTitle("Select Import File:");
    cd.setCancelError(c.cancelError);
    // The error is caught by hand because both its number and its description are checked, which
    // EXPECT_THROW alone cannot do. FAIL covers the case where showOpen returns normally.
    if (c.error) {
        try {
            cd.showOpen();
            FAIL() << "no error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_EQ(e.description(), "Cancel was selected.");
        }
    } else {
        EXPECT_EQ(cd.showOpen(), c.returned);
        EXPECT_EQ(cd.fileName(), c.returned);
    }
    // The request is recorded whatever the outcome, cancelled or not. ASSERT stops the test here
    // if the list is empty, since the lines below index into it.
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].kind, FileDialogRequest::Open);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Select Import File:");
    EXPECT_EQ(dialogs.fileDialogs()[0].filter, "Text File");
    // The record holds the name the dialog was opened with, so it is still the pattern even where
    // cd.fileName() has since become the chosen path or an empty string.
    EXPECT_EQ(dialogs.fileDialogs()[0].fileName, "*.TXT");
}

// The two cancelled rows script the same answer and differ only in cancelError. The last row shows
// that a dialog nobody scripted behaves like a cancelled one.
const DialogCase kDialogCases[] = {
    {"Chosen", [](t::ScriptedDialogs& d) { d.chooseFile("/data/in.txt"); }, false, "/data/in.txt", 0},
    {"AcceptedWithoutChoosing", [](t::ScriptedDialogs& d) { d.acceptUnchanged(); }, false, "*.TXT", 0},
    {"Cancelled", [](t::ScriptedDialogs& d) { d.cancelNext(); }, false, "", 0},
    {"CancelledWithCancelError", [](t::ScriptedDialogs& d) { d.cancelNext(); }, true, "", cdlCancel},
    {"Unscripted", [](t::ScriptedDialogs&) {}, false, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Forms, FileDialogs, ::testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommonDialogs, SaveAndColour)
{
    t::ScriptedDialogs dialogs;
    CommonDialog cd;
    // The second argument is the filter the user is taken to have picked, which the dialog must
    // hand on through filterIndex. The title is then the last part of the path, "x.bak".
    dialogs.chooseFile("/backup/x.bak", 2);
    EXPECT_EQ(cd.showSave(), "/backup/x.bak");
    EXPECT_EQ(cd.filterIndex(), 2);
    EXPECT_EQ(cd.fileTitle(), "x.bak");
    EXPECT_EQ(dialogs.fileDialogs()[0].kind, FileDialogRequest::Save);

    dialogs.chooseColor(0x00FF00);
    EXPECT_TRUE(cd.showColor());
    EXPECT_EQ(cd.color(), 0x00FF00);
    EXPECT_FALSE(cd.showColor());  // unscripted: cancelled
    // A cancelled colour dialog leaves the colour chosen before it untouched.
    EXPECT_EQ(cd.color(), 0x00FF00);
    // CancelError covers the colour dialog as well: nothing is scripted for the next call, so it
    // counts as cancelled and now raises an error instead of returning false.
    cd.setCancelError(true);
    EXPECT_THROW(cd.showColor(), vb::RuntimeError);
}

// ---- Clipboard -------------------------------------------------------------------------------------
TEST(Clipboard, TheDoubleKeepsTextAndPicture)
{
    t::MemoryClipboard memory;
    clipboard().setText("ACME\r\nMAIN STREET");
    EXPECT_EQ(clipboard().getText(), "ACME\r\nMAIN STREET");
    QPixmap logo(4, 4);
    logo.fill(Qt::green);
    clipboard().setData(logo);
    // QPixmap has no comparison by content, so both pictures are turned into images, which compare
    // pixel by pixel.
    EXPECT_EQ(memory.picture().toImage(), logo.toImage());
    clipboard().clear();
    EXPECT_EQ(memory.text(), "");
    EXPECT_TRUE(memory.picture().isNull());
    // Only the explicit clear counts; replacing the contents through setText or setData adds
    // nothing to the number.
    EXPECT_EQ(memory.clears(), 1);
}

TEST(Clipboard, TheSystemClipboardRoundTripsText)
{
    // No MemoryClipboard is alive in this test, so the calls reach the clipboard of the Qt
    // platform, whose previous contents are overwritten.
    clipboard().setText("Copy to Clipboard");
    EXPECT_EQ(clipboard().getText(), "Copy to Clipboard");
    clipboard().clear();
    EXPECT_EQ(clipboard().getText(), "");
}

// ---- Shell-open ------------------------------------------------------------------------------------
TEST(ShellOpen, TheDoubleRecordsTheTargets)
{
    t::RecordingShell shell;
    EXPECT_TRUE(shellOpen("https://example.org/"));
    // The double reports success until told otherwise. A target is recorded even when the result
    // is a failure, which is why both appear in the list below.
    shell.setResult(false);
    EXPECT_FALSE(shellOpen("mailto:someone@example.org"));
    EXPECT_EQ(shell.opened(), (QStringList{"https://example.org/", "mailto:someone@example.org"}));
}

TEST(ShellOpen, StartsTheOpenerWithTheTargetAsOneArgumentNeverThroughAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opener = dir.filePath("opener");
    const QString out = dir.filePath("opener.out");
    {
        // The inner scope closes the script before it is started: its text has to be flushed to
        // disk, and Linux refuses to execute a file that is still open for writing.
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes the number of its arguments and the first of them, each on its own
        // line. It writes to a temporary name and renames the file at the end, so once opener.out
        // exists it is complete and the wait below cannot read half of it.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The target holds a space, a semicolon, $( ) and backticks. Split at spaces it would arrive
    // as several arguments, and read by a shell it would create the file "pwned"; the checks at
    // the end rule out both.
    const QString target = QStringLiteral("/tmp/a b; touch %1 $(touch %1) `touch %1`").arg(dir.filePath("pwned"));
    DesktopShell shell(opener);
    EXPECT_EQ(shell.arguments(target), QStringList{target});
    // A target that starts with a dash gets "./" in front, so that the opener takes it as a file
    // name and not as one of its own options.
    EXPECT_EQ(shell.arguments("--help"), QStringList{"./--help"});
    ASSERT_TRUE(shell.open(target));

    // The opener runs as a separate process, so its output is polled for, with events processed
    // meanwhile. The limit of 20 seconds keeps a failed start from hanging the test.
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "the opener never ran";
    // The leading "1" is the argument count, and the rest must be the target, character for
    // character.
    EXPECT_EQ(QString::fromUtf8(result.readAll()), "1\n" + target + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

// A file whose type no program of the desktop opens is refused before anything starts, so that the
// caller can say so; with a program for it, or when the desktop cannot tell, the opener runs.
TEST(ShellOpen, AFileNoProgramOpensIsRefusedSoTheCallerCanSaySo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath("help.pdf");
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // Writes an executable shell script into the temporary directory. The file is closed when the
    // lambda returns, so the script can be run straight away.
    auto script = [&](const QString& name, const QByteArray& body) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script("opener", "touch \"$0.ran\"\n");
    const QByteArray path = qgetenv("PATH");
    // The temporary directory goes in front of the old PATH, so the xdg-mime written for each case
    // is found before an installed one, while touch and the other tools are still found.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);
    struct Case {
        const char* desktop;
        QByteArray xdgMime;  // empty: no xdg-mime at all
        bool opens;
    };
    // xdg-mime is asked with "query filetype" and "query default", so its second argument tells
    // the two apart. The first script names the type but no default program, the second names
    // both, and the third fails on each question, which must not count as a refusal.
    const Case cases[] = {
        {"no viewer", "[ \"$2\" = filetype ] && echo application/pdf\nexit 0\n", false},
        {"a viewer", "[ \"$2\" = filetype ] && echo application/pdf || echo viewer.desktop\n", true},
        {"cannot tell", "exit 5\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        // The marker of the round before has to go, or a case that should be refused would find it
        // and fail.
        QFile::remove(dir.filePath("opener.ran"));
        QFile::remove(dir.filePath("xdg-mime"));
        script("xdg-mime", c.xdgMime);
        DesktopShell shell(dir.filePath("opener"));
        EXPECT_EQ(shell.open(document), c.opens);
        // Only a case that should open has something to wait for; a refusal is decided before open
        // returns, so the marker can be checked at once.
        if (c.opens) {
            QDeadlineTimer deadline(20000);
            while (!QFile::exists(dir.filePath("opener.ran")) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(QFile::exists(dir.filePath("opener.ran")), c.opens);
    }
    // The environment belongs to the whole test process, so the old PATH is put back for the tests
    // that follow.
    qputenv("PATH", path);
}

// The real save dialog: the user's documents folder (or the last folder used) instead of the root,
// no pattern in the name box, and each filter's pattern shown once.
TEST(CommonDialogs, TheSaveDialogOpensInTheDocumentsOrLastFolderWithAnEmptyName)
{
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    struct Seen {
        QString folder, name;
        QStringList filters;
    };
    std::vector<Seen> seen;
    // Queues one answer for the next file dialog: a path to save to, or an empty string to cancel.
    // It must be called before showSave, which blocks until the dialog closes.
    auto answerWith = [&](const QString& file) {
        auto* timer = new QTimer;
        // The timer repeats because the dialog may not be up at the first tick; ticks without one
        // do nothing. The file name and the timer are captured by value, as this lambda has
        // returned by the time they are used, while "seen" outlives the dialog.
        QObject::connect(timer, &QTimer::timeout, timer, [&seen, timer, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The name box is looked up by the object name it has in Qt's own dialog. If it is not
            // found, "?" is recorded, which fails the check for an empty name instead of passing
            // it by accident.
            const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.push_back({dialog->directory().absolutePath(), edit ? edit->text() : QStringLiteral("?"), dialog->nameFilters()});
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(file);
                // accept is a protected slot of QFileDialog, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            }
            // The timer is destroyed later, since its own slot is still running, and stopped now
            // so that it cannot tick again and answer the next dialog.
            timer->deleteLater();
            timer->stop();
        });
        timer->start(10);
    };
    CommonDialog cd;
    cd.setFileName(QStringLiteral("*.csv"));
    // The filter is a list of description and pattern pairs. The first description already shows
    // its pattern and stays as it is; the second, "Text" with "*.txt;*.prn", becomes "Text (*.txt
    // *.prn)".
    cd.setFilter(QStringLiteral("CSV File (*.csv)|*.csv|Text|*.txt;*.prn"));
    cd.setInitDir(QStringLiteral("/"));
    answerWith(chosen.filePath(QStringLiteral("out.csv")));
    EXPECT_EQ(cd.showSave(), chosen.filePath(QStringLiteral("out.csv")));
    // The first save left the chosen path in FileName, so the pattern is set again to give the
    // second dialog the same start. InitDir is still the root, yet the folder of the first save
    // must win.
    cd.setFileName(QStringLiteral("*.csv"));
    answerWith(QString());
    cd.showSave();

    ASSERT_EQ(seen.size(), 2u);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Where the documents folder does not exist, the home directory is expected in its place.
    EXPECT_EQ(seen[0].folder, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    EXPECT_EQ(seen[0].name, "");
    EXPECT_EQ(seen[0].filters, (QStringList{"CSV File (*.csv)", "Text (*.txt *.prn)"}));
    EXPECT_EQ(seen[1].folder, QFileInfo(chosen.path()).absoluteFilePath());
    EXPECT_EQ(seen[1].name, "");
}

// ---- App and Screen --------------------------------------------------------------------------------
TEST(App, PathIsTheProgramFolderWithoutATrailingSlash)
{
    // The variable may already be set for the whole test run, so its value is kept and put back at
    // the end; if it was unset or empty it is left unset.
    const QByteArray saved = qgetenv("PELLORIN_PROGRAM_DIR");
    qputenv("PELLORIN_PROGRAM_DIR", "/opt/pellorin/");
    EXPECT_EQ(app().path(), "/opt/pellorin");
    qunsetenv("PELLORIN_PROGRAM_DIR");
    EXPECT_EQ(app().path(), QCoreApplication::applicationDirPath());
    if (!saved.isEmpty())
        qputenv("PELLORIN_PROGRAM_DIR", saved);
}

TEST(App, VersionAndTexts)
{
    EXPECT_EQ(app().major(), 4);
    EXPECT_EQ(app().minor(), 0);
    EXPECT_EQ(app().revision(), 290);
    EXPECT_FALSE(app().legalCopyright().isEmpty());
    EXPECT_EQ(app().exeName(), "test_platform_forms");
    // The application object is shared by all tests in the process, so the title changed here has
    // to be restored.
    const QString title = app().title();
    app().setTitle("MORV Pellorin");
    EXPECT_EQ(app().title(), "MORV Pellorin");
    app().setTitle(title);
}

TEST(App, PrevInstanceIsTrueWhileAnotherProcessHoldsTheUsersLock)
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath("pellorin.lock");

    t::setInstanceLockFile(lockPath);
    EXPECT_FALSE(app().prevInstance());
    // By now this process holds the lock itself, and asking again must not mistake its own lock
    // for another instance.
    EXPECT_FALSE(app().prevInstance());
    EXPECT_TRUE(QFile::exists(lockPath));  // held for the rest of the process

    // Another holder first (a second QLockFile stands for the other process).
    t::setInstanceLockFile(dir.filePath("other.lock"));
    QLockFile other(dir.filePath("other.lock"));
    // A timeout of 0 tries once without waiting. The lock must be taken before prevInstance is
    // asked, or the application would get it first.
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_TRUE(app().prevInstance());
    other.unlock();
    t::setInstanceLockFile(QString());
}

TEST(Screen, SizeInTwipsOfTheCurrentUnit)
{
    t::ScopedTwipsPerPixel units(12);
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    // With 12 twips to the pixel, a screen 800 pixels wide measures 800 * 12 = 9600 twips.
    EXPECT_EQ(screen().width(), geometry.width() * 12.0);
    EXPECT_EQ(screen().height(), geometry.height() * 12.0);
    EXPECT_EQ(screen().twipsPerPixelX(), 12);
}

TEST(Screen, UnitFollowsTheScreensLogicalDpiUnlessOverridden)
{
    // Zero removes any fixed unit, so the value is worked out from the screen again.
    setTwipsPerPixel(0);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // An inch has 1440 twips, so 96 dpi gives 15 twips per pixel and 120 dpi gives 12; other
    // densities are rounded to the nearest whole number.
    EXPECT_EQ(twipsPerPixelX(), static_cast<int>(std::lround(1440 / dpi)));
}

}  // namespace
