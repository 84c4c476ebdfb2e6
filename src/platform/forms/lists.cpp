#include "platform/forms/internal.h"
#include "platform/vb/error.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <algorithm>

namespace forms {

// ---- Sorting as a Windows list sorts ---------------------------------------------------------------
namespace {
struct SortKey {
    int rank;      // 0 punctuation and blanks, 1 digits, 2 letters
    char32_t code;
};

SortKey keyOf(QChar ch)
{
    if (ch.isLetter()) {
        const QString base = ch.decomposition();
        const QChar letter = base.isEmpty() ? ch : base.at(0);
        return {2, letter.toCaseFolded().unicode()};
    }
    if (ch.isDigit())
        return {1, ch.unicode()};
    return {0, ch.unicode()};
}

int compareKeys(const QString& a, const QString& b, bool ignoreWordMarks)
{
    auto skip = [ignoreWordMarks](const QString& s, qsizetype& i) {
        while (ignoreWordMarks && i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('\'')))
            ++i;
    };
    qsizetype i = 0, j = 0;
    for (;;) {
        skip(a, i);
        skip(b, j);
        if (i >= a.size() || j >= b.size())
            return i >= a.size() ? (j >= b.size() ? 0 : -1) : 1;
        const SortKey ka = keyOf(a.at(i)), kb = keyOf(b.at(j));
        if (ka.rank != kb.rank)
            return ka.rank < kb.rank ? -1 : 1;
        if (ka.code != kb.code)
            return ka.code < kb.code ? -1 : 1;
        ++i;
        ++j;
    }
}

// Binary search over the entries where they are: copying them on every insert made filling a
// sorted list of many entries quadratic.
template <class TextAt>
int sortedPosition(int count, TextAt textAt, const QString& item)
{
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
    if (const int primary = compareKeys(a, b, true))
        return primary;
    return compareKeys(a, b, false);
}

// ---- ComboBox --------------------------------------------------------------------------------------
class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(ComboBox* owner) : owner_(owner) {}

    void showPopup() override
    {
        if (owner_->locked_)
            return;
        detail::guarded([this] { owner_->DropDown(); });
        QComboBox::showPopup();
        if (owner_->dropDownHeight_ > 0) {
            QWidget* popup = view()->window();
            popup->resize(popup->width(), std::min(owner_->dropDownHeight_, std::max(popup->height(), owner_->dropDownHeight_)));
        }
    }

private:
    ComboBox* owner_;
};

namespace {
QComboBox* comboOf(const Control* control) { return static_cast<QComboBox*>(control->widget()); }
}  // namespace

ComboBox::ComboBox(Form* form) : Control(form, new ComboWidget(this), Layer::Windowed)
{
    auto* combo = comboOf(this);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) {
        detail::guarded([this, index] { userChose(index); });
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    setStyle(vbComboDropDown);
}

void ComboBox::colorsChanged() { setRoles(widget(), backColor(), foreColor()); }

void ComboBox::setStyle(int style)
{
    if (style < vbComboDropDown || style > vbComboDropdownList)
        invalidValue();
    auto* combo = comboOf(this);
    const int index = listIndex();
    style_ = style;
    const bool editable = style != vbComboDropdownList;
    if (editable == combo->isEditable())
        return;
    ++quiet_;
    combo->setEditable(editable);
    if (editable) {
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        line->setReadOnly(locked_);
        bridge().watch(line);
        QObject::connect(line, &QLineEdit::textEdited, line, [this] {
            editIndex_ = -1;
            detail::guarded([this] { Change(); });
        });
        editIndex_ = index;
    }
    combo->setCurrentIndex(index);
    --quiet_;
}

void ComboBox::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted_ || listCount() < 2)
        return;
    auto* combo = comboOf(this);
    std::vector<std::pair<QString, QVariant>> items;
    for (int i = 0; i < combo->count(); ++i)
        items.emplace_back(combo->itemText(i), combo->itemData(i));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& x, const auto& y) { return compareListText(x.first, y.first) < 0; });
    const QString text = this->text();
    ++quiet_;
    combo->clear();
    for (const auto& [item, data] : items)
        combo->addItem(item, data);
    --quiet_;
    selectSilently(-1);
    if (style_ != vbComboDropdownList)
        combo->setEditText(text);
}

