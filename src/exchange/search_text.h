#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>

namespace exchange {

// The search's rule: a value matches when its upper case holds the upper case of the search text, as
// typed, as one unbroken run. A value that is empty (or Null) never matches; an empty search text is
// held by every other value. Values come as the database stores them, in UTF-8. A text typed with
// apostrophes matches as well as the saves store it, with backticks (O'Brien finds O`BRIEN).
class SearchText {
public:
    explicit SearchText(const QString& typed);
    bool foundIn(QByteArrayView utf8) const;
    bool foundIn(const QString& value) const;
    // The text as the saves store it, when it differs from the text as typed.
    const QString& storedForm() const { return stored_; }

private:
    explicit SearchText(const QString& typed, bool asStored);
    bool foundHere(QByteArrayView utf8) const;
    bool foundHere(const QString& value) const;
    bool foundInAscii(QByteArrayView text) const;

    QString stored_;
    std::shared_ptr<const SearchText> storedText_;

    QString upper_;
    bool ascii_ = true;
    QByteArray asciiUpper_;            // the upper case in bytes, when the search text is ASCII
    std::array<qsizetype, 256> skip_{};  // how far a mismatch moves the window, by the byte under its end
};

}  // namespace exchange
