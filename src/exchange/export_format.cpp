/*
 * Turns the values of company or contact rows into the bytes of an export file, either delimited
 * or XML, in Windows-1252. The field list fixes the column order, and a value's position in it
 * ties together the query, the XML element, the notes field and the column named in a status line.
 * A writer is used as begin, then row or storedRow per record, then end. Both row calls append to
 * the caller's buffer, or return a clash and leave the buffer as it was when the format cannot
 * carry a value.
 */
#include "exchange/export_format.h"

#include "common/csv_cell.h"
#include "exchange/text_1252.h"

#include <algorithm>
#include <array>

namespace exchange {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Stands for a line break inside notes, so that a record stays on one line of a delimited file.
const QChar kPlusMinus(0x00B1);
const QChar kMiddleDot(0x00B7);

std::vector<ExportField> fields(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<ExportField> out;
    for (const auto& [column, element] : list)
        out.push_back({QString::fromLatin1(column), QString::fromLatin1(element)});
    return out;
}

// A comma-delimited value is quoted only when a reader would otherwise split it.
bool needsQuotes(const QString& value)
{
    for (const QChar c : value)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// What the import refuses in a field: a control character, apart from a TAB, CR or LF of the notes.
bool refusedControl(QChar c, bool notes)
{
    if (c.category() != QChar::Other_Control)
        return false;
    return !(notes && (c == u'\t' || c == u'\r' || c == u'\n'));
}

// The same for a byte of the code page, by the character it stands for.
bool refusedControlByte(char b, bool notes)
{
    // Filled once, on the first call, by decoding each of the 256 byte values, so that the check
    // per byte is a plain lookup. A byte that does not decode to exactly one character counts as
    // no control.
    static const std::array<bool, 256> control = [] {
        std::array<bool, 256> table{};
        for (int i = 0; i < 256; ++i) {
            const QString c = FromWindows1252(QByteArray(1, static_cast<char>(i)));
            table[static_cast<size_t>(i)] = c.size() == 1 && c.at(0).category() == QChar::Other_Control;
        }
        return table;
    }();
    if (!control[static_cast<unsigned char>(b)])
        return false;
    return !(notes && (b == '\t' || b == '\r' || b == '\n'));
}

bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// What a value of a file without quoting holds that its row cannot be written with, the first of
// them in this order.
std::optional<RowClash::Holds> clashOf(bool lineBreak, bool delimiter, bool control, bool held)
{
    // The order decides what is reported when several apply: "a\r\nb" in a City holds control
    // characters too, but is reported as a line break. A lone "\n" there is not a CR LF pair and
    // is reported as a control character.
    if (lineBreak)
        return RowClash::Holds::LineBreak;
    if (delimiter)
        return RowClash::Holds::Delimiter;
    if (control)
        return RowClash::Holds::Control;
    if (!held)
        return RowClash::Holds::Unwritable;
    return std::nullopt;
}

}  // namespace

QStringList ExportTypeNames()
{
    return {QStringLiteral("Pipe-delimited file"), QStringLiteral("Comma-delimited file"),
            QStringLiteral("Morv export file"), QStringLiteral("XML file")};
}

std::optional<ExportType> ExportTypeNamed(const QString& name)
{
    const QStringList names = ExportTypeNames();
    // Runs parallel to ExportTypeNames, so both lists must change together: "Morv export file" at
    // index 2 gives MiddleDot. The match is exact, including case.
    const std::array<ExportType, 4> types{ExportType::Pipe, ExportType::Comma, ExportType::MiddleDot, ExportType::Xml};
    for (int i = 0; i < names.size(); ++i)
        if (name == names[i])
            return types[static_cast<size_t>(i)];
    return std::nullopt;
}

// The order is a contract: values reach the writer by these positions, and the constructor's notes
// index (16 for companies, 9 for contacts) counts them from zero. Inserting a field before Notes
// means changing that index. An empty element name, as on the second Logo_Path at index 19, keeps
// the column in delimited files and leaves it out of XML.
const std::vector<ExportField>& ExportFields(RecordKind kind)
{
    static const std::vector<ExportField> company = fields({
        {"Vendor_Number", "vendor_number"}, {"Company_Name", "company_name"}, {"Address1", "address1"},
        {"Address2", "address2"}, {"City", "city"}, {"State", "state"}, {"ZipCode", "zipcode"}, {"Country", "country"},
        {"Telephone", "telephone"}, {"AltPhone", "altphone"}, {"Fax", "fax"}, {"Cell", "cellular"}, {"Pager", "pager"},
        {"WebSite", "website"}, {"EMail", "email"}, {"Logo_Path", "logopath"}, {"Notes", "notes"},
        {"Last_Update", "lastupdatedon"}, {"Last_By", "lastupdatedby"}, {"Logo_Path", ""}, {"Category", "category"},
        {"Rating", "rating"}, {"xField1", "xfield1"}, {"xField2", "xfield2"}, {"xField3", "xfield3"},
        {"xField4", "xfield4"}, {"xField5", "xfield5"}, {"xField6", "xfield6"},
    });
    static const std::vector<ExportField> contact = fields({
        {"VNum", "vendor_number"}, {"Name", "name"}, {"Title", "title"}, {"Home", "home"}, {"Work", "work"},
        {"Cellular", "cellular"}, {"Pager", "pager"}, {"E-Mail", "email"}, {"xField1", "image"}, {"Notes", "notes"},
    });
    return kind == RecordKind::Company ? company : contact;
}

QString ExportQuery(RecordKind kind, bool oneCategory)
{
    QStringList columns;
    // The brackets are needed for a name such as E-Mail, which SQL would otherwise read as a
    // subtraction.
    for (const ExportField& f : ExportFields(kind))
        columns << QLatin1Char('[') + f.column + QLatin1Char(']');
    if (kind == RecordKind::Contact)
        return QStringLiteral("SELECT %1 FROM Dozudi_g ORDER BY VNum, ConNum").arg(columns.join(QStringLiteral(", ")));
    // The category is a parameter, not text in the query, so the caller must bind one value when
    // oneCategory is set. Contacts ignore that flag above.
    return QStringLiteral("SELECT %1 FROM Listing%2 ORDER BY Vendor_Number")
        .arg(columns.join(QStringLiteral(", ")), oneCategory ? QStringLiteral(" WHERE Category = ?") : QString());
}

QString NotesText(const QString& notes)
{
    // Only whole CR LF pairs are replaced: "a\r\nb" becomes "a±b", while a lone CR or LF stays.
    QString text = notes;
    return text.replace(kCrLf, QString(kPlusMinus));
}

QString XmlText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const char32_t c : QStringView(value).toUcs4()) {
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        default:
            // The "?" matters for text that was not checked beforehand, such as the category in
            // the heading; xml() turns away a row with such a character before it gets here.
            if (!allowedInXml(c))
                out += QLatin1Char('?');
            else if (InWindows1252(c) && !(c >= 0x80 && c <= 0x9F))
                out += QChar(static_cast<char16_t>(c));
            else  // the code page lacks it (or leaves its byte undefined): a reference keeps it
                out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
        }
    }
    return out;
}

