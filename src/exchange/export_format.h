#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The export files: the four types, the fields of a company and of a contact record, and the bytes of
// every line (Windows-1252, each line ended by CR LF).
namespace exchange {

enum class ExportType { Pipe, Comma, MiddleDot, Xml };
enum class RecordKind { Company, Contact };

// The names the export screen lists; the writer knows a type by its name alone.
QStringList ExportTypeNames();
std::optional<ExportType> ExportTypeNamed(const QString& name);

// One field of a record line: the column it reads and the XML element that carries it (empty for the
// company's second picture path, which XML leaves out).
struct ExportField {
    QString column;
    QString element;
};
// The fields in the order of the line: 28 for a company, 10 for a contact.
const std::vector<ExportField>& ExportFields(RecordKind kind);
// The SELECT that reads them, one result column per field, in the export's order of rows; the
// company export of one category takes the category as its one parameter.
QString ExportQuery(RecordKind kind, bool oneCategory);

// The notes as one line: each CR LF becomes "±"; a lone CR or LF stays.
QString NotesText(const QString& notes);

// Why a row cannot be written as a delimited line: which field, and what it holds.
struct RowClash {
    enum class Holds {
        Delimiter,   // it would read back shifted
        LineBreak,   // a CR LF outside the notes: likewise
        Control,     // a control character the import refuses (a TAB, CR or LF in the notes excepted)
        Unwritable,  // a character Windows-1252 lacks, which the file would carry as "?"
    };
    int field = 0;
    Holds holds = Holds::Delimiter;
    // Whether the row would read back shifted, rather than refused or changed.
    bool shifts() const { return holds == Holds::Delimiter || holds == Holds::LineBreak; }
};

// The status line of a row left out of the file, naming the company (and the person) and the field.
QString RowClashStatus(RecordKind kind, const QString& code, const QString& name, const RowClash& clash);

// Turns the rows of one export into its bytes.
class ExportWriter {
public:
    ExportWriter(ExportType type, RecordKind kind);

    // What stands before the first row: the XML declaration and the header line, whose text names
    // the category list's text and the date and time of the export. Nothing for a delimited type.
    void begin(QByteArray& out, const QString& categoryText, const QString& stamp) const;
    // One row: the value of each field of ExportFields in order, Null given as the empty text.
    // A row that would read back shifted (in the pipe and middle-dot files, which have no quoting: a
    // value holding the delimiter, or a CR LF outside the notes) is not written: the result names the
    // first such field, else it is empty. Likewise a row no file could carry as it is: in the delimited
    // files a value holding a control character (a TAB, CR or LF of the notes excepted) or one the code
    // page lacks; in XML a value holding a character XML 1.0 does not allow.
    std::optional<RowClash> row(QByteArray& out, const QStringList& values) const;
    // The same from the values as the database stores them (UTF-8), Null given as an empty view.
    std::optional<RowClash> storedRow(QByteArray& out, const std::vector<QByteArrayView>& utf8Values) const;
    // What follows the last row: the closing line of XML.
    void end(QByteArray& out) const;

private:
    std::optional<RowClash> delimited(QByteArray& out, const QStringList& values) const;
    std::optional<RowClash> xml(QByteArray& out, const QStringList& values) const;

    ExportType type_;
    RecordKind kind_;
    QChar delimiter_;
    char delimiterByte_;
    int notesField_;
};

// A value as XML character data: "&", "<" and ">" escaped; a character the code page lacks as a
// character reference; one that XML 1.0 does not allow (a control character) as "?" (the export
// leaves out a row holding one).
QString XmlText(const QString& value);

}  // namespace exchange
