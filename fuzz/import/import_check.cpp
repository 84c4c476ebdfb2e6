/*
 * Reads the same bytes twice, once through the import's own reader and parser and once through
 * plain code written here, and reports the first difference as text; an empty string means both
 * agree. CheckImportBytes compares encoding, line count and line text first, then parsing from
 * bytes against parsing from text. Only then does checkKind run the lines as companies and again
 * as contacts against the plain functions and a MemoryStore, which is made anew for each kind and
 * gathers the records that earlier lines added.
 */
#include "import_check.h"

#include "exchange/import_lines.h"
#include "exchange/text_1252.h"
#include "platform/vb/variant.h"

#include <QBuffer>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <exception>

using namespace exchange;

namespace {

const QChar kDot(0x00B7);

// The file's lines, split the plain way: at each CR LF, or in a file without any, at each LF or each CR,
// whichever it holds more of; the bytes after the last line end are one more line when there are any.
QList<QByteArray> plainLines(const QByteArray& data)
{
    const qsizetype lf = data.count('\n'), cr = data.count('\r');
    // One CR LF anywhere decides for CR LF, and lone CRs or LFs then stay inside their lines. A
    // tie goes to LF: "a\nb\rc" splits into "a" and "b\rc". Data without a line end falls to CR LF
    // and comes out as one line.
    const QByteArray end = data.contains("\r\n") || lf + cr == 0 ? QByteArray("\r\n")
                           : lf >= cr                          ? QByteArray("\n")
                                                               : QByteArray("\r");
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype at = data.indexOf(end); at >= 0; at = data.indexOf(end, from)) {
        lines << data.mid(from, at - from);
        from = at + end.size();
    }
    if (from < data.size())
        lines << data.mid(from);
    return lines;
}

// Cuts at no more than count - 1 separators, so later ones stay in the last field: with a count of
// 3, "a·b·c·d" gives "a", "b" and "c·d". A short line gives fewer fields, and an empty one a
// single empty field, so first() on the result is valid.
QStringList plainFields(const QString& line, int count)
{
    QStringList fields;
    QString field;
    for (const QChar c : line) {
        if (c == kDot && fields.size() + 1 < count) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// Whether a field the import stores holds a control character other than a line break or tab of the
// notes, or a U+FEFF anywhere (past the file's start no byte-order mark, and refused as invisible).
bool plainControl(ImportKind kind, const QStringList& f)
{
    const int notes = kind == ImportKind::Company ? 16 : 9;
    for (int i = 0; i < f.size(); ++i) {
        if (kind == ImportKind::Company && i == 15)
            continue;  // read and not stored
        for (const QChar c : f[i]) {
            if (c.unicode() == 0xFEFF)
                return true;
            const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
            if (control && !(i == notes && (c == u'\r' || c == u'\n' || c == u'\t')))
                return true;
        }
    }
    return false;
}

// The values the import stores for a line's fields, worked out with the platform's own text functions.
QStringList plainValues(ImportKind kind, const QStringList& f)
{
    // Indexes f up to 9 for a contact and 27 for a company without a check, so the caller must
    // have found the full number of fields first.
    QStringList out;
    const auto upper = [](const QString& v) { return vb::UCase(vb::Trim(v)); };
    // Trims before the replacement, so a U+00B1 at the start is kept as a line break: "±x" becomes
    // CR LF and x.
    const auto notes = [](const QString& v) { return vb::Trim(v).replace(QChar(0x00B1), QStringLiteral("\r\n")); };
    if (kind == ImportKind::Contact) {
        for (int i = 0; i < 9; ++i)
            out << upper(f[i]);
        out << notes(f[9]);
        return out;
    }
    // Field 15 is left out, so from there on a value's index is one below its field's: the notes,
    // field 16, are value 15, and 28 fields give 27 values.
    for (int i = 0; i < 15; ++i)
        out << upper(f[i]);
    out << notes(f[16]);
    for (int i = 17; i < 22; ++i)
        out << upper(f[i]);
    for (int i = 22; i < 28; ++i)
        out << (upper(f[i]).isEmpty() ? QStringLiteral(" ") : upper(f[i]));
    return out;
}

bool sameParse(const ParsedLine& a, const ParsedLine& b)
{
    if (a.refusal != b.refusal || a.record.has_value() != b.record.has_value())
        return false;
    return !a.record || (a.record->code == b.record->code && a.record->name == b.record->name &&
                         a.record->utf8 == b.record->utf8 && a.record->utf8Ends == b.record->utf8Ends);
}

class MemoryStore : public ImportStore {
public:
    QSet<QString> codes, names, contacts;
    QList<ImportRecord> stored;
    bool companyCodeExists(const QString& code) override { return codes.contains(code); }
    bool companyNameExists(const QString& name) override { return names.contains(name); }
    // The line break between code and name keeps pairs apart: "A" with "BC" and "AB" with "C"
    // would otherwise share one key.
    bool contactExists(const QString& code, const QString& name) override { return contacts.contains(code + u'\n' + name); }
    void insert(const ImportRecord& r) override
    {
        if (r.kind == ImportKind::Company) {
            codes.insert(r.code);
            names.insert(r.name);
        } else {
            contacts.insert(r.code + u'\n' + r.name);
        }
        stored << r;
    }
};

QString checkKind(ImportKind kind, const QStringList& lines)
{
    const int count = ImportFieldCount(kind);
    const std::vector<ImportColumn>& columns = ImportColumns(kind);
    MemoryStore store;
    // Contacts need their companies: every code seen is a company already.
    if (kind == ImportKind::Contact)
        for (const QString& line : lines)
            store.codes.insert(UpperText(vb::Trim(plainFields(line, count).first())));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        const ParsedLine parsed = ParseImportLine(kind, lines[i], i + 1);
        // True when both are there or both are missing: a parse must give exactly one of a record
        // and a refusal.
        if (parsed.record.has_value() == !parsed.refusal.isEmpty())
            return where + QStringLiteral("neither a record nor a refusal, or both");

        const QStringList fields = plainFields(lines[i], count);
        bool acceptable = fields.size() == count;
        QStringList values;
        if (acceptable)
            acceptable = !plainControl(kind, fields);
        if (acceptable) {
            values = plainValues(kind, fields);
            acceptable = !values[0].isEmpty() && !values[1].isEmpty();
            // Columns pair with values by position, not with fields, and a width of 0 sets no
            // limit. Lengths are in UTF-16 units, after trimming and after each U+00B1 of the
            // notes has become two characters.
            for (size_t c = 0; acceptable && c < columns.size(); ++c)
                acceptable = columns[c].width == 0 || values[static_cast<qsizetype>(c)].size() <= columns[c].width;
        }
        if (!parsed.record) {
            if (acceptable)
                return where + QStringLiteral("refused a line that fits: ") + parsed.refusal;
            if (!parsed.refusal.startsWith(QStringLiteral("Line %1 ").arg(i + 1)) && !parsed.refusal.startsWith(u"Company #"))
                return where + QStringLiteral("a refusal that is no status line: ") + parsed.refusal;
            continue;
        }
        if (!acceptable)
            return where + QStringLiteral("took a line that does not fit");
        if (parsed.record->values != values)
            return where + QStringLiteral("the values differ from the line's");
        if (parsed.record->code != values[0] || parsed.record->name != values[1])
            return where + QStringLiteral("code or name differ from the line's");
        // Looked up before the insert, so a record is not held against itself. A refusal here is
        // no failure as long as it begins with "Company "; the line is skipped and later lines
        // meet an unchanged store.
        const QString refusal = CheckImportRecord(*parsed.record, store);
        if (!refusal.isEmpty()) {
            if (!refusal.startsWith(u"Company "))
                return where + QStringLiteral("a database refusal that is no status line: ") + refusal;
            continue;
        }
        const qsizetype before = store.stored.size();
        store.insert(*parsed.record);
        if (store.stored.size() != before + 1 || !AddedStatus(*parsed.record).startsWith(u"SUCCESS : "))
            return where + QStringLiteral("not stored whole");
    }
    return QString();
}

}  // namespace