void ComboBox::selectSilently(int index)
{
    auto* combo = comboOf(this);
    ++quiet_;
    combo->setCurrentIndex(index);
    if (combo->isEditable())
        editIndex_ = index;
    --quiet_;
}

void ComboBox::addItem(const QString& item, int index)
{
    auto* combo = comboOf(this);
    const int count = combo->count();
    int pos = count;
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
    const int keep = selected >= pos ? selected + 1 : selected;
    combo->setCurrentIndex(keep);
    if (combo->isEditable()) {
        editIndex_ = keep;
        combo->setEditText(text);
    }
    --quiet_;
    newIndex_ = pos;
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
    if (combo->isEditable())
        combo->setEditText(QString());
    editIndex_ = -1;
    --quiet_;
}

QString ComboBox::list(int index) const
{
    auto* combo = comboOf(this);
    return index >= 0 && index < combo->count() ? combo->itemText(index) : QString();
}

void ComboBox::setList(int index, const QString& item)
{
    auto* combo = comboOf(this);
    if (index < 0 || index >= combo->count())
        invalidIndex();
    combo->setItemText(index, item);
}

int ComboBox::listCount() const { return comboOf(this)->count(); }

int ComboBox::listIndex() const
{
    return style_ == vbComboDropdownList ? comboOf(this)->currentIndex() : editIndex_;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= listCount())
        invalidValue();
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
    auto* combo = comboOf(this);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ComboBox::setText(const QString& text)
{
    const int index = findExact(text);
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
    combo->setEditText(text);
    editIndex_ = index;
    --quiet_;
    Change();
}

long ComboBox::itemData(int index) const
{
    if (index < 0 || index >= listCount())
        invalidIndex();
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
    if (QLineEdit* line = comboOf(this)->lineEdit())
        line->setReadOnly(locked);
}

void ComboBox::setDropDownHeight(int pixels) { dropDownHeight_ = std::max(0, pixels); }

int ComboBox::selStart() const
{
    QLineEdit* line = comboOf(this)->lineEdit();
    if (!line)
        return 0;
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
    ++quiet_;
    combo->setCurrentIndex(index);
    editIndex_ = index;
    --quiet_;
    Click();
}

// ---- ListBox ---------------------------------------------------------------------------------------
namespace {
QListWidget* listOf(const Control* control) { return static_cast<QListWidget*>(control->widget()); }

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
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return true;
            if (event->type() == QEvent::MouseButtonPress)
                onLeftPress_();
            return false;
        }
        case QEvent::MouseMove: {
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            return buttons != Qt::NoButton && !(buttons & Qt::LeftButton);
        }
        default: return false;
        }
    }

private:
    std::function<void()> onLeftPress_;
};
}  // namespace

ListBox::ListBox(Form* form) : Control(form, new QListWidget, Layer::Windowed)
{
    auto* list = listOf(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    // Filters run last-installed first: the bridge raises the VB events before the list sees anything.
    auto* mouse = new ListMouse([this] { changesAtPress_ = changes_; });
    mouse->setParent(list);
    list->viewport()->installEventFilter(mouse);
    bridge().watch(list->viewport());
    takeFocusFromLeftPressOnly();
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] {
        ++changes_;
        if (!quiet_)
            detail::guarded([this] { Click(); });
    });
    QObject::connect(list, &QListWidget::pressed, list, [this](const QModelIndex&) {
        // A press on the entry already selected changes nothing, yet it is a click.
        if (changesAtPress_ == changes_)
            detail::guarded([this] { Click(); });
        changesAtPress_ = -1;
    });
    QObject::connect(list, &QListWidget::itemChanged, list, [this](QListWidgetItem* item) {
        if (!quiet_ && style_ == vbListBoxCheckbox)
            detail::guarded([this, item] { ItemCheck(listOf(this)->row(item)); });
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
}

void ListBox::colorsChanged() { setRoles(widget(), backColor(), foreColor()); }

void ListBox::setStyle(int style)
{
    style_ = style;
    auto* list = listOf(this);
    ++quiet_;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (style_ == vbListBoxCheckbox) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setData(Qt::CheckStateRole, QVariant());
        }
    }
    --quiet_;
}

