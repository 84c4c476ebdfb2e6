/*
 * Puts the forms' combo box and list box on top of Qt's model/view, so that code sees VB
 * properties, events and error numbers while Qt draws and takes the input. Each control keeps its
 * entries in one array inside a model of its own, and the accessors reach that model by casting
 * the control's widget. Changes from code go through the control, which raises the VB event itself
 * where there is one; user actions arrive as Qt signals and are passed on inside detail::guarded.
 * In the list box the counter quiet_ is above zero while code changes the model or the selection,
 * and the signal handlers then stay silent. Sorted insertion, bulk adding and setSorted share one
 * comparison, compareListText, so they agree on the order.
 */
#include "platform/forms/internal.h"
#include "platform/vb/collation.h"
#include "platform/vb/error.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QAbstractListModel>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

namespace forms {

// ---- Sorting as a Windows list sorts ---------------------------------------------------------------
namespace {
// Binary search over the entries where they are: copying them on every insert made filling a
// sorted list of many entries quadratic.
template <class TextAt>
int sortedPosition(int count, TextAt textAt, const QString& item)
{
    // The answer is the first position whose entry sorts after the item, so an equal item goes
    // behind its equals. Adding "b" to a, b, b, c looks at position 2 (not less, low = 3), then at
    // 3 (less, high = 3) and answers 3. An empty list answers 0. The entries must already be in
    // order, or the position means nothing.
    int low = 0, high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (compareListText(item, textAt(mid)) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The order in which entries added in one step go into a sorted list: a stable sort, so that equal
// entries keep the order they came in, as adding them one by one leaves them. Each entry's key is
// made once; the whole texts are compared only where the keys cannot tell.
std::vector<qsizetype> sortedOrder(const QStringList& items)
{
    const auto count = static_cast<std::size_t>(items.size());
    // Holds positions in `items`, not texts: for "c", "a", "b" the result is 1, 2, 0, so a caller
    // can fetch item data by the same position.
    std::vector<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::vector<vb::TextKey> keys(count);
    // Marks the items AsciiTextKey could make a key for; a key is compared only when both sides
    // have one.
    std::vector<uint8_t> keyed(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed[i] = vb::AsciiTextKey(items[static_cast<qsizetype>(i)], keys[i]);
    const auto before = [&](qsizetype a, qsizetype b) {
        const auto ka = static_cast<std::size_t>(a), kb = static_cast<std::size_t>(b);
        if (keyed[ka] && keyed[kb]) {
            // Equal keys do not prove equal texts, so a result of 0 falls through to the whole
            // comparison.
            if (const int c = std::memcmp(keys[ka].data(), keys[kb].data(), keys[ka].size()); c != 0)
                return c < 0;
        }
        return compareListText(items[a], items[b]) < 0;
    };
    // Items often come in order already, and one pass then settles it without a sort.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    return order;
}

[[noreturn]] void invalidValue()
{
    detail::raiseError(vb::err::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}
[[noreturn]] void invalidCall()
{
    detail::raiseError(vb::err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}
[[noreturn]] void invalidIndex()
{
    detail::raiseError(381, QStringLiteral("Invalid property array index"));
}

// What an entry shows: a list pads an entry with blanks to push a key out of sight, and assistive
// technology reads only what is seen.
QString visibleEntryText(const QString& text)
{
    // Cuts at the first run of eight or more blanks: "Smith", ten blanks and "42" gives "Smith",
    // while a gap of seven blanks stays in the text. An entry that begins with such a run gives an
    // empty text.
    static const QRegularExpression padding(QStringLiteral(" {8,}"));
    const auto match = padding.match(text);
    return (match.hasMatch() ? text.left(match.capturedStart()) : text).trimmed();
}

// Sets the colours under both pairs of roles, because entry fields and item views paint with Base
// and Text, while a combo box without an edit field may be painted as a button.
void setRoles(QWidget* widget, Color back, Color fore)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, toQColor(back));
    palette.setColor(QPalette::Text, toQColor(fore));
    palette.setColor(QPalette::Button, toQColor(back));
    palette.setColor(QPalette::ButtonText, toQColor(fore));
    widget->setPalette(palette);
}
}  // namespace

int compareListText(const QString& a, const QString& b)
{
    return vb::CompareText(QStringView(a), QStringView(b));
}

// ---- ComboBox --------------------------------------------------------------------------------------
class ComboWidget : public QComboBox {
public:
    // Runs while the ComboBox that owns it is still being constructed (it is created in the
    // argument to the Control constructor), so it may store the owner but must not call or read
    // it.
    explicit ComboWidget(ComboBox* owner) : owner_(owner) { detail::setAccessibleRole(this, QAccessible::ComboBox); }

    void showPopup() override
    {
        if (owner_->locked_)
            return;
        // DropDown comes before the popup opens, so that a handler can still fill or change the
        // list that is about to be shown. A locked combo box raises no DropDown, as it does not
        // open.
        detail::guarded([this] { owner_->DropDown(); });
        QComboBox::showPopup();
        // Done after the base class has opened the popup, since opening sets a size of its own.
        // The popup ends up dropDownHeight_ high whatever it was before: with 200 set, a popup of
        // 120 gives min(200, max(120, 200)) = 200, and one of 300 gives min(200, 300) = 200. With
        // 0 Qt's height stays.
        if (owner_->dropDownHeight_ > 0) {
            QWidget* popup = view()->window();
            popup->resize(popup->width(), std::min(owner_->dropDownHeight_, std::max(popup->height(), owner_->dropDownHeight_)));
        }
    }

private:
    ComboBox* owner_;
};

namespace {

// Whether an index names one of a flat list's `rows` entries.
bool isEntry(const QModelIndex& index, int rows)
{
    // The models are flat, so an index with a parent or in another column names nothing, and the
    // row is checked against the present count because a view may hold an index from before a
    // removal.
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() < rows;
}

// A combo box's entries: their texts and item data in one array. Qt's standard model keeps an object
// per entry and announces every insertion, which made filling a list of 100,000 names slow; here a
// whole list is set in one step.
class ComboModel : public QAbstractListModel {
public:
    struct Entry {
        QString text;
        QVariant data;  // ItemData
    };

    explicit ComboModel(QObject* parent) : QAbstractListModel(parent) {}

    const std::vector<Entry>& entries() const { return entries_; }
    // Replaces everything under one model reset. A reset does not keep the combo box's current
    // entry or its edit text, so a caller that wants them back must save them before and set them
    // afterwards.
    void setEntries(std::vector<Entry> entries)
    {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }

    // QComboBox reads its texts and item data through these roles. The accessible text is the
    // entry without its padded-out tail, while the text itself stays complete for code that reads
    // the hidden key.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!contains(index))
            return {};
        const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return entry.text;
        if (role == Qt::AccessibleTextRole)
            return visibleEntryText(entry.text);
        if (role == Qt::UserRole)
            return entry.data;
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!contains(index))
            return false;
        Entry& entry = entries_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            entry.text = value.toString();
        else if (role == Qt::UserRole)
            entry.data = value;
        else
            return false;
        emit dataChanged(index, index, {role});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return contains(index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // QComboBox::insertItem adds an empty row here and then fills it through setData; without this
    // override and removeRows, inserting, removing and clearing through the widget would do
    // nothing. The range is checked before beginInsertRows, because a begin call must be followed
    // by the change it announces.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || count < 1 || row < 0 || row > rowCount())
            return false;
        beginInsertRows(parent, row, row + count - 1);
        entries_.insert(entries_.begin() + row, static_cast<std::size_t>(count), Entry{});
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        entries_.erase(entries_.begin() + row, entries_.begin() + row + count);
        endRemoveRows();
        return true;
    }

private:
    bool contains(const QModelIndex& index) const { return isEntry(index, rowCount()); }

    std::vector<Entry> entries_;
};

// These casts hold only for a control whose widget is a ComboWidget with a ComboModel set on it;
// the constructor sets the model before anything else uses it.
QComboBox* comboOf(const Control* control) { return static_cast<QComboBox*>(control->widget()); }
ComboModel* modelOf(const Control* control) { return static_cast<ComboModel*>(comboOf(control)->model()); }

bool inListOrder(const std::vector<ComboModel::Entry>& entries)
{
    return std::is_sorted(entries.begin(), entries.end(),
                          [](const auto& x, const auto& y) { return compareListText(x.text, y.text) < 0; });
}

}  // namespace

ComboBox::ComboBox(Form* form, int style) : Control(form, new ComboWidget(this), Layer::Windowed)
{
    auto* combo = comboOf(this);
    combo->setModel(new ComboModel(combo));
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setUniformItemSizes(true);  // a drop-down of many entries opens without measuring each
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The signal `activated` comes from the user's choice only, not from setCurrentIndex, so
    // selecting an entry from code does not arrive here as a second Click.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) {
        detail::guarded([this, index] { userChose(index); });
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    setStyle(style);
    updateAccessibility();
}

void ComboBox::colorsChanged() { setRoles(widget(), backColor(), foreColor()); }

void ComboBox::setStyle(int style)
{
    if (style < vbComboDropDown || style > vbComboDropdownList)
        invalidValue();
    auto* combo = comboOf(this);
    // Must be read before style_ changes, because listIndex() answers from the combo box in one
    // style and from editIndex_ in the others.
    const int index = listIndex();
    style_ = style;
    const bool editable = style != vbComboDropdownList;
    // Both other styles have an edit field, so moving between those two stops here with style_
    // already stored and the present line edit kept.
    if (editable == combo->isEditable())
        return;
    ++quiet_;
    // Turning editing on makes a new QLineEdit, so everything tied to the field (the read-only
    // state, the event bridge, the textEdited connection) is set up again on each switch.
    combo->setEditable(editable);
    if (editable) {
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        line->setReadOnly(locked_);
        bridge().watch(line);
        // Sent for the user's typing only, not for setText. Once the user has typed, the text no
        // longer stands for an entry, so ListIndex becomes -1 before Change is raised and the
        // handler already sees it.
        QObject::connect(line, &QLineEdit::textEdited, line, [this] {
            editIndex_ = -1;
            detail::guarded([this] { Change(); });
        });
        editIndex_ = index;
    }
    combo->setCurrentIndex(index);
    --quiet_;
    updateAccessibility();
}

void ComboBox::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted_ || listCount() < 2)
        return;
    ComboModel* model = modelOf(this);
    std::vector<ComboModel::Entry> entries = model->entries();
    // Sorts whole entries, so item data moves with its text, and entries that compare equal keep
    // their order.
    if (!inListOrder(entries))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& x, const auto& y) { return compareListText(x.text, y.text) < 0; });
    const QString text = this->text();
    ++quiet_;
    model->setEntries(std::move(entries));
    --quiet_;
    // Sorting drops the selection, as positions no longer mean what they did, but what stands in
    // an edit field is kept: setting the index to -1 empties the field, hence the text is put back
    // after it. A list of fewer than two entries returned earlier and keeps its selection.
    selectSilently(-1);
    if (style_ != vbComboDropdownList)
        comboOf(this)->setEditText(text);
}

