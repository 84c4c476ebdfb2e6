#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// The copying step every printout shares: a template file copied line by line into the page, its
// replacement tags replaced. Pages and templates are Windows-1252 text.

// A value as it goes into a page: HTML-escaped, so that no value can change the page's markup
// ("&", "<", ">", '"' and "'" as entities, a character Windows-1252 lacks as a numeric reference).
QString HtmlEscape(const QString& value);
// The same, then each CR LF as "<br>" (notes and other texts of several lines).
QString HtmlEscapeLines(const QString& value);

// The tags of one printout and their values, as the page's bytes.
class TagTable {
public:
    // The value is put into the page as given (escape it first); a tag set again takes the new value.
    void set(const QString& tag, const QString& value);
    bool has(const QString& tag) const;
    // Every tag in the line replaced by its value in one pass, left to right: a value is never looked
    // through again, so it cannot bring in another tag. Tags compare exactly (case counts).
    QByteArray apply(const QByteArray& line) const;

private:
    struct Entry {
        QByteArray tag;
        QByteArray value;
    };
    std::vector<Entry> entries_;
};

// Copies `templateFile` into `pageFile`: a template line ends at a CR or a CR LF (a lone LF stays in
// the line), every line written ends with CR LF, the last one too; the tags are replaced. The
// template is opened first, so a template that cannot be read leaves the page as it was. Raises a
// runtime error when a file cannot be opened or written (53 template not found, 75 access, 61 full).
void WritePage(const QString& templateFile, const QString& pageFile, const TagTable& tags);
