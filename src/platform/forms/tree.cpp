/*
 * Keeps the nodes of a tree in one flat store and shows them through a Qt tree view by way of a
 * thin item model. A node's position in the store serves as its model id and, plus one, as the
 * index its handles carry; handles reach the store through a weak pointer and a generation number.
 * Changes from code go to the store first and open a model reset, which syncView closes before the
 * view handles its next event or when a zero timer fires. Changes by the user travel the other
 * way, from the view's signals into the store. A counter marks the view changes made here, so that
 * their signals are not taken for the user's.
 */
#include "platform/forms/tree.h"

#include "platform/forms/internal.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

namespace forms {

namespace {

[[noreturn]] void outOfBounds() { detail::raiseError(35600, QStringLiteral("Index out of bounds")); }
[[noreturn]] void notFound() { detail::raiseError(35601, QStringLiteral("Element not found")); }

// Every node, in the order added; children and roots hold positions in `items`.
struct TreeItem {
    // Empty for a node without a key; such a node has no entry in `keys`.
    QString key;
    QString text;
    int image = 0;
    int parent = -1;          // position of its parent, -1 for a root
    // Must equal the node's place in its parent's children or in the roots, because model indexes
    // are built from it; addNode renumbers it after each insert.
    int row = 0;              // among its siblings
    std::vector<int> children;
    bool expanded = false;
};

// Nodes are only appended or cleared all together, so a position stays the same for the whole of a
// generation. That is what lets it serve as a parent link, a key's value and a model id.
struct TreeStore {
    std::vector<TreeItem> items;
    std::vector<int> roots;
    QHash<QString, int> keys;
    unsigned generation = 1;  // a clear makes every node handed out before it stale
    TreeView* owner = nullptr;
    // Set by the tree: the view must catch up (expanded state changed from code).
    std::function<void()> touched;
    // Set by the tree: the node at this position was collapsed.
    std::function<void(int)> collapsed;
};

// Whether the node at `position` lies somewhere under the node at `ancestor`.
bool isUnder(const TreeStore& store, int position, int ancestor)
{
    // Climbs the parent links, so the cost is the node's depth. With 0 a root, 1 its child and 2
    // the child of 1, node 2 is under 0: its parent is 1, whose parent is 0. A node is not under
    // itself.
    for (int at = position; at >= 0; at = store.items[static_cast<size_t>(at)].parent)
        if (store.items[static_cast<size_t>(at)].parent == ancestor)
            return true;
    return false;
}

}  // namespace

// Store is private to Node, so the helpers and the model in the unnamed namespace work on the base
// TreeStore instead.
struct Node::Store : TreeStore {};

namespace {

// The nodes as Qt's model: an index's internal id is the node's position in `items`.
class TreeModel : public QAbstractItemModel {
public:
    // Holds a reference only: the store must outlive the model.
    TreeModel(const TreeStore& store, QObject* parent) : QAbstractItemModel(parent), store_(store) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (column != 0 || row < 0)
            return {};
        // Turns a row into a position through the sibling list. With roots holding 0 and 3, row 1
        // at the top level gives an index whose id is 3.
        const std::vector<int>* rows = &store_.roots;
        if (parent.isValid()) {
            const auto id = static_cast<size_t>(parent.internalId());
            if (id >= store_.items.size())
                return {};
            rows = &store_.items[id].children;
        }
        if (static_cast<size_t>(row) >= rows->size())
            return {};
        return createIndex(row, 0, static_cast<quintptr>((*rows)[static_cast<size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        const auto id = static_cast<size_t>(child.internalId());
        if (id >= store_.items.size() || store_.items[id].parent < 0)
            return {};
        // The index needs the parent's own row, not the child's: Qt compares indexes by row,
        // column and id, so this one must equal what index() returns for the same node.
        const int parent = store_.items[id].parent;
        return createIndex(store_.items[static_cast<size_t>(parent)].row, 0, static_cast<quintptr>(parent));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return static_cast<int>(store_.roots.size());
        // An id past the end, such as one from before a clear, counts as having no rows.
        const auto id = static_cast<size_t>(parent.internalId());
        return id < store_.items.size() ? static_cast<int>(store_.items[id].children.size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto id = static_cast<size_t>(index.internalId());
        if (!index.isValid() || id >= store_.items.size())
            return {};
        const TreeItem& item = store_.items[id];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return item.text;
        // The image number is checked again here because the list can be replaced or cleared after
        // addNode accepted it. Number 0 or one the list lacks draws no picture.
        if (role == Qt::DecorationRole && images && item.image >= 1 && item.image <= images->count())
            return images->picture(item.image);
        return {};
    }
    // The position is not checked: callers pass one that is in the store.
    QModelIndex indexOf(int position) const
    {
        return createIndex(store_.items[static_cast<size_t>(position)].row, 0, static_cast<quintptr>(position));
    }

    // Qt's reset calls are protected, so these open them to the tree. They must be called in
    // pairs; resetOpen in the tree's data tells whether one is under way.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    // Not owned, and null until a list is set; it must stay alive as long as it is set here.
    ImageList* images = nullptr;

private:
    const TreeStore& store_;
};

// The view: it catches up with the nodes before it handles anything, and only the left button selects,
// as in the Windows tree.
class TreeWidget : public QTreeView {
public:
    std::function<void()> catchUp;
    std::function<void()> focused;
    bool pressing = false;  // a press is on its way through the view

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (focused)
            focused();
        QTreeView::focusInEvent(event);
    }
    // The model may be in the middle of a reset when an event arrives, so the reset is finished
    // before Qt reads any index. Events for the viewport, such as painting and mouse presses, come
    // through viewportEvent instead, which needs the same step.
    bool event(QEvent* event) override
    {
        if (catchUp)
            catchUp();
        return QTreeView::event(event);
    }
    bool viewportEvent(QEvent* event) override
    {
        if (catchUp)
            catchUp();
        return QTreeView::viewportEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            // Accepting the event without passing it on keeps the selection as it is and stops the
            // press from going on to the parent widget.
            event->accept();
            return;
        }
        // Qt changes the selection inside this call and then emits pressed. The flag silences
        // NodeClick in the selection handler, so a click that moves the selection raises it once,
        // from pressed.
        pressing = true;
        QTreeView::mousePressEvent(event);
        pressing = false;
    }
};

// Valid only for a control whose widget is the TreeWidget made in the TreeView constructor.
TreeWidget* viewOf(const Control* control) { return static_cast<TreeWidget*>(control->widget()); }

}  // namespace

struct TreeView::Data {
    // The tree holds the shared pointer and each Node a weak one, so a node left over after its
    // tree is gone can be recognised.
    std::shared_ptr<Node::Store> store = std::make_shared<Node::Store>();
    TreeModel* model = nullptr;
    int selected = -1;          // position of the selected node
    // Stands for a beginReset still waiting for its endReset.
    bool resetOpen = false;     // the model has changed since the view last caught up
    // Keeps a run of changes from posting more than one timer.
    bool syncPosted = false;
    // Above zero while the code itself changes the view: the signal handlers then leave the store
    // alone and raise no NodeClick, and syncView does not enter itself again.
    int syncing = 0;
};

// ---- ImageList --------------------------------------------------------------------------------------

void ImageList::add(const Picture& picture) { pictures_.push_back(picture); }

Picture ImageList::picture(int index) const
{
    if (index < 1 || index > count())
        outOfBounds();
    return pictures_[static_cast<size_t>(index - 1)];
}

// ---- Node ---------------------------------------------------------------------------------------------

Node::Store& Node::store() const
{
    // Nothing is tested first, as it has no store to lock. The generation test catches what the
    // size test cannot: a node with index 3 from generation 1 is refused after a clear, even when
    // the tree has three nodes again.
    if (index_ == 0)
        detail::raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    const std::shared_ptr<Store> store = store_.lock();
    if (!store || store->generation != generation_ || static_cast<size_t>(index_) > store->items.size())
        detail::raiseError(35605, QStringLiteral("Control has been deleted."));
    return *store;  // the tree that owns it outlives this call
}

// The call is made only for its checks, so that even the index of Nothing or of a stale node
// raises an error.
int Node::index() const
{
    (void)store();
    return index_;
}

QString Node::key() const { return store().items[static_cast<size_t>(index_ - 1)].key; }
QString Node::text() const { return store().items[static_cast<size_t>(index_ - 1)].text; }
int Node::image() const { return store().items[static_cast<size_t>(index_ - 1)].image; }
bool Node::expanded() const { return store().items[static_cast<size_t>(index_ - 1)].expanded; }

void Node::setExpanded(bool expanded)
{
    Store& s = store();
    TreeItem& item = s.items[static_cast<size_t>(index_ - 1)];
    // A request to expand a childless node becomes false here, so it usually ends at the next test
    // with no work for the view.
    const bool now = expanded && !item.children.empty();
    if (item.expanded == now)
        return;
    item.expanded = now;
    // Lets the tree move a selection hidden by the collapse up to this node before the view next
    // catches up.
    if (!now && s.collapsed)
        s.collapsed(index_ - 1);
    if (s.touched)
        s.touched();
}

int Node::children() const { return static_cast<int>(store().items[static_cast<size_t>(index_ - 1)].children.size()); }

Node Node::child() const
{
    const Store& s = store();
    const TreeItem& item = s.items[static_cast<size_t>(index_ - 1)];
    // The stored position is zero-based and a handle's index one-based, hence the added 1.
    return item.children.empty() ? Node() : Node(store_, item.children.front() + 1, generation_);
}

Node Node::next() const
{
    const Store& s = store();
    const TreeItem& item = s.items[static_cast<size_t>(index_ - 1)];
    const std::vector<int>& siblings =
        item.parent < 0 ? s.roots : s.items[static_cast<size_t>(item.parent)].children;
    // The sibling list gives the order shown, which can differ from the order added. If the roots
    // hold 0, 2, 1, the node after position 0 is position 2, handed out as index 3.
    const auto nextRow = static_cast<size_t>(item.row) + 1;
    return nextRow < siblings.size() ? Node(store_, siblings[nextRow] + 1, generation_) : Node();
}

Node Node::parent() const
{
    const TreeItem& item = store().items[static_cast<size_t>(index_ - 1)];
    return item.parent < 0 ? Node() : Node(store_, item.parent + 1, generation_);
}

bool Node::operator==(const Node& other) const
{
    // Does not go through store(), so Nothing and stale nodes can be compared without an error.
    // Two Nothings are equal.
    return index_ == other.index_ && generation_ == other.generation_ && store_.lock() == other.store_.lock();
}

// ---- TreeView -------------------------------------------------------------------------------------------

TreeView::TreeView(Form* form) : Control(form, new TreeWidget, Layer::Windowed), d(std::make_unique<Data>())
{
    TreeWidget* view = viewOf(this);
    d->store->owner = this;
    // A node collapsed over the selected node takes the selection, as the Windows tree does, without
    // a NodeClick.
    d->store->collapsed = [this](int position) {
        if (d->selected >= 0 && isUnder(*d->store, d->selected, position))
            d->selected = position;
    };
    d->store->touched = [this] {
        // The first change opens the reset and later ones join it, so a thousand added nodes cost
        // one reset. Code that adds or removes nodes must call this before it does so, as Qt
        // expects the reset to begin first.
        if (!d->resetOpen) {
            d->model->beginReset();
            d->resetOpen = true;
        }
        if (!d->syncPosted) {
            d->syncPosted = true;
            // Brings the view up to date even if no event reaches it. With the widget as context,
            // Qt drops the call if the widget is destroyed first.
            QTimer::singleShot(0, widget(), [this] {
                d->syncPosted = false;
                syncView();
            });
        }
    };
    d->model = new TreeModel(*d->store, view);
    view->setModel(d->model);
    view->setHeaderHidden(true);
    // Lets Qt take one row's height for all rows instead of measuring each, which matters with
    // very many nodes.
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setExpandsOnDoubleClick(true);
    bridge().watch(view->viewport());
    bridge().setMouseClicks(true);
    view->catchUp = [this] { syncView(); };
    // A tree that takes the focus with nothing selected selects the first node in sight, as the
    // Windows tree does, without a NodeClick.
    view->focused = [this, view] {
        // Any open reset must be finished first, or indexAt would look at an outdated layout.
        syncView();
        if (d->selected >= 0 || d->store->roots.empty())
            return;
        const QModelIndex top = view->indexAt(QPoint(0, 0));
        const auto id = static_cast<size_t>(top.internalId());
        // Falls back to the first root when no row lies at the top left corner of the viewport.
        d->selected = top.isValid() && id < d->store->items.size() ? static_cast<int>(id) : d->store->roots.front();
        ++d->syncing;
        view->selectionModel()->setCurrentIndex(d->model->indexOf(d->selected), QItemSelectionModel::ClearAndSelect);
        --d->syncing;
    };

    // Gives -1 for an invalid index or an id the store does not have.
    auto positionOf = [this](const QModelIndex& index) {
        const auto id = static_cast<size_t>(index.internalId());
        return index.isValid() && id < d->store->items.size() ? static_cast<int>(id) : -1;
    };
    QObject::connect(view, &QTreeView::expanded, view, [this, positionOf](const QModelIndex& index) {
        // The view already shows this change, so it is only recorded, without touched(); that
        // would cost a needless reset.
        if (const int at = positionOf(index); !d->syncing && at >= 0)
            d->store->items[static_cast<size_t>(at)].expanded = true;
    });
    QObject::connect(view, &QTreeView::collapsed, view, [this, view, positionOf](const QModelIndex& index) {
        const int at = positionOf(index);
        if (d->syncing || at < 0)
            return;
        d->store->items[static_cast<size_t>(at)].expanded = false;
        // The same rule as the store's collapsed callback, here for a collapse made in the view.
        // The selection is set in the view at once, since no reset follows to do it.
        if (d->selected < 0 || !isUnder(*d->store, d->selected, at))
            return;
        d->selected = at;
        ++d->syncing;
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        --d->syncing;
    });
    // setModel above created this selection model, and another setModel would replace it and lose
    // the connection. Model changes are therefore made as resets of the one model.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, [this, view, positionOf] {
        if (d->syncing)
            return;
        const QModelIndexList chosen = view->selectionModel()->selectedIndexes();
        d->selected = chosen.isEmpty() ? -1 : positionOf(chosen.front());
        // Outside a press the change came from the keys, for example, and NodeClick is raised
        // here.
        if (!view->pressing && d->selected >= 0)
            detail::guarded([&] { NodeClick(Node(d->store, d->selected + 1, d->store->generation)); });
    });
    // Only the left button gets as far as the view's own press.
    QObject::connect(view, &QAbstractItemView::pressed, view, [this, positionOf](const QModelIndex& index) {
        // Also runs for a press on the node already selected, where selectionChanged stays silent,
        // so such a click still raises NodeClick.
        const int at = positionOf(index);
        if (at < 0)
            return;
        detail::guarded([&] { NodeClick(Node(d->store, at + 1, d->store->generation)); });
    });
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
}