void ComboBox::selectSilently(int index)
{
    auto* combo = comboOf(this);
    ++quiet_;
    combo->setCurrentIndex(index);
    // Keeps the second record of the selection in step; listIndex() reads editIndex_ when there is
    // an edit field and would otherwise answer the old entry.
    if (combo->isEditable())
        editIndex_ = index;
    --quiet_;
}

void ComboBox::addItem(const QString& item, int index)
{
    auto* combo = comboOf(this);
    const int count = combo->count();
    int pos = count;
    // A sorted list ignores `index` and places the item itself. Otherwise -1 appends, 0 to count
    // inserts, and anything else is an error raised before quiet_ is touched, so that the counter
    // stays balanced.
    if (sorted_) {
        pos = sortedPosition(count, [combo](int i) { return combo->itemText(i); }, item);
    } else if (index >= 0) {
        if (index > count)
            invalidCall();
        pos = index;
    } else if (index < -1) {
        invalidCall();
    }
    const int selected = listIndex();
    const QString text = this->text();
    ++quiet_;
    combo->insertItem(pos, item);
    // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves it to 3 and
    // one at 3 leaves it at 2. No selection (-1) is below every position and stays -1; it has to
    // be set again because QComboBox selects the first entry added to an empty list by itself.
    const int keep = selected >= pos ? selected + 1 : selected;
    combo->setCurrentIndex(keep);
    if (combo->isEditable()) {
        editIndex_ = keep;
        // Comes after setCurrentIndex, which writes the entry's text into the field and would wipe
        // out what the user has typed.
        combo->setEditText(text);
    }
    --quiet_;
    newIndex_ = pos;
}

