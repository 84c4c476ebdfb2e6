// What the view, the keyboard and assistive technology get from a list box's entries. Qt's list widget
// is the reference: given the same entries, with the accessible text each had worked out ahead, a list
// box answers every role alike, gives its entries the same flags, is heard alike and ticks the same
// boxes from the keyboard.
#include "probe_forms.h"
#include "platform/forms/testing.h"

#include <QAccessible>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace forms;
namespace t = forms::testing;

namespace {

// A role without an answer becomes "-", which keeps it apart from a role that answers with an
// empty text.
QString shown(const QVariant& value) { return value.isValid() ? value.toString() : QStringLiteral("-"); }

// Each entry's roles and flags as the view reads them.
QStringList entries(const QAbstractItemView& view)
{
    // Each row becomes display text, accessible text, check state, user data and flags, joined by
    // bars: an entry without a check box starts like "O'NEIL & CO|O'NEIL & CO|-|8|", followed by
    // its flags. Reading through the model alone lets the same code serve the list box and the
    // reference widget.
    const QAbstractItemModel* model = view.model();
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, 0);
        out << QStringList{shown(at.data(Qt::DisplayRole)), shown(at.data(Qt::AccessibleTextRole)),
                           shown(at.data(Qt::CheckStateRole)), shown(at.data(Qt::UserRole)),
                           QString::number(model->flags(at).toInt())}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The list's items as assistive technology hears them.
QStringList heard(QWidget* view)
{
    // Asks the accessible interface and not the model, so differences in how a view exposes its
    // items show up as well. Each line holds the role number, the spoken name and those of the
    // three state words that apply.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QStringList out;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        const QAccessible::State state = item->state();
        out << QStringLiteral("%1|%2|%3%4%5")
                   .arg(item->role())
                   .arg(item->text(QAccessible::Name))
                   .arg(state.checkable ? "checkable " : "", state.checked ? "checked " : "", state.selected ? "selected" : "");
    }
    return out;
}

// Adds one reference entry with its spoken text given outright. Without data the user role is left
// unset, so it reads "-" and not "0"; a list box must make the same distinction. The check state
// is set only for check-box entries, because its mere presence gives an item a box. The item
// belongs to the list it is built with.
void addEntry(QListWidget& reference, const QString& text, const QString& heard, bool checkBox,
              std::optional<qlonglong> data = {})
{
    auto* item = new QListWidgetItem(text, &reference);
    item->setData(Qt::AccessibleTextRole, heard);
    if (checkBox)
        item->setCheckState(Qt::Unchecked);
    if (data)
        item->setData(Qt::UserRole, *data);
}

// A name, a long run of spaces, then a code meant to be off to the right. The expected spoken text
// is the name alone. The other entries bound the rule: five spaces in the BOLTS entry leave the
// text whole, while ten before the "x" cut it.
const QString kSmith = QStringLiteral("SMITH, JOHN") + QString(170, QLatin1Char(' ')) + QChar(0x00B7) + QStringLiteral("1002");

// One scenario played on a list box and the result it should match, built by hand in a list
// widget. The log lists the events raised by the code in onList and by the key press together.
struct Case {
    const char* name;
    bool checkBoxes;  // List2, else List1, of the probe: each starts with gamma, alpha, beta
    std::function<void(ListBox&)> onList;
    std::function<void(QListWidget&)> reference;  // the entries as the list widget held them
    int pressSpaceOn;                             // the row the keyboard ticks; -1 none
    QStringList log;
};

