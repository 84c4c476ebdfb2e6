#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

// The copying step every printout shares: a template file copied line by line into the page, its
// replacement tags replaced. Pages and templates are Windows-1252 text.

// A value as it goes into a page: HTML-escaped, so that no value can change the page's markup
// ("&", "<", ">", '"' and "'" as entities, a character Windows-1252 lacks as a numeric reference).
QString HtmlEscape(const QString& value);
// The same, then each CR LF as "<br>" (notes and other texts of several lines).
QString HtmlEscapeLines(const QString& value);

// Where the bytes of a page go, piece after piece.
using PageSink = std::function<void(QByteArrayView bytes)>;

// HtmlEscape (or HtmlEscapeLines when `lines`) straight to the page's bytes, appended to `out`; the
// fast way for the many small values of a report's record table.
void AppendHtmlEscaped(QByteArray& out, const QString& value, bool lines);

// The tags of one printout and their values, as the page's bytes.
class TagTable {
public:
    // The value is put into the page as given (escape it first); a tag set again takes the new value.
    void set(const QString& tag, const QString& value);
    // A value written straight into the page wherever the tag stands, so that a large one (a report's
    // record table) is never held whole. The writer escapes what it writes.
    void setWriter(const QString& tag, std::function<void(const PageSink&)> writer);
    bool has(const QString& tag) const;
    // Every tag in the line replaced by its value in one pass, left to right: a value is never looked
    // through again, so it cannot bring in another tag. Tags compare exactly (case counts).
    void apply(QByteArrayView line, const PageSink& sink) const;
    QByteArray apply(const QByteArray& line) const;

private:
    struct Entry {
        QByteArray tag;
        QByteArray value;
        std::function<void(const PageSink&)> writer;
    };
    Entry& entry(const QString& tag);
    std::vector<Entry> entries_;
};

// Copies `templateFile` into `pageFile`: a template line ends at a CR or a CR LF (a lone LF stays in
// the line), every line written ends with CR LF, the last one too; the tags are replaced. The
// template is opened first, so a template that cannot be read leaves the page as it was. Raises a
// runtime error when a file cannot be opened or written (53 template not found, 75 access, 61 full).
void WritePage(const QString& templateFile, const QString& pageFile, const TagTable& tags);
