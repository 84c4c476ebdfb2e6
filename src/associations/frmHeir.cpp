/*
 * Presents companies and their associated companies as a tree and lets the user expand it,
 * collapse it, copy it as text or jump to a company. The nodes are added from outside; the code
 * here only reads them and changes their expanded state. Slow actions show a wait notice, let it
 * paint through DoEvents, do the work and hide the notice again. Jumping closes this window and
 * also frmRelative if that exists.
 */
#include "associations/frmHeir.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/frmRelative.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "common/settings.h"

namespace {
constexpr forms::Color kDarkRed = forms::RGB(160, 0, 0);
}  // namespace

// Builds the text from the window's current state: each root gets a line, and its direct children
// follow only if the root is expanded. A collapsed root with five children therefore adds one
// entry line, an expanded one six. Children of children are not written.
void CopyHierarchyToClipboard()
{
    frmHeir& window = forms::get<frmHeir>();
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("COMPANY ASSOCIATION LISTING") + crlf;
    resume([&] {
        // Nodes are numbered from 1, so an empty tree has no node(1) to start from. This return
        // leaves only the lambda, and the title line is still copied.
        if (window.tv1.nodeCount() == 0)
            return;
        for (forms::Node root = window.tv1.node(1); !root.isNothing(); root = root.next()) {
            text += crlf + QStringLiteral("o--- ") + root.text() + crlf;
            if (root.children() > 0 && root.expanded())
                for (forms::Node child = root.child(); !child.isNothing(); child = child.next())
                    text += QStringLiteral("      |-- ") + child.text() + crlf;
        }
    });
    resume([] { forms::clipboard().clear(); });
    resume([&] { forms::clipboard().setText(text); });
    // The notice goes before the message box opens, or it would still say "please wait" behind a
    // finished copy.
    window.HideWaitNotice();
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Hierarchy structure has been copied to your clipboard."), forms::vbInformation,
                      QStringLiteral("Success"));
}

frmHeir::frmHeir()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Label1, Label3, tv1, Command1, Command2, Command3, Command4,
                        Command15, Picture2, Label2);
    setCaption(QStringLiteral("Association Listing"));
    look::MaximiseBoxOnly(*this, true);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    look::SetInnerSize(*this, 10110, 8775);

    band::Header(band::Look::White, Shape1, Picture3, Picture1, picFade, width(), QStringLiteral("HIERARCHY"), 170, width() - 3320);
    Shape1.setWidth(width() + 100);
    look::Caption(Label1, QStringLiteral("Association Listing:"));
    Label1.move(120, 1140);
    look::Caption(Label3, QString());
    Label3.setForeColor(kDarkRed);
    Label3.move(2400, 1140);
    Label3.setVisible(false);

    // The order of these two calls gives the images their numbers, so swapping them would swap the
    // pictures on the nodes.
    ImageList1.add(look::CompanyNode());
    ImageList1.add(look::AssociatedNode());
    tv1.setImageList(&ImageList1);
    tv1.move(120, 1380, width() - 330, height() - 2500);
    tv1.setToolTipText(QStringLiteral("Association tree."));

    look::PictureButton(Command1, QStringLiteral("+"), QStringLiteral("Expand all nodes."));
    look::PictureButton(Command2, QStringLiteral("-"), QStringLiteral("Collapse all nodes."));
    look::PictureButton(Command3, QStringLiteral("GO"), QStringLiteral("Jump to selected record."));
    look::PictureButton(Command4, QStringLiteral("COPY"), QStringLiteral("Copy hierarchy to your clipboard."));
    look::PictureButton(Command15, QStringLiteral("X"), QStringLiteral("Close association listing screen."));
    Command15.setCancel(true);
    const double buttons = height() - 1060;
    Command1.move(120, buttons);
    Command2.move(780, buttons);
    Command3.move(1440, buttons);
    Command4.move(2100, buttons);
    Command15.move(width() - 790, buttons);
    look::WaitNotice(Picture2, Label2, QStringLiteral("Processing request... please wait."));
    // The notice takes its height from Command4 and the label from the notice, so the buttons must
    // be placed first.
    Picture2.move(2820, Command4.top() + 100);
    Label2.move(3120, Picture2.top() + 70);

    Load.connect(this, &frmHeir::Form_Load);
    Resize.connect(this, &frmHeir::Form_Resize);
    Command1.Click.connect(this, &frmHeir::Command1_Click);
    Command2.Click.connect(this, &frmHeir::Command2_Click);
    Command3.Click.connect(this, &frmHeir::Command3_Click);
    Command4.Click.connect(this, &frmHeir::Command4_Click);
    Command15.Click.connect(this, &frmHeir::Command15_Click);
}