void ComboBox::addItems(const QStringList& items)
{
    if (items.isEmpty())
        return;
    ComboModel* model = modelOf(this);
    // A reference into the model, valid until setEntries replaces the array; the new array is
    // therefore built completely before that call.
    const std::vector<ComboModel::Entry>& old = model->entries();
    if (sorted_ && !inListOrder(old)) {
        // An entry changed in place has put the list out of order: only adding one by one finds the
        // places the binary search would.
        for (const QString& item : items)
            addItem(item);
        return;
    }
    const int selected = listIndex();
    const QString text = this->text();
    std::vector<ComboModel::Entry> entries;
    entries.reserve(old.size() + static_cast<std::size_t>(items.size()));
    // `keep` follows the selected entry to its new position, and `last` finds where the final item
    // of `items` lands, which is the NewIndex that adding one by one would leave.
    int keep = selected;
    int last = -1;
    if (!sorted_) {
        entries = old;
        for (const QString& item : items)
            entries.push_back({item, {}});
        last = static_cast<int>(entries.size()) - 1;
    } else {
        // Each entry goes after those equal to it, old or added before it, as one by one.
        const std::vector<qsizetype> order = sortedOrder(items);
        // A merge of two ordered sequences in one pass. With old entries A and C, C selected, and
        // items D, B: A is copied, B lands at 1 (the last item given, so last = 1), C is copied to
        // 2 (keep = 2), then D follows. The comparison with >= lets equal old entries go first.
        std::size_t i = 0;
        for (const qsizetype added : order) {
            for (; i < old.size() && compareListText(items[added], old[i].text) >= 0; ++i) {
                if (static_cast<int>(i) == selected)
                    keep = static_cast<int>(entries.size());
                entries.push_back(old[i]);
            }
            if (added == items.size() - 1)
                last = static_cast<int>(entries.size());
            entries.push_back({items[added], {}});
        }
        // Old entries that sort after the last new one are still to be copied, and the selected
        // one may be among them.
        for (; i < old.size(); ++i) {
            if (static_cast<int>(i) == selected)
                keep = static_cast<int>(entries.size());
            entries.push_back(old[i]);
        }
    }
    auto* combo = comboOf(this);
    ++quiet_;
    model->setEntries(std::move(entries));
    combo->setCurrentIndex(keep);
    if (combo->isEditable()) {
        editIndex_ = keep;
        combo->setEditText(text);
    }
    --quiet_;
    newIndex_ = last;
}