QString CheckImportBytes(const QByteArray& data)
{
    try {
        // QBuffer takes a pointer to a byte array that is not const, so it gets a copy that
        // outlives it; data stays for the plain reading below.
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const ImportFileForm form = DetectImportForm(buffer);
        const ImportEncoding encoding = form.encoding;
        ImportLineReader reader(buffer, encoding, form.lineEnd);
        QStringList lines;
        QString line;
        while (reader.readLine(line)) {
            if (reader.tooLong())
                return QStringLiteral("a line below the limit read as too long");
            lines << line;
        }

        // UTF-8 when it decodes without a replacement and differs from ASCII, a byte-order mark included:
        // the mark is decoded as a character here, where fromUtf8 would drop it and the bytes not come back.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // A byte that is no valid UTF-8 decodes to U+FFFD, which encodes as EF BF BD, so the round
        // trip no longer matches. Pure ASCII does match, and the second condition keeps it from
        // counting as UTF-8.
        const bool utf8 = QString(decoder.decode(data)).toUtf8() == data &&
                          std::any_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (utf8 != (encoding == ImportEncoding::Utf8))
            return QStringLiteral("the encoding is not the one the bytes say");
        const QList<QByteArray> plain = plainLines(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
        if (plain.size() != lines.size())
            return QStringLiteral("%1 lines read, the file has %2").arg(lines.size()).arg(plain.size());
        for (qsizetype i = 0; i < plain.size(); ++i)
            if (lines[i] != (utf8 ? QString(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(plain[i]))
                                  : vb::fromWindows1252(plain[i])))
                return QStringLiteral("line %1 read differently").arg(i + 1);

        // Read straight from its bytes, a line gives what its text gives.
        for (qsizetype i = 0; i < plain.size(); ++i)
            for (const ImportKind kind : {ImportKind::Company, ImportKind::Contact})
                if (!sameParse(ParseImportBytes(kind, plain[i], encoding, i + 1), ParseImportLine(kind, lines[i], i + 1)))
                    return QStringLiteral("line %1 parsed from its bytes differently").arg(i + 1);

        // The same lines go through as both kinds, so lines made for one kind also put the
        // refusals of the other to the test.
        for (const ImportKind kind : {ImportKind::Company, ImportKind::Contact})
            if (const QString wrong = checkKind(kind, lines); !wrong.isEmpty())
                return (kind == ImportKind::Company ? QStringLiteral("companies, ") : QStringLiteral("contacts, ")) + wrong;
    } catch (const std::exception& e) {
        return QStringLiteral("an error escaped: ") + QString::fromLocal8Bit(e.what());
    }
    return QString();
}
