#pragma once
// A site browsed in the main window, with what the association and category windows need to be
// driven as a user drives them.
#include "browser/browser_fixture.h"
#include "platform/forms/testing.h"

#include <QStringList>

class AssociationsTest : public BrowserTest {
protected:
    void TearDown() override;

    // Every association row but the empty one the schema puts in, as "Parent|Child", sorted.
    QStringList relatives();
    // Codes of the companies left, sorted.
    QStringList companyCodes();
    // A second connection holding the contact database's write lock, until released.
    void lockContactDatabase();
    void releaseContactDatabase();

    // A double-click on an entry of a list, as the user makes it.
    static void doubleClickEntry(forms::ListBox& list, int index);

    forms::testing::MemoryClipboard clipboard;

private:
    std::optional<dao::Database> locker_;
};

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kAll = QStringLiteral(" ALL CATEGORIES");