void ComboBox::removeItem(int index)
{
    auto* combo = comboOf(this);
    if (index < 0 || index >= combo->count())
        invalidCall();
    const int selected = listIndex();
    const QString text = this->text();
    ++quiet_;
    combo->removeItem(index);
    // With entry 3 selected, removing 1 gives 2, removing 5 leaves 3 and removing 3 itself gives
    // -1. In an edit field the text remains even when its entry is gone.
    const int keep = selected == index ? -1 : selected > index ? selected - 1 : selected;
    combo->setCurrentIndex(keep);
    if (combo->isEditable()) {
        editIndex_ = keep;
        combo->setEditText(text);
    }
    --quiet_;
}

void ComboBox::clear()
{
    auto* combo = comboOf(this);
    ++quiet_;
    combo->clear();
    // Typed text belongs to no entry, so emptying the list is not relied on to empty the field.
    if (combo->isEditable())
        combo->setEditText(QString());
    editIndex_ = -1;
    --quiet_;
}

QString ComboBox::list(int index) const
{
    auto* combo = comboOf(this);
    // Reading outside the list answers an empty text, whereas setList raises error 381 for the
    // same index.
    return index >= 0 && index < combo->count() ? combo->itemText(index) : QString();
}

void ComboBox::setList(int index, const QString& item)
{
    auto* combo = comboOf(this);
    if (index < 0 || index >= combo->count())
        invalidIndex();
    // The entry stays where it is even in a sorted list, which can put the list out of order;
    // addItems checks for that before it merges.
    combo->setItemText(index, item);
}

int ComboBox::listCount() const { return comboOf(this)->count(); }

int ComboBox::listIndex() const
{
    // With an edit field the combo box's own current index does not follow the typing, so
    // editIndex_ holds the answer there: the chosen or matched entry, or -1 once the user has
    // edited the text.
    return style_ == vbComboDropdownList ? comboOf(this)->currentIndex() : editIndex_;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= listCount())
        invalidValue();
    // Click is raised even if the entry was already selected; only -1, which clears the selection,
    // raises nothing.
    selectSilently(index);
    if (index >= 0)
        Click();
}