TreeView::~TreeView()
{
    // The callbacks capture this tree, so they are dropped before it goes.
    d->store->owner = nullptr;
    d->store->touched = nullptr;
    d->store->collapsed = nullptr;
    // The view outlives this part of the tree: it must not ask a model whose nodes are gone.
    if (TreeWidget* view = viewOf(this)) {
        view->catchUp = nullptr;
        view->focused = nullptr;
        // Closes a reset still open, so that the view gets a balanced pair before it is parted
        // from the model.
        if (d->resetOpen)
            d->model->endReset();
        view->setModel(nullptr);
        delete d->model;
    }
}

Node TreeView::addNode(const QString& relative, int relationship, const QString& key, const QString& text, int image)
{
    // Every check comes before touched() and the first change, so a call that raises an error
    // leaves the tree as it was.
    Node::Store& s = *d->store;
    int parent = -1;
    int relativeAt = -1;
    // With no relative, the relationship is neither checked nor used and the node becomes the last
    // root.
    if (!relative.isEmpty()) {
        if (relationship < tvwFirst || relationship > tvwChild)
            detail::raiseError(5, QStringLiteral("Invalid procedure call or argument"));
        const auto found = s.keys.constFind(relative);
        if (found == s.keys.constEnd())
            notFound();
        relativeAt = found.value();
        // Only tvwChild goes below the relative; the other relationships share its parent, which
        // is -1 when the relative is a root.
        parent = relationship == tvwChild ? relativeAt : s.items[static_cast<size_t>(relativeAt)].parent;
    }
    if (!key.isEmpty() && s.keys.contains(key))
        detail::raiseError(35602, QStringLiteral("Key is not unique in collection"));
    if (image != 0) {
        if (!d->model->images)
            detail::raiseError(35613, QStringLiteral("ImageList must be initialized before it can be used"));
        if (image < 1 || image > d->model->images->count())
            outOfBounds();
    }
    s.touched();
    const int position = static_cast<int>(s.items.size());
    TreeItem item;
    item.key = key;
    item.text = text;
    item.image = image;
    item.parent = parent;
    s.items.push_back(std::move(item));
    // Only now take the siblings: the push may have moved every node, the parent's children with them.
    std::vector<int>& siblings = parent < 0 ? s.roots : s.items[static_cast<size_t>(parent)].children;
    // Where among its siblings: last, unless placed first, or next to or before its relative.
    size_t row = siblings.size();
    // With siblings A, B, C in rows 0, 1, 2 and B as the relative, tvwFirst gives row 0,
    // tvwPrevious row 1 and tvwNext row 2; tvwLast keeps row 3, the end.
    if (relativeAt >= 0 && relationship != tvwChild && relationship != tvwLast) {
        const auto relativeRow = static_cast<size_t>(s.items[static_cast<size_t>(relativeAt)].row);
        row = relationship == tvwFirst ? 0 : relationship == tvwNext ? relativeRow + 1 : relativeRow;
    }
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), position);
    // Rows before the insertion point keep their numbers; the new node and those after it are
    // numbered again.
    for (size_t i = row; i < siblings.size(); ++i)
        s.items[static_cast<size_t>(siblings[i])].row = static_cast<int>(i);
    if (!key.isEmpty())
        s.keys.insert(key, position);
    return Node(d->store, position + 1, s.generation);
}

