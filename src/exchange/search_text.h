#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace exchange {

// The search's rule: a value matches when its upper case holds the upper case of the search text, as
// typed, as one unbroken run. A value that is empty (or Null) never matches; an empty search text is
// held by every other value. Values come as the database stores them, in UTF-8.
class SearchText {
public:
    explicit SearchText(const QString& typed);
    bool foundIn(QByteArrayView utf8) const;
    bool foundIn(const QString& value) const;

private:
    bool foundInAscii(QByteArrayView text) const;

    QString upper_;
    bool ascii_ = true;
    QByteArray asciiUpper_;            // the upper case in bytes, when the search text is ASCII
    std::array<qsizetype, 256> skip_{};  // how far a mismatch moves the window, by the byte under its end
};

}  // namespace exchange