QString ComboBox::text() const
{
    auto* combo = comboOf(this);
    if (combo->isEditable())
        return combo->currentText();
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

int ComboBox::findExact(const QString& text) const
{
    // Texts of other lengths never match; ASCII characters are compared in place, from the end,
    // where names in a long list differ most; the whole comparison only from a character beyond ASCII.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    const std::vector<ComboModel::Entry>& entries = modelOf(this)->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i].text;
        if (entry.size() != text.size())
            continue;
        // `k` counts the characters not yet matched. "Miller" against "MILLER" runs down to 0 and
        // matches; "Anna" against "Anne" stops at 4 with two ASCII characters, which rules the
        // entry out at once. The first matching entry wins, and an empty text matches the first
        // empty entry.
        qsizetype k = text.size();
        while (k > 0) {
            const char16_t a = entry[k - 1].unicode(), b = text[k - 1].unicode();
            if (a >= 0x80 || b >= 0x80 || lower(a) != lower(b))
                break;
            --k;
        }
        // Stopped at a character beyond ASCII on either side: the quick folding cannot judge it,
        // so the whole texts are compared without regard to case.
        if (k == 0 || (entry[k - 1].unicode() >= 0x80 || text[k - 1].unicode() >= 0x80)) {
            if (k == 0 || entry.compare(text, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
    }
    return -1;
}

void ComboBox::setText(const QString& text)
{
    const int index = findExact(text);
    // Without an edit field the text can only choose an existing entry, which counts as a click; a
    // text not in the list is error 383.
    if (style_ == vbComboDropdownList) {
        if (index < 0)
            detail::raiseError(383, QStringLiteral("'Text' property is read-only"));
        selectSilently(index);
        Click();
        return;
    }
    auto* combo = comboOf(this);
    ++quiet_;
    combo->setCurrentIndex(index);
    // Set after the index, so the field shows the caller's spelling: given "smith" with an entry
    // "Smith", ListIndex points to that entry while Text reads "smith".
    combo->setEditText(text);
    editIndex_ = index;
    --quiet_;
    Change();
}

long ComboBox::itemData(int index) const
{
    if (index < 0 || index >= listCount())
        invalidIndex();
    // An entry whose item data was never set holds an invalid QVariant, which converts to 0.
    return static_cast<long>(comboOf(this)->itemData(index).toLongLong());
}

void ComboBox::setItemData(int index, long data)
{
    if (index < 0 || index >= listCount())
        invalidIndex();
    comboOf(this)->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

void ComboBox::setLocked(bool locked)
{
    locked_ = locked;
    // There is a line edit only while the combo box is editable; setStyle applies locked_ to one
    // made later.
    if (QLineEdit* line = comboOf(this)->lineEdit())
        line->setReadOnly(locked);
}

// Zero, and any negative value turned into zero, leaves the popup at the height Qt gives it.
void ComboBox::setDropDownHeight(int pixels) { dropDownHeight_ = std::max(0, pixels); }

int ComboBox::selStart() const
{
    QLineEdit* line = comboOf(this)->lineEdit();
    if (!line)
        return 0;
    // With a selection the cursor may stand at either end of it, so its start is asked for
    // separately.
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
}

void ComboBox::setSelStart(int start)
{
    if (start < 0)
        invalidValue();
    if (QLineEdit* line = comboOf(this)->lineEdit())
        line->setCursorPosition(std::min<int>(start, static_cast<int>(line->text().size())));
}

int ComboBox::selLength() const { return static_cast<int>(selText().size()); }

void ComboBox::setSelLength(int length)
{
    if (length < 0)
        invalidValue();
    if (QLineEdit* line = comboOf(this)->lineEdit()) {
        const int start = selStart();
        // The length is cut to what follows the start: in a text of 5 characters with the start at
        // 3, a length of 10 selects 2.
        line->setSelection(start, std::min(length, std::max(0, static_cast<int>(line->text().size()) - start)));
    }
}

QString ComboBox::selText() const
{
    QLineEdit* line = comboOf(this)->lineEdit();
    return line ? line->selectedText() : QString();
}

void ComboBox::onUserKeyText(int& keyAscii)
{
    if (locked_)
        keyAscii = 0;
}

void ComboBox::userChose(int index)
{
    if (locked_ || index < 0 || index >= listCount())
        return;
    auto* combo = comboOf(this);
    // Both records of the selection are updated before Click, so the handler reads the new
    // ListIndex and Text.
    ++quiet_;
    combo->setCurrentIndex(index);
    editIndex_ = index;
    --quiet_;
    Click();
}

// ---- ListBox ---------------------------------------------------------------------------------------
namespace {
// A list box's entries: text, item data and check mark in one array. Qt's list widget keeps an
// object per entry with a value per role, which made filling a list of 100,000 companies slow; the
// entries here answer the view as those objects did (their flags, their roles).
class ListModel : public QAbstractListModel {
public:
    struct Entry {
        QString text;
        qlonglong data = 0;
        bool hasData = false;        // ItemData never set reads as 0, without a value for the role
        bool userCheckable = true;   // as a new list widget entry is
        bool hasCheck = false;       // a check box shown
        bool checked = false;
    };

    explicit ListModel(QObject* parent) : QAbstractListModel(parent) {}

    int count() const { return static_cast<int>(entries_.size()); }
    // Not range-checked, and a write through it announces nothing: the caller checks the row first
    // and calls changed() afterwards so that the view repaints.
    Entry& at(int row) { return entries_[static_cast<std::size_t>(row)]; }
    const Entry& at(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    QModelIndex indexOf(int row) const { return index(row, 0); }

    // The rows must be announced before the array changes and closed after it, because the view
    // and the selection model adjust their own positions between the two calls. An empty batch
    // would announce a range that ends before it starts, hence the early return.
    void insert(int row, std::vector<Entry> entries)
    {
        if (entries.empty())
            return;
        beginInsertRows(QModelIndex(), row, row + static_cast<int>(entries.size()) - 1);
        entries_.insert(entries_.begin() + row, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        endInsertRows();
    }
    void remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
    void reset(std::vector<Entry> entries)
    {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }
    const std::vector<Entry>& entries() const { return entries_; }
    // Needs at least one entry, with `first` and `last` both in the list.
    void changed(int first, int last) { emit dataChanged(index(first, 0), index(last, 0)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : count(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!contains(index))
            return {};
        const Entry& entry = at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return entry.text;
        case Qt::AccessibleTextRole: return visibleEntryText(entry.text);
        case Qt::CheckStateRole: return entry.hasCheck ? QVariant(static_cast<int>(entry.checked ? Qt::Checked : Qt::Unchecked)) : QVariant();
        case Qt::UserRole: return entry.hasData ? QVariant::fromValue(entry.data) : QVariant();
        default: return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!contains(index))
            return false;
        Entry& entry = at(index.row());
        // a value set again is no change, and no one hears of it
        if (role == Qt::CheckStateRole) {
            const bool checked = value.toInt() == Qt::Checked;
            if (entry.hasCheck == value.isValid() && entry.checked == checked)
                return true;
            // An invalid value takes the check box away; a valid one shows it, checked or not.
            entry.hasCheck = value.isValid();
            entry.checked = checked;
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (entry.text == value.toString())
                return true;
            entry.text = value.toString();
        } else {
            // Item data is not taken here; setItemData writes it straight into the entry.
            return false;
        }
        emit dataChanged(index, index, {role});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!contains(index))
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
        if (at(index.row()).userCheckable)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }

private:
    bool contains(const QModelIndex& index) const { return isEntry(index, count()); }

    std::vector<Entry> entries_;
};

QListView* listOf(const Control* control) { return static_cast<QListView*>(control->widget()); }
ListModel* entriesOf(const Control* control) { return static_cast<ListModel*>(listOf(control)->model()); }

// Stands between the mouse and the list, after MouseDown and MouseUp are raised: a Windows list box
// selects with the left button only, so the others never reach the list. Notes each left press
// before the list reacts to it.
class ListMouse : public QObject {
public:
    explicit ListMouse(std::function<void()> onLeftPress) : onLeftPress_(std::move(onLeftPress)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Returning true ends the event here. A left double-click passes, but is not noted as
            // a press.
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return true;
            if (event->type() == QEvent::MouseButtonPress)
                onLeftPress_();
            return false;
        }
        case QEvent::MouseMove: {
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            // Dragging with only other buttons down is held back, since the list could otherwise
            // select along the way; a move with no button, or with the left one among those held,
            // goes through.
            return buttons != Qt::NoButton && !(buttons & Qt::LeftButton);
        }
        default: return false;
        }
    }

private:
    std::function<void()> onLeftPress_;
};

// Draws an entry as a Windows list box does: a tab moves to the next stop, 32 dialog units apart
// (eight average characters of the list's font), and an entry too long for the list is cut at its
// edge rather than shortened with an ellipsis. Lists line their columns up with tabs.
class ListEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = item.text;
        // Asked for while the option still has its text, because the style lays the entry out by
        // it.
        QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        area.adjust(margin, 0, -margin, 0);
        // With the text removed, the style draws just the background, the check box and the focus;
        // the text is then drawn once, below, with the list's own tab stops.
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        QTextLayout layout(text, item.font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::NoWrap);
        textOption.setTabStopDistance(detail::listTabStop(item.font));
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Far wider than any list, so the layout never shortens the line; the clip rectangle cuts
        // it at the edge.
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
        if (!line.isValid())
            return;
        const bool selected = item.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // The painter is shared with the entries drawn next, so the clip and the pen must not
        // outlive this one.
        painter->save();
        painter->setClipRect(area);
        painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - line.height()) / 2));
        painter->restore();
    }
};
}  // namespace

