#pragma once
#include "platform/forms/controls.h"

#include <QString>
#include <memory>
#include <vector>

namespace forms {

// ---- ImageList: the pictures a tree view draws beside its nodes, numbered from 1 ------------------
// Not a control: it has no place on the form and is never seen itself.
class ImageList {
public:
    explicit ImageList(Form* form = nullptr) { (void)form; }
    void add(const Picture& picture);   // ListImages.Add: the next number
    int count() const { return static_cast<int>(pictures_.size()); }
    Picture picture(int index) const;   // 35600 "Index out of bounds" outside 1 .. Count
    void clear() { pictures_.clear(); }
    void setContainer(Control&) {}

private:
    std::vector<Picture> pictures_;
};

class TreeView;

// A node of a tree view, as VB hands one out: a reference that stays valid until the nodes are
// cleared. The default one is Nothing; reading a property of Nothing is error 91, of a node the
// tree no longer has (cleared, or its tree unloaded) error 35605 "Control has been deleted".
class Node {
public:
    Node() = default;
    bool isNothing() const { return index_ == 0; }
    int index() const;        // 1-based, in the order the nodes were added
    QString key() const;      // "" when it has none
    QString text() const;
    int image() const;        // its picture's number in the image list, 0 for none
    bool expanded() const;
    // Expanding a node that has no children leaves it collapsed, as the Windows tree does; collapsing
    // one over the selected node selects it instead, without a NodeClick.
    void setExpanded(bool expanded);
    int children() const;     // how many it has
    Node child() const;       // its first child, or Nothing
    Node next() const;        // its next sibling, or Nothing
    Node parent() const;      // Nothing for a root
    bool operator==(const Node& other) const;

private:
    friend class TreeView;
    struct Store;
    Node(std::weak_ptr<Store> store, int index, unsigned generation)
        : store_(std::move(store)), index_(index), generation_(generation)
    {
    }
    Store& store() const;     // 91 for Nothing, 35605 for a node that is gone
    std::weak_ptr<Store> store_;
    int index_ = 0;
    unsigned generation_ = 0;
};

enum TreeRelationship : int { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

// ---- TreeView: nodes in levels, with an image list, over Qt's model/view -------------------------
// One model of our own holds every node (no widget or item object per node), so 100,000 nodes are
// added at once. The view catches up with the nodes, their expanded state and the selection when it
// next handles an event, so adding or expanding many nodes costs one relayout.
//
// A press on a node selects it; NodeClick follows a left click on a node and a change of the
// selection by the keys. The + and - buttons and the keys expand and collapse, which Expanded reads;
// a node collapsed over the selected one takes the selection, whether the user or the code collapses it,
// and a tree that takes the focus with nothing selected selects its first node in sight.
class TreeView : public Control {
public:
    explicit TreeView(Form* form);
    ~TreeView() override;

    // ---- Nodes collection ----
    // Adds the last root (relative empty) or a node placed by the node whose key is `relative`: its
    // last child (tvwChild), or its sibling first, last, next after it or just before it (tvwFirst,
    // tvwLast, tvwNext, tvwPrevious). An empty key gives a node without one. A key already used is
    // 35602 "Key is not unique in collection"; a relative no node has as key 35601 "Element not
    // found"; another relationship 5 "Invalid procedure call or argument"; an image while no image
    // list is set 35613 "ImageList must be initialized before it can be used", one the list does not
    // have 35600.
    Node addNode(const QString& relative, int relationship, const QString& key, const QString& text, int image = 0);
    void clearNodes();
    int nodeCount() const;
    Node node(int index) const;             // 35600 "Index out of bounds" outside 1 .. Count
    Node node(const QString& key) const;    // 35601 "Element not found"

    Node selectedItem() const;              // Nothing when no node is selected
    // Nothing clears the selection; the nodes above one out of sight are expanded to show it.
    void setSelectedItem(const Node& node);

    ImageList* imageList() const;
    void setImageList(ImageList* images);

    Event<Node> NodeClick;

    // ---- Used by the implementation and the tests ----
    void syncView() const;                  // brings the view up to date with the nodes now
    QRect nodeRect(const Node& node) const; // in the view's viewport, empty when not in sight

    void formUnloaded() override;           // the nodes are freed: an unloaded tree has none

protected:
    void colorsChanged() override;

private:
    struct Data;
    std::unique_ptr<Data> d;
    friend class Node;
};

}  // namespace forms