// The delimiter is held as a character for row and as its code page byte for storedRow; the two
// must agree or the paths would write different files. XML falls through to the middle dot but
// never uses it.
ExportWriter::ExportWriter(ExportType type, RecordKind kind)
    : type_(type), kind_(kind),
      delimiter_(type == ExportType::Pipe ? QChar(u'|') : type == ExportType::Comma ? QChar(u',') : kMiddleDot),
      delimiterByte_(type == ExportType::Pipe ? '|' : type == ExportType::Comma ? ',' : '\xB7'),
      notesField_(kind == RecordKind::Company ? 16 : 9)
{
}

void ExportWriter::begin(QByteArray& out, const QString& categoryText, const QString& stamp) const
{
    if (type_ != ExportType::Xml)
        return;
    const QString heading = kind_ == RecordKind::Company ? QStringLiteral("Morv CMMS: Pellorin: Company Export: ")
                                                         : QStringLiteral("Morv CMMS: Pellorin: Contact Export: ");
    // The conversion element opened here stays open across the records until end() closes it.
    AppendWindows1252(out, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n<conversion>"));
    AppendWindows1252(out, XmlText(heading + categoryText + QStringLiteral(" (") + stamp + QStringLiteral(")")));
    out += "\r\n";
}

QString RowClashStatus(RecordKind kind, const QString& code, const QString& name, const RowClash& clash)
{
    const QString who = kind == RecordKind::Company ? QStringLiteral("Company #") + code
                                                    : QStringLiteral("Company #") + code + QStringLiteral(", Name ") + name;
    QString holds;
    switch (clash.holds) {
    case RowClash::Holds::Delimiter: holds = QStringLiteral("the file's delimiter"); break;
    case RowClash::Holds::LineBreak: holds = QStringLiteral("a line break"); break;
    case RowClash::Holds::Control: holds = QStringLiteral("a control character"); break;
    case RowClash::Holds::Unwritable: holds = QStringLiteral("a character the file cannot hold"); break;
    }
    // The name is joined on after arg() has run, so a "%1" within it is not taken for a
    // placeholder. The field index must come from the same kind: 4 for a company gives "its City
    // holds ...".
    return who + QStringLiteral(" cannot be exported because its %1 holds %2!")
                     .arg(ExportFields(kind)[static_cast<size_t>(clash.field)].column, holds);
}

std::optional<RowClash> ExportWriter::row(QByteArray& out, const QStringList& values) const
{
    if (type_ == ExportType::Xml)
        return xml(out, values);
    return delimited(out, values);
}

std::optional<RowClash> ExportWriter::storedRow(QByteArray& out, const std::vector<QByteArrayView>& utf8Values) const
{
    if (type_ == ExportType::Xml) {
        QStringList values;
        for (const QByteArrayView v : utf8Values)
            values << QString::fromUtf8(v);
        return xml(out, values);
    }
    // The bytes the text path writes: every character the delimiters, quotes and line breaks are made
    // of is ASCII (the middle dot one byte of the code page), so they are found and changed in the
    // encoded value itself.
    thread_local QByteArray value;
    // Values are appended to the buffer as they pass, so a clash in a later field has to cut it
    // back to here, or half a record would remain.
    const qsizetype rowStart = out.size();
    for (size_t i = 0; i < utf8Values.size(); ++i) {
        if (i > 0)
            out += delimiterByte_;
        value.clear();
        const bool held = AppendUtf8AsWindows1252(value, utf8Values[i]);
        const bool notes = static_cast<int>(i) == notesField_;
        // Must come before the clash check, otherwise notes of several lines would be refused as
        // holding a line break. The value is encoded by now, so the plus-minus sign is the single
        // byte B1.
        if (notes)
            value.replace("\r\n", "\xB1");
        if (type_ != ExportType::Comma) {
            // Only quoting could keep these apart, and these files have none: the row would read back shifted.
            const bool control = std::any_of(value.begin(), value.end(), [notes](char b) { return refusedControlByte(b, notes); });
            if (const auto holds = clashOf(value.contains("\r\n"), value.contains(delimiterByte_), control, held)) {
                out.truncate(rowStart);
                return RowClash{static_cast<int>(i), *holds};
            }
            out += value;
            continue;
        }
        // Quoting keeps every value apart; a control character or one the code page lacks still
        // could not come back as it is.
        const bool control = std::any_of(value.begin(), value.end(), [notes](char b) { return refusedControlByte(b, notes); });
        if (const auto holds = clashOf(false, false, control, held)) {
            out.truncate(rowStart);
            return RowClash{static_cast<int>(i), *holds};
        }
        // The apostrophe goes in before quoting so that it ends up inside the quotes, as part of
        // the value.
        if (csv::NeedsFormulaGuard(value))
            value.prepend('\'');
        const bool quoted = value.contains(',') || value.contains('"') || value.contains('\r') || value.contains('\n');
        // Inner quotes are doubled: say "hi" is written as "say ""hi""".
        if (quoted)
            out += '"' + QByteArray(value).replace('"', "\"\"") + '"';
        else
            out += value;
    }
    out += "\r\n";
    return std::nullopt;
}

void ExportWriter::end(QByteArray& out) const
{
    if (type_ == ExportType::Xml)
        out += "</conversion>\r\n";
}

std::optional<RowClash> ExportWriter::delimited(QByteArray& out, const QStringList& values) const
{
    // The record is collected here and reaches the caller's buffer only after its last field
    // passed, so a clash needs no rollback.
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += delimiter_;
        QString value = i == notesField_ ? NotesText(values[i]) : values[i];
        if (type_ == ExportType::Comma && csv::NeedsFormulaGuard(value))
            value.prepend(QLatin1Char('\''));
        {
            const bool notes = i == notesField_;
            // A control character outside the code page is left to the encoding check and reported
            // as unwritable, not as a control.
            const bool control = std::any_of(value.begin(), value.end(),
                                             [notes](QChar c) { return refusedControl(c, notes) && InWindows1252(c.unicode()); });
            // This encoding only serves to learn whether each character fits; its bytes are
            // dropped, and the whole line is encoded at the end.
            QByteArray encoded;
            const bool held = AppendWindows1252(encoded, value);
            // The comma file quotes what would split it.
            const bool comma = type_ == ExportType::Comma;
            if (const auto holds = clashOf(!comma && value.contains(kCrLf), !comma && value.contains(delimiter_), control, held))
                return RowClash{static_cast<int>(i), *holds};
        }
        if (type_ == ExportType::Comma && needsQuotes(value))
            line += QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            line += value;
    }
    line += kCrLf;
    AppendWindows1252(out, line);
    return std::nullopt;
}