qreal detail::listTabStop(const QFont& font)
{
    // Windows' dialog unit is a quarter of the font's average character, measured over the alphabet.
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The alphabet's 52 letters divided by 26 give twice the average width, and adding 1 before
    // halving rounds it to the nearest pixel. An advance of 312 gives 12, then 13 / 2 = 6, and a
    // stop of 32 * 6 / 4 = 48 pixels; an advance of 338 gives 13, then 7, and a stop of 56.
    const int average = (QFontMetrics(font).horizontalAdvance(alphabet) / 26 + 1) / 2;
    return 32 * average / 4.0;
}

ListBox::ListBox(Form* form) : Control(form, new QListView, Layer::Windowed)
{
    auto* list = listOf(this);
    auto* model = new ListModel(list);
    list->setModel(model);
    list->setItemDelegate(new ListEntryDelegate(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    // Filters run last-installed first: the bridge raises the VB events before the list sees anything.
    auto* mouse = new ListMouse([this] { changesAtPress_ = changes_; });
    mouse->setParent(list);
    list->viewport()->installEventFilter(mouse);
    bridge().watch(list->viewport());
    takeFocusFromLeftPressOnly();
    // Connected after setModel, which gives the view a new selection model. changes_ also counts
    // changes made under quiet_; only the Click is held back.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [this] {
        ++changes_;
        if (!quiet_)
            detail::guarded([this] { Click(); });
    });
    QObject::connect(list, &QAbstractItemView::pressed, list, [this](const QModelIndex&) {
        // A press on the entry already selected changes nothing, yet it is a click.
        if (changesAtPress_ == changes_)
            detail::guarded([this] { Click(); });
        changesAtPress_ = -1;
    });
    // Only a change the code did not make is the user's: a check mark set by mouse or key.
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, [this](const QModelIndex& first, const QModelIndex&) {
        if (!quiet_ && style_ == vbListBoxCheckbox)
            detail::guarded([this, row = first.row()] { ItemCheck(row); });
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
}

void ListBox::colorsChanged() { setRoles(widget(), backColor(), foreColor()); }

void ListBox::setStyle(int style)
{
    style_ = style;
    ListModel* model = entriesOf(this);
    if (model->count() == 0)
        return;
    for (int i = 0; i < model->count(); ++i) {
        ListModel::Entry& entry = model->at(i);
        // Changing the style takes the check marks off in either direction. The entries are
        // written directly and announced once as a range, under quiet_, so that no ItemCheck is
        // raised for them.
        entry.userCheckable = style_ == vbListBoxCheckbox;
        entry.hasCheck = style_ == vbListBoxCheckbox;
        entry.checked = false;
    }
    ++quiet_;
    model->changed(0, model->count() - 1);
    --quiet_;
}

void ListBox::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted_ || listCount() < 2)
        return;
    ListModel* model = entriesOf(this);
    ++quiet_;
    std::vector<ListModel::Entry> entries = model->entries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return compareListText(x.text, y.text) < 0; });
    // The reset drops the selection, even if the entries were in order already; item data and
    // check marks move with their entries.
    model->reset(std::move(entries));
    --quiet_;
}