void ListBox::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted_ || listCount() < 2)
        return;
    auto* list = listOf(this);
    std::vector<QListWidgetItem*> items;
    ++quiet_;
    while (list->count())
        items.push_back(list->takeItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [](auto* x, auto* y) { return compareListText(x->text(), y->text()) < 0; });
    for (auto* item : items)
        list->addItem(item);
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
    auto* list = listOf(this);
    const int count = list->count();
    int pos = count;
    if (sorted_) {
        pos = sortedPosition(count, [list](int i) { return list->item(i)->text(); }, text);
    } else if (index >= 0) {
        if (index > count)
            invalidCall();
        pos = index;
    } else if (index < -1) {
        invalidCall();
    }
    auto* item = new QListWidgetItem(text);
    if (style_ == vbListBoxCheckbox) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ++quiet_;
    list->insertItem(pos, item);
    --quiet_;
    newIndex_ = pos;
}

void ListBox::removeItem(int index)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidCall();
    ++quiet_;
    delete list->takeItem(index);
    --quiet_;
}

void ListBox::clear()
{
    ++quiet_;
    listOf(this)->clear();
    --quiet_;
}

QString ListBox::list(int index) const
{
    auto* list = listOf(this);
    return index >= 0 && index < list->count() ? list->item(index)->text() : QString();
}

void ListBox::setList(int index, const QString& text)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidIndex();
    ++quiet_;
    list->item(index)->setText(text);
    --quiet_;
}

int ListBox::listCount() const { return listOf(this)->count(); }

int ListBox::listIndex() const
{
    auto* list = listOf(this);
    if (multiSelect_ != vbMultiSelectNone)
        return list->currentRow();
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void ListBox::setListIndex(int index)
{
    auto* list = listOf(this);
    if (index < -1 || index >= list->count())
        invalidValue();
    if (index == listIndex())
        return;
    ++quiet_;
    if (index < 0) {
        list->clearSelection();
        list->setCurrentRow(-1, QItemSelectionModel::Clear);
    } else {
        list->setCurrentRow(index, multiSelect_ == vbMultiSelectNone ? QItemSelectionModel::ClearAndSelect
                                                                     : QItemSelectionModel::NoUpdate);
        list->scrollToItem(list->item(index));
    }
    --quiet_;
    Click();
}

QString ListBox::text() const { return list(listIndex()); }

bool ListBox::selected(int index) const
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidIndex();
    QListWidgetItem* item = list->item(index);
    return style_ == vbListBoxCheckbox ? item->checkState() == Qt::Checked : item->isSelected();
}

void ListBox::setSelected(int index, bool selected)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidIndex();
    if (selected == this->selected(index))
        return;
    QListWidgetItem* item = list->item(index);
    ++quiet_;
    if (style_ == vbListBoxCheckbox)
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    else if (multiSelect_ == vbMultiSelectNone && selected)
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        item->setSelected(selected);
    --quiet_;
    if (style_ == vbListBoxCheckbox)
        ItemCheck(index);
    else
        Click();
}

int ListBox::selCount() const
{
    auto* list = listOf(this);
    if (style_ != vbListBoxCheckbox)
        return static_cast<int>(list->selectedItems().size());
    int count = 0;
    for (int i = 0; i < list->count(); ++i)
        count += list->item(i)->checkState() == Qt::Checked;
    return count;
}

long ListBox::itemData(int index) const
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidIndex();
    return static_cast<long>(list->item(index)->data(Qt::UserRole).toLongLong());
}

void ListBox::setItemData(int index, long data)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidIndex();
    ++quiet_;
    list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    --quiet_;
}

int ListBox::topIndex() const
{
    auto* list = listOf(this);
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ListBox::setTopIndex(int index)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        invalidValue();
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::userChose(int index)
{
    auto* list = listOf(this);
    if (index < 0 || index >= list->count())
        return;
    const int before = changes_;
    if (multiSelect_ == vbMultiSelectNone)
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        list->setCurrentRow(index, QItemSelectionModel::Toggle);
    if (changes_ == before)
        Click();
}

}  // namespace forms