std::optional<RowClash> ExportWriter::xml(QByteArray& out, const QStringList& values) const
{
    const std::vector<ExportField>& f = ExportFields(kind_);
    QString text = QStringLiteral("<record>\r\n");
    for (qsizetype i = 0; i < values.size() && i < static_cast<qsizetype>(f.size()); ++i) {
        const QString& element = f[static_cast<size_t>(i)].element;
        // Skipped before the character check, so a bad character in a column that XML does not
        // write cannot cost the row.
        if (element.isEmpty())
            continue;
        // XML 1.0 cannot carry these at all, not even as references: the row is left out rather
        // than written with "?".
        for (const char32_t c : QStringView(values[i]).toUcs4())
            if (!allowedInXml(c))
                return RowClash{static_cast<int>(i), c < 0x20 ? RowClash::Holds::Control : RowClash::Holds::Unwritable};
        QString value = XmlText(i == notesField_ ? NotesText(values[i]) : values[i]);
        // XmlText leaves the plus-minus sign alone, as the code page has it, so it can still be
        // found here: notes "a\r\nb" pass through "a±b" and end as "a b".
        if (i == notesField_)
            value.replace(kPlusMinus, QLatin1Char(' '));
        text += QLatin1Char('<') + element + QLatin1Char('>') + value + QStringLiteral("</") + element + QStringLiteral(">\r\n");
    }
    text += QStringLiteral("</record>\r\n");
    // The result needs no check, because XmlText has already turned what the code page lacks into
    // references.
    AppendWindows1252(out, text);
    return std::nullopt;
}

}  // namespace exchange