void TreeView::clearNodes()
{
    Node::Store& s = *d->store;
    s.touched();
    s.items.clear();
    s.roots.clear();
    s.keys.clear();
    // Positions start at 0 again after a clear, so without a new generation an old handle could
    // silently refer to a new node.
    ++s.generation;
    d->selected = -1;
}

void TreeView::formUnloaded()
{
    clearNodes();
    Node::Store& s = *d->store;
    // clear() may keep the vectors' capacity; swapping with empty ones hands the memory back.
    std::vector<TreeItem>().swap(s.items);
    std::vector<int>().swap(s.roots);
    s.keys = QHash<QString, int>();
}

int TreeView::nodeCount() const { return static_cast<int>(d->store->items.size()); }

Node TreeView::node(int index) const
{
    if (index < 1 || index > nodeCount())
        outOfBounds();
    return Node(d->store, index, d->store->generation);
}

Node TreeView::node(const QString& key) const
{
    // Nodes without a key are not in the hash, so an empty key raises "Element not found" even
    // when such nodes exist.
    const auto found = d->store->keys.constFind(key);
    if (found == d->store->keys.constEnd())
        notFound();
    return Node(d->store, found.value() + 1, d->store->generation);
}

Node TreeView::selectedItem() const
{
    return d->selected < 0 ? Node() : Node(d->store, d->selected + 1, d->store->generation);
}