const Case kCases[] = {
    {"sorted padded entries with their codes",
     false,
     [](ListBox& list) {
         list.clear();
         list.setSorted(true);
         // Item data must travel with its entry when sorting moves it. The texts go in with 7, 8
         // and 9 and come out as BOLTS 9, O'NEIL 8, SMITH 7. Selecting row 1 afterwards raises one
         // Click.
         list.addItems({kSmith, QStringLiteral("O'NEIL & CO"), QStringLiteral("BOLTS     ") + QChar(0x00B7) + QStringLiteral("B1")},
                       {7, 8, 9});
         list.setListIndex(1);
     },
     [](QListWidget& w) {
         addEntry(w, QStringLiteral("BOLTS     ") + QChar(0x00B7) + QStringLiteral("B1"), QStringLiteral("BOLTS     ") + QChar(0x00B7) + QStringLiteral("B1"), false, 9);
         addEntry(w, QStringLiteral("O'NEIL & CO"), QStringLiteral("O'NEIL & CO"), false, 8);
         addEntry(w, kSmith, QStringLiteral("SMITH, JOHN"), false, 7);
         // The selection flag is needed so that the row is both current and selected, as it is in
         // the list box.
         w.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
     },
     -1,
     {"List1_Click 1"}},
    {"check boxes ticked by code and by the keyboard",
     true,
     [](ListBox& list) {
         list.addItems({QStringLiteral("delta"), QStringLiteral("epsilon")}, {4, 5});
         // Ticking by code raises ItemCheck just as the keyboard does. Choosing row 3 only makes
         // it current; its tick comes from the space key, which is why the log ends with "3 1".
         list.setSelected(0, true);
         t::choose(list, 3);
     },
     [](QListWidget& w) {
         for (const char* name : {"gamma", "alpha", "beta"})
             addEntry(w, QString::fromLatin1(name), QString::fromLatin1(name), true);
         addEntry(w, QStringLiteral("delta"), QStringLiteral("delta"), true, 4);
         addEntry(w, QStringLiteral("epsilon"), QStringLiteral("epsilon"), true, 5);
         w.item(0)->setCheckState(Qt::Checked);
         w.setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
     },
     3,
     {"List2_ItemCheck 0 1", "List2_ItemCheck 3 1"}},
    {"check boxes taken away, then an entry added",
     true,
     [](ListBox& list) {
         list.setSelected(1, true);
         // Dropping the check boxes must also drop the tick on row 1, and without raising another
         // ItemCheck: the log holds only the one from setting it.
         list.setStyle(vbListBoxStandard);
         list.addItem(QStringLiteral("delta"));
     },
     [](QListWidget& w) {
         for (const char* name : {"gamma", "alpha", "beta"}) {
             addEntry(w, QString::fromLatin1(name), QString::fromLatin1(name), false);
             // Entries that lived through the style change lose the user-checkable flag, while one
             // added later keeps the widget item's default flags. The comparison includes flags,
             // so the list box has to reproduce this difference.
             w.item(w.count() - 1)->setFlags(w.item(w.count() - 1)->flags() & ~Qt::ItemIsUserCheckable);
         }
         addEntry(w, QStringLiteral("delta"), QStringLiteral("delta"), false);
     },
     -1,
     {"List2_ItemCheck 1 1"}},
    {"item data set, an entry changed, one removed",
     false,
     [](ListBox& list) {
         // Only the entry at row 1 gets data, so the other must still answer the user role with
         // nothing. None of the three changes may raise an event.
         list.setItemData(1, 42);
         list.setList(0, QStringLiteral("changed") + QString(10, QLatin1Char(' ')) + QStringLiteral("x"));
         list.removeItem(2);
     },
     [](QListWidget& w) {
         addEntry(w, QStringLiteral("changed") + QString(10, QLatin1Char(' ')) + QStringLiteral("x"), QStringLiteral("changed"), false);
         addEntry(w, QStringLiteral("alpha"), QStringLiteral("alpha"), false, 42);
     },
     -1,
     {}},
};

}  // namespace

// Each case gets a new form and a new reference, so nothing carries over. The log is cleared just
// before the list is worked on, both views then get the same key, and model, accessibility and the
// control's own count and selection are compared in turn.
TEST(ListBoxes, AnswerTheViewTheKeyboardAndAssistiveTechnologyAsListWidgetEntries)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        frmProbe f;
        ListBox& list = c.checkBoxes ? f.List2 : f.List1;
        QListWidget reference;
        c.reference(reference);
        f.log.clear();
        c.onList(list);
        auto* view = static_cast<QAbstractItemView*>(list.widget());
        if (c.pressSpaceOn >= 0) {
            QTest::keyClick(view, Qt::Key_Space);
            QTest::keyClick(&reference, Qt::Key_Space);
        }
        EXPECT_EQ(f.log, c.log);
        EXPECT_EQ(entries(*view), entries(reference));
        EXPECT_EQ(heard(view), heard(&reference));
        EXPECT_EQ(list.listCount(), reference.count());
        // For a list with check boxes, selected(i) means ticked; otherwise it means highlighted.
        // The style is read after the scenario has run, because one case switches it.
        for (int i = 0; i < list.listCount(); ++i)
            EXPECT_EQ(list.selected(i), c.checkBoxes && list.style() == vbListBoxCheckbox ? reference.item(i)->checkState() == Qt::Checked
                                                                                           : reference.item(i)->isSelected())
                << i;
    }
}