void frmHeir::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

// The tree starts at 1380 and is H - 2500 high, so it ends at H - 1120, which is 60 above the
// buttons. The offsets repeat those of the constructor and must change with them.
void frmHeir::Form_Resize()
{
    const double W = width();
    const double H = height();
    resume([&] { tv1.setWidth(W - 330); });
    resume([&] { tv1.setHeight(H - 2500); });
    for (forms::CommandButton* button : {&Command1, &Command2, &Command3, &Command4, &Command15})
        resume([&] { button->setTop(H - 1060); });
    resume([&] { Command15.setLeft(W - 790); });
    resume([&] {
        if (look::LargeFonts())
            Picture1.move(W - 2750, 350);
        else
            Picture1.setLeft(W - 3320);
    });
    resume([&] { Shape1.setWidth(W + 100); });
    // This has to follow the button loop, because it reads the new top of Command4; the label then
    // reads the new top of Picture2.
    resume([&] { Picture2.setTop(Command4.top() + 100); });
    resume([&] { Label2.setTop(Picture2.top() + 70); });
}

void frmHeir::ShowSkipped(int skipped)
{
    // Zero also hides a message left by an earlier fill.
    if (skipped <= 0) {
        Label3.setVisible(false);
        return;
    }
    Label3.setCaption(skipped == 1
                          ? QStringLiteral("1 entry could not be placed in the tree (a missing company or a repeated name).")
                          : QStringLiteral("%1 entries could not be placed in the tree (missing companies or repeated names).")
                                .arg(skipped));
    Label3.setVisible(true);
}

void frmHeir::HideWaitNotice()
{
    resume([&] { Picture2.setVisible(false); });
    resume([&] { Label2.setVisible(false); });
}

// The tree is out of sight while its nodes change, so it is drawn once at the end.
void frmHeir::SetEveryNodeExpanded(bool expanded)
{
    resume([&] { tv1.setVisible(false); });
    resume([&] { Picture2.setVisible(true); });
    resume([&] { Label2.setVisible(true); });
    // Lets the notice be drawn before the loop keeps the thread busy.
    forms::DoEvents();
    // The index runs over the nodes of every level, not just the roots.
    for (int i = 1; i <= tv1.nodeCount(); ++i)
        resume([&] { tv1.node(i).setExpanded(expanded); });
    HideWaitNotice();
    resume([&] { tv1.setVisible(true); });
}

void frmHeir::Command1_Click()
{
    SetEveryNodeExpanded(true);
}

void frmHeir::Command2_Click()
{
    SetEveryNodeExpanded(false);
}

void frmHeir::Command3_Click()
{
    std::optional<QString> chosen;  // none while no company is selected
    resume([&] { chosen = tv1.selectedItem().text(); });
    // The name was copied out of the tree above, so it no longer depends on this window once the
    // closing starts.
    ShowInAllCategories(chosen);
    // peek may give null when there is no such window, hence the tests below.
    frmRelative* associations = forms::holder<frmRelative>().peek();
    // Both windows are hidden and the screen is brought up to date before either is unloaded, so
    // they vanish together. After this window's unload only the local pointer is used.
    resume([&] { hide(); });
    resume([&] {
        if (associations)
            associations->hide();
    });
    forms::DoEvents();
    resume([&] { unload(); });
    resume([&] {
        if (associations)
            associations->unload();
    });
}

void frmHeir::Command4_Click()
{
    resume([&] { Picture2.setVisible(true); });
    resume([&] { Label2.setVisible(true); });
    // Without this the notice would not be painted before the copying starts.
    forms::DoEvents();
    CopyHierarchyToClipboard();
}

void frmHeir::Command15_Click()
{
    resume([&] { hide(); });
    forms::DoEvents();
    unload();
}