void TreeView::setSelectedItem(const Node& node)
{
    if (node.isNothing()) {
        d->selected = -1;
    } else {
        (void)node.store();
        // store() only proves that the node is alive in its own tree; this refuses a live node of
        // another tree, whose position would mean a different node here.
        if (node.store_.lock() != d->store)
            detail::raiseError(35605, QStringLiteral("Control has been deleted."));
        d->selected = node.index_ - 1;
        // A node selected inside a collapsed one is brought into sight.
        Node::Store& s = *d->store;
        // Sets the flags directly: each ancestor has at least one child, so the childless test in
        // setExpanded is not needed, and one touched() below covers them all.
        for (int at = s.items[static_cast<size_t>(d->selected)].parent; at >= 0; at = s.items[static_cast<size_t>(at)].parent)
            s.items[static_cast<size_t>(at)].expanded = true;
    }
    d->store->touched();
}

ImageList* TreeView::imageList() const { return d->model->images; }

void TreeView::setImageList(ImageList* images)
{
    d->model->images = images;
    QTreeView* view = viewOf(this);
    // The first picture sets the icon size for the whole tree, in device-independent pixels. An
    // empty or null list leaves the former size.
    if (images && images->count() > 0)
        view->setIconSize(images->picture(1).deviceIndependentSize().toSize());
    d->store->touched();
}