void ListBox::setMultiSelect(int mode)
{
    multiSelect_ = mode;
    listOf(this)->setSelectionMode(mode == vbMultiSelectSimple     ? QAbstractItemView::MultiSelection
                                   : mode == vbMultiSelectExtended ? QAbstractItemView::ExtendedSelection
                                                                   : QAbstractItemView::SingleSelection);
}

void ListBox::addItem(const QString& text, int index)
{
    ListModel* model = entriesOf(this);
    const int count = model->count();
    int pos = count;
    if (sorted_) {
        pos = sortedPosition(count, [model](int i) { return model->at(i).text; }, text);
    } else if (index >= 0) {
        if (index > count)
            invalidCall();
        pos = index;
    } else if (index < -1) {
        invalidCall();
    }
    std::vector<ListModel::Entry> entry(1);
    entry[0].text = text;
    entry[0].hasCheck = style_ == vbListBoxCheckbox;
    // Selected entries need no correction here, as Qt's selection model moves along with inserted
    // rows.
    ++quiet_;
    model->insert(pos, std::move(entry));
    --quiet_;
    newIndex_ = pos;
}

void ListBox::addItems(const QStringList& items, const QList<long>& data)
{
    if (items.isEmpty())
        return;
    ListModel* model = entriesOf(this);
    if (sorted_ && model->count() > 0) {
        // among entries already there only adding one by one finds the places the binary search would
        for (qsizetype i = 0; i < items.size(); ++i) {
            addItem(items[i]);
            if (i < data.size())
                setItemData(newIndex_, data[i]);
        }
        return;
    }
    // For each new row, the position in `items` it is taken from. Sorted items "b", "a" with data
    // 10, 20 give the order 1, 0, so the rows become "a" with 20 and "b" with 10.
    std::vector<qsizetype> order;
    if (sorted_) {
        order = sortedOrder(items);
    } else {
        order.resize(static_cast<std::size_t>(items.size()));
        std::iota(order.begin(), order.end(), 0);
    }
    const int first = model->count();
    std::vector<ListModel::Entry> entries(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        ListModel::Entry& entry = entries[k];
        entry.text = items[order[k]];
        entry.hasCheck = style_ == vbListBoxCheckbox;
        // `data` may be shorter than `items`; the entries beyond its end have none and read as 0.
        if (order[k] < data.size()) {
            entry.data = data[order[k]];
            entry.hasData = true;
        }
        // NewIndex is the row of the item given last, wherever sorting put it: in the example with
        // "b", "a" that is row 0.
        if (order[k] == items.size() - 1)
            newIndex_ = first + static_cast<int>(k);
    }
    ++quiet_;
    model->insert(first, std::move(entries));
    --quiet_;
}

