#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QIODevice;

// The import's reading of a middle-dot export file: its lines, their fields, the values a line
// gives its new row, the checks a line must pass and the status line that reports it.
namespace exchange {

enum class ImportKind { Company, Contact };

// A column the import writes: its name, its width (0: Memo, unbounded) and whether an empty value is
// stored as one blank.
struct ImportColumn {
    QString name;
    int width;
    bool oneBlankWhenEmpty;
};
// The columns of the new row, in the order of ImportRecord::values.
const std::vector<ImportColumn>& ImportColumns(ImportKind kind);
// The number of fields of a line of that kind.
int ImportFieldCount(ImportKind kind);

// A line that may go to the database: its code and name (trimmed, upper case) and the values of its
// new row, treated as stored.
struct ImportRecord {
    ImportKind kind = ImportKind::Company;
    QString code;
    QString name;
    QStringList values;  // empty for a line read by ParseImportBytes from Windows-1252: it has utf8 only
    // The values again in UTF-8, as the database takes them, one after the other: value i ends at
    // utf8Ends[i] and starts where value i - 1 ended.
    QByteArray utf8{};
    std::vector<qsizetype> utf8Ends{};
    QByteArrayView utf8Value(size_t i) const
    {
        const qsizetype from = i == 0 ? 0 : utf8Ends[i - 1];
        return QByteArrayView(utf8).sliced(from, utf8Ends[i] - from);
    }
};

// A line read: a record to check against the database, or the status line that refuses it.
struct ParsedLine {
    std::optional<ImportRecord> record;
    QString refusal;
};

// Reads one line (numbered from 1 in the file): a line with too few fields, a control character in a
// field (line breaks and tabs in the notes excepted), an empty code or name, or a value too wide for its
// column is refused; otherwise its record. A U+FEFF is refused as a control character is: past the
// file's start it is no byte-order mark but an invisible character, which would make codes and names
// that look alike differ.
ParsedLine ParseImportLine(ImportKind kind, const QString& line, qint64 lineNumber);

enum class ImportEncoding { Windows1252, Utf8 };

// ParseImportLine for a line's bytes in the file's encoding. A Windows-1252 line is read straight from
// its bytes, without a text in between: the same refusals, code and name, and the same values in utf8.
ParsedLine ParseImportBytes(ImportKind kind, QByteArrayView line, ImportEncoding encoding, qint64 lineNumber);

// The longest line the import reads, in bytes: far beyond any real record, notes included.
constexpr qsizetype kMaxImportLineBytes = 1024 * 1024;
// The refusal of a line longer than that.
ParsedLine TooLongLine(qint64 lineNumber);

// The look-ups and the insert behind the database check of a record. Each may raise the database's
// runtime errors.
class ImportStore {
public:
    virtual ~ImportStore() = default;
    virtual bool companyCodeExists(const QString& code) = 0;
    virtual bool companyNameExists(const QString& name) = 0;
    virtual bool contactExists(const QString& code, const QString& name) = 0;
    virtual void insert(const ImportRecord& record) = 0;
};

// The status line of a record that the database refuses (a code or name already there, a contact's
// company missing); empty when the record may be inserted.
QString CheckImportRecord(const ImportRecord& record, ImportStore& store);
// The status line of a record inserted.
QString AddedStatus(const ImportRecord& record);

// How a file's lines end: CR LF as the export writes them, or, in a file that holds no CR LF at all,
// LF alone (as Linux editors save) or CR alone, whichever it holds more of.
enum class ImportLineEnd { CrLf, Lf, Cr };

// What a file's text is: UTF-8 when it is valid UTF-8 holding characters beyond ASCII (as Linux editors
// save), else Windows-1252 (as the export writes). A UTF-8 byte-order mark counts as such a character.
// And how its lines end. Reads the whole device in blocks and puts it back at its start; a read that
// fails raises a runtime error.
struct ImportFileForm {
    ImportEncoding encoding = ImportEncoding::Windows1252;
    ImportLineEnd lineEnd = ImportLineEnd::CrLf;
};
ImportFileForm DetectImportForm(QIODevice& device);
inline ImportEncoding DetectImportEncoding(QIODevice& device) { return DetectImportForm(device).encoding; }

// The text of a UTF-8 line, a U+FEFF at its start kept as the character it is there.
QString ImportUtf8Text(QByteArrayView bytes);

// The lines of a file, split at its line ends only (with CR LF, a lone CR or LF stays inside its line),
// decoded in the file's encoding, a byte-order mark at its start left out. The last line needs no line
// end after it. A line longer than kMaxImportLineBytes is skipped to its end without being held: it
// reads as an empty line with tooLong() true, so memory stays bounded whatever the file holds.
class ImportLineReader {
public:
    explicit ImportLineReader(QIODevice& device, ImportEncoding encoding = ImportEncoding::Windows1252,
                              ImportLineEnd lineEnd = ImportLineEnd::CrLf);
    // False at the end of the file; a read that fails raises a runtime error.
    bool readLine(QString& line);
    // The same, the line's bytes undecoded, valid until the next read.
    bool readBytes(QByteArrayView& line);
    // Whether the line just read was too long to be read.
    bool tooLong() const { return tooLong_; }

private:
    bool fill();
    QString decode(QByteArrayView bytes) const;
    QIODevice& device_;
    ImportEncoding encoding_;
    QByteArray lineEnd_;
    QByteArray buffer_;
    qsizetype start_ = 0;     // first byte of the current line
    qsizetype scanned_ = 0;   // bytes searched for the line end already
    bool atEnd_ = false;
    bool atFileStart_ = true;
    bool tooLong_ = false;
};

}  // namespace exchange