void TreeView::syncView() const
{
    // Returns at once when nothing has changed, which makes it cheap enough to run before every
    // event.
    if (!d->resetOpen || d->syncing)
        return;
    QTreeView* view = viewOf(this);
    ++d->syncing;
    d->resetOpen = false;
    // The reset leaves the view without expanded nodes and with its layout pending, so each node
    // expanded below is only noted, and laid out once.
    d->model->endReset();
    const Node::Store& s = *d->store;
    for (size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].expanded)
            view->expand(d->model->indexOf(static_cast<int>(i)));
    // The reset also cleared the view's current and selected index, so the stored selection is put
    // back; syncing is still raised, so no NodeClick follows.
    if (d->selected >= 0 && static_cast<size_t>(d->selected) < s.items.size())
        view->selectionModel()->setCurrentIndex(d->model->indexOf(d->selected), QItemSelectionModel::ClearAndSelect);
    --d->syncing;
}

QRect TreeView::nodeRect(const Node& node) const
{
    // Needed first, because rows and expanded states may have changed since the last layout.
    syncView();
    if (node.isNothing())
        return {};
    (void)node.store();
    return viewOf(this)->visualRect(d->model->indexOf(node.index_ - 1));
}

void TreeView::colorsChanged()
{
    QWidget* view = widget();
    QPalette palette = view->palette();
    // Qt's item views paint their background with Base and their item text with Text, so these two
    // roles carry the control's colours.
    palette.setColor(QPalette::Base, toQColor(backColor()));
    palette.setColor(QPalette::Text, toQColor(foreColor()));
    view->setPalette(palette);
}

}  // namespace forms