void ListBox::removeItem(int index)
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidCall();
    // Removing a selected entry changes the selection, which would raise Click without this.
    ++quiet_;
    model->remove(index);
    --quiet_;
}

void ListBox::clear()
{
    ++quiet_;
    listOf(this)->selectionModel()->clear();
    entriesOf(this)->reset({});
    --quiet_;
}

QString ListBox::list(int index) const
{
    ListModel* model = entriesOf(this);
    return index >= 0 && index < model->count() ? model->at(index).text : QString();
}

void ListBox::setList(int index, const QString& text)
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidIndex();
    ++quiet_;
    // Replaced in place, without moving the entry in a sorted list. The change is announced under
    // quiet_, as a list with check boxes would take it for a mark set by the user.
    model->at(index).text = text;
    model->changed(index, index);
    --quiet_;
}

int ListBox::listCount() const { return entriesOf(this)->count(); }

int ListBox::listIndex() const
{
    auto* list = listOf(this);
    // With multiple selection the index is the entry that has the focus, selected or not;
    // otherwise it is the selected entry. Both answer -1 when there is none.
    if (multiSelect_ != vbMultiSelectNone)
        return list->currentIndex().row();
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::setListIndex(int index)
{
    auto* list = listOf(this);
    if (index < -1 || index >= listCount())
        invalidValue();
    // Setting the present index raises no Click, unlike in the combo box; setting -1 on a list
    // with a selection does raise one.
    if (index == listIndex())
        return;
    ++quiet_;
    if (index < 0) {
        list->clearSelection();
        // The current entry is cleared along with the selection, because listIndex() reads it when
        // multiple selection is on.
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    } else {
        const QModelIndex at = entriesOf(this)->indexOf(index);
        // With multiple selection only the focus moves and the selected entries stay as they are;
        // otherwise the entry replaces the selection.
        list->selectionModel()->setCurrentIndex(at, multiSelect_ == vbMultiSelectNone ? QItemSelectionModel::ClearAndSelect
                                                                                      : QItemSelectionModel::NoUpdate);
        list->scrollTo(at);
    }
    --quiet_;
    Click();
}

QString ListBox::text() const { return list(listIndex()); }

bool ListBox::selected(int index) const
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidIndex();
    // In a list with check boxes "selected" means checked, whatever entry is highlighted;
    // setSelected and selCount follow the same rule.
    if (style_ == vbListBoxCheckbox)
        return model->at(index).hasCheck && model->at(index).checked;
    return listOf(this)->selectionModel()->isSelected(model->indexOf(index));
}

void ListBox::setSelected(int index, bool selected)
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidIndex();
    if (selected == this->selected(index))
        return;
    auto* list = listOf(this);
    const QModelIndex at = model->indexOf(index);
    // The signals are silenced and one event is raised at the end, so a change made from code is
    // heard exactly once: ItemCheck for a check box, Click otherwise. A value that is already set
    // returned earlier and raises nothing.
    ++quiet_;
    if (style_ == vbListBoxCheckbox)
        model->setData(at, selected ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    else if (multiSelect_ == vbMultiSelectNone && selected)
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->select(at, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    --quiet_;
    if (style_ == vbListBoxCheckbox)
        ItemCheck(index);
    else
        Click();
}

int ListBox::selCount() const
{
    if (style_ != vbListBoxCheckbox)
        return static_cast<int>(listOf(this)->selectionModel()->selectedIndexes().size());
    ListModel* model = entriesOf(this);
    int count = 0;
    for (int i = 0; i < model->count(); ++i)
        count += model->at(i).hasCheck && model->at(i).checked;
    return count;
}

long ListBox::itemData(int index) const
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidIndex();
    return static_cast<long>(model->at(index).data);
}

void ListBox::setItemData(int index, long data)
{
    ListModel* model = entriesOf(this);
    if (index < 0 || index >= model->count())
        invalidIndex();
    ListModel::Entry& entry = model->at(index);
    entry.data = data;
    entry.hasData = true;
    // dataChanged reports any change of an entry, so without quiet_ setting item data in a list
    // with check boxes would raise ItemCheck.
    ++quiet_;
    model->changed(index, index);
    --quiet_;
}

void ListBox::userChose(int index)
{
    auto* list = listOf(this);
    if (index < 0 || index >= listCount())
        return;
    // Not silenced here: a changed selection raises Click through the selectionChanged handler and
    // moves changes_ on. If the count is the same afterwards, the entry was already selected and
    // Click is raised below, so each choice gives its Click either way. With multiple selection
    // the entry is toggled instead.
    const int before = changes_;
    const QModelIndex at = entriesOf(this)->indexOf(index);
    if (multiSelect_ == vbMultiSelectNone)
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::Toggle);
    if (changes_ == before)
        Click();
}

}  // namespace forms
