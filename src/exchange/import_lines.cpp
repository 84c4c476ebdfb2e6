/*
 * Turns the bytes of an export file into records ready for an insert, or into the status line that
 * says why a line is refused. DetectImportForm reads the device first to find the encoding and
 * line end and rewinds it; ImportLineReader then hands out one line at a time, and
 * ParseImportBytes splits, checks and converts it. Windows-1252 lines normally go through a table
 * with an entry per byte, UTF-8 lines through decoded text in ParseImportLine. Both paths must
 * give the same results, so a rule changed in one has to be changed in the other.
 * CheckImportRecord last asks the store about duplicates and missing companies.
 */
#include "exchange/import_lines.h"

#include "common/stored_text.h"
#include "exchange/text_1252.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace exchange {

namespace {

// Separates the fields. It is compared with decoded characters, not raw bytes, since in UTF-8 the
// dot takes two bytes.
const QChar kMiddleDot(0x00B7);
// Stands for a line break in the notes, where it becomes CR LF; in other columns it is not
// replaced.
const QChar kPlusMinus(0x00B1);
constexpr qint64 kChunk = 64 * 1024;

// attributesBlank tells the two kinds apart: contacts have an xField1 column too, but an empty one
// stays empty for them.
std::vector<ImportColumn> columns(std::initializer_list<std::pair<const char*, int>> list, bool attributesBlank)
{
    std::vector<ImportColumn> out;
    for (const auto& [name, width] : list) {
        const QString column = QString::fromLatin1(name);
        // an empty attribute of a company is stored as one blank
        out.push_back({column, width, attributesBlank && column.startsWith(QLatin1String("xField"))});
    }
    return out;
}

// Which field of the line each column takes (0-based), for the line's own field numbers.
const std::vector<int>& sourceFields(ImportKind kind)
{
    // Field 16 (the first picture path) is read and not stored: the picture path comes from field 20.
    static const std::vector<int> company{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    // Contacts map one to one. The company list skips one field, so from there on column and field
    // differ by one: counted from 0, column 15 (Notes) takes field 16 and column 18 (Logo_Path)
    // takes field 19.
    static const std::vector<int> contact{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return kind == ImportKind::Company ? company : contact;
}

// Opens the refusals made before a code and name are known to be present; the width refusals name
// the company instead.
QString line(qint64 number) { return QStringLiteral("Line %1").arg(number); }

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

}  // namespace

// Has to stay in step with sourceFields: the parsers index both with the same i, so a column added
// here needs its field there. The code and the name must keep positions 0 and 1, where the parsers
// pick them up.
const std::vector<ImportColumn>& ImportColumns(ImportKind kind)
{
    static const std::vector<ImportColumn> company = columns({
        {"Vendor_Number", 12}, {"Company_Name", 75}, {"Address1", 120}, {"Address2", 120}, {"City", 50},
        {"State", 50}, {"ZipCode", 20}, {"Country", 50}, {"Telephone", 30}, {"AltPhone", 30}, {"Fax", 30},
        {"Cell", 30}, {"Pager", 30}, {"WebSite", 80}, {"EMail", 80}, {"Notes", 0}, {"Last_Update", 30},
        {"Last_By", 30}, {"Logo_Path", 255}, {"Category", 35}, {"Rating", 1}, {"xField1", 255}, {"xField2", 255},
        {"xField3", 255}, {"xField4", 255}, {"xField5", 255}, {"xField6", 255},
    }, true);
    static const std::vector<ImportColumn> contact = columns({
        {"VNum", 12}, {"Name", 50}, {"Title", 50}, {"Home", 30}, {"Work", 30}, {"Cellular", 30}, {"Pager", 30},
        {"E-Mail", 80}, {"xField1", 255}, {"Notes", 0},
    }, false);
    return kind == ImportKind::Company ? company : contact;
}

// A company line has 28 fields for 27 columns because one field is not stored; for contacts both
// numbers are 10.
int ImportFieldCount(ImportKind kind) { return kind == ImportKind::Company ? 28 : 10; }

namespace {

// The fields as views into the line: no copy is made of a field until its value is.
void splitInto(QStringView line, int fields, std::vector<QStringView>& out)
{
    out.clear();
    qsizetype from = 0;
    // Stops one short of the full count, so the last field takes the rest of the line, further
    // dots included: a contact line with 12 dots gives 10 fields, the tenth holding three dots.
    while (static_cast<int>(out.size()) + 1 < fields) {
        const qsizetype at = line.indexOf(kMiddleDot, from);
        if (at < 0)
            break;
        out.push_back(line.sliced(from, at - from));
        from = at + 1;
    }
    // Even an empty line gives one (empty) field, so the caller's count check refuses it as having
    // 1 of its 10 or 28 fields.
    out.push_back(line.sliced(from));
}

// Takes off blanks only; a tab or a no-break space at either end stays. A field of nothing but
// blanks becomes empty.
QStringView trimmedView(QStringView v)
{
    qsizetype first = 0, last = v.size();
    while (first < last && v[first] == u' ')
        ++first;
    while (last > first && v[last - 1] == u' ')
        --last;
    return v.sliced(first, last - first);
}

}  // namespace

// The first check that fails gives the refusal, in this order: field count, control characters,
// empty code, empty name, width. The record is set only when all have passed, and that is how a
// caller tells a good line from a refused one.
ParsedLine ParseImportLine(ImportKind kind, const QString& text, qint64 lineNumber)
{
    const int count = ImportFieldCount(kind);
    // Kept per thread so that its memory is reused from line to line. The views point into text
    // and must not be used after the call.
    thread_local std::vector<QStringView> fields;
    splitInto(text, count, fields);
    ParsedLine parsed;
    if (static_cast<int>(fields.size()) < count) {
        parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because it has only %1 of its %2 fields!")
                                                .arg(fields.size())
                                                .arg(count);
        return parsed;
    }
    ImportRecord record;
    record.kind = kind;
    const std::vector<ImportColumn>& cols = ImportColumns(kind);
    const std::vector<int>& from = sourceFields(kind);
    for (size_t i = 0; i < cols.size(); ++i) {
        // Looks at the field before it is trimmed, and only at fields that are stored, so the
        // skipped company field may hold anything.
        if (HoldsRefusedControlCharacter(fields[static_cast<size_t>(from[i])], cols[i].width == 0)) {
            parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because its %1 holds a control character!")
                                                    .arg(cols[i].name);
            return parsed;
        }
    }
    record.values.reserve(static_cast<qsizetype>(cols.size()));
    for (size_t i = 0; i < cols.size(); ++i) {
        const QStringView field = trimmedView(fields[static_cast<size_t>(from[i])]);
        // Notes keep their case and get real line breaks: a±b becomes a, CR, LF, b. All other
        // values go through UpperText, except the empty attributes stored as one blank.
        if (cols[i].width == 0)
            record.values << field.toString().replace(kPlusMinus, QStringLiteral("\r\n"));
        else if (field.isEmpty() && cols[i].oneBlankWhenEmpty)
            record.values << QStringLiteral(" ");
        else
            record.values << UpperText(field);
    }
    // The values lie end to end: A1 followed by ACME gives A1ACME with ends 2 and 6, so the second
    // value is bytes 2 to 5.
    for (const QString& v : record.values) {
        record.utf8 += v.toUtf8();
        record.utf8Ends.push_back(record.utf8.size());
    }
    record.code = record.values[0];
    record.name = record.values[1];
    const bool company = kind == ImportKind::Company;
    if (record.code.isEmpty()) {
        parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because its company code is empty!");
        return parsed;
    }
    if (record.name.isEmpty()) {
        parsed.refusal = line(lineNumber) + (company ? QStringLiteral(" cannot be imported because its company name is empty!")
                                                     : QStringLiteral(" cannot be imported because its contact name is empty!"));
        return parsed;
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        // Measured after trimming, in UTF-16 units, so blanks around a value cost nothing and a
        // character beyond the basic plane counts as two. Width 0 means no limit.
        if (cols[i].width > 0 && record.values[static_cast<qsizetype>(i)].size() > cols[i].width) {
            const QString who = company ? QStringLiteral("Company #") + record.code
                                        : QStringLiteral("Company #") + record.code + QStringLiteral(", Name ") + record.name;
            parsed.refusal = who + QStringLiteral(" cannot be imported because its %1 is longer than %2 characters!")
                                       .arg(cols[i].name)
                                       .arg(cols[i].width);
            return parsed;
        }
    }
    parsed.record = std::move(record);
    return parsed;
}

namespace {

// What ParseImportLine sees of each byte of a Windows-1252 line once it is decoded.
struct ByteTable {
    bool usable = true;  // one character of the basic plane per byte
    std::array<char16_t, 256> unit{};
    std::array<bool, 256> refused{}, refusedInNotes{};
    std::array<QByteArray, 256> plain, upper;  // the character in UTF-8, as it is and in vb's upper case

    ByteTable()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        // Decoded with the function the text path uses, so both paths see the same character for a
        // byte.
        const QString chars = FromWindows1252(all);
        usable = chars.size() == 256;
        for (int i = 0; i < 256 && usable; ++i) {
            const QChar c = chars.at(i);
            // parse1252 counts a byte as one UTF-16 unit, so each character must be a unit of its
            // own, before and after upper-casing. The first byte that fails ends the loop with the
            // table part filled; ParseImportBytes then leaves it unused.
            usable = !c.isSurrogate() && !QChar(UpperUnit(c.unicode())).isSurrogate();
            unit[static_cast<size_t>(i)] = c.unicode();
            refused[static_cast<size_t>(i)] = IsRefusedControlCharacter(c, false);
            refusedInNotes[static_cast<size_t>(i)] = IsRefusedControlCharacter(c, true);
            plain[static_cast<size_t>(i)] = QString(c).toUtf8();
            upper[static_cast<size_t>(i)] = QString(QChar(UpperUnit(c.unicode()))).toUtf8();
        }
    }
};

const ByteTable& byteTable()
{
    // Built on the first call and shared from then on; the language makes other threads wait until
    // it is complete.
    static const ByteTable t;
    return t;
}

// Half-open: to is the first byte past the field, so from == to is an empty field.
struct ByteRange {
    qsizetype from, to;
};

// Requires a usable byteTable(). The checks come in the same order as in ParseImportLine, so a
// line with several faults gets the same refusal on either path.
ParsedLine parse1252(ImportKind kind, QByteArrayView bytes, qint64 lineNumber)
{
    const ByteTable& t = byteTable();
    const int count = ImportFieldCount(kind);
    thread_local std::vector<ByteRange> fields;
    fields.clear();
    qsizetype from = 0;
    // As in splitInto, the last field keeps any further dots; for a company the search ends at the
    // 27th.
    for (qsizetype i = 0; i < bytes.size() && static_cast<int>(fields.size()) + 1 < count; ++i) {
        if (t.unit[static_cast<unsigned char>(bytes[i])] == kMiddleDot.unicode()) {
            fields.push_back({from, i});
            from = i + 1;
        }
    }
    fields.push_back({from, bytes.size()});
    ParsedLine parsed;
    if (static_cast<int>(fields.size()) < count) {
        parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because it has only %1 of its %2 fields!")
                                                .arg(fields.size())
                                                .arg(count);
        return parsed;
    }
    const std::vector<ImportColumn>& cols = ImportColumns(kind);
    const std::vector<int>& source = sourceFields(kind);
    for (size_t i = 0; i < cols.size(); ++i) {
        const ByteRange f = fields[static_cast<size_t>(source[i])];
        for (qsizetype k = f.from; k < f.to; ++k) {
            const auto b = static_cast<unsigned char>(bytes[k]);
            if (cols[i].width == 0 ? t.refusedInNotes[b] : t.refused[b]) {
                parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because its %1 holds a control character!")
                                                        .arg(cols[i].name);
                return parsed;
            }
        }
    }
    ImportRecord record;
    record.kind = kind;
    // At most three bytes of UTF-8 for a byte, and one blank for an empty value.
    record.utf8.resize(3 * bytes.size() + static_cast<qsizetype>(cols.size()));
    // A company line of 100 bytes gets room for 3 * 100 + 27 = 327 bytes. start and out point into
    // that room, so utf8 must not be resized before the truncate below.
    char* const start = record.utf8.data();
    char* out = start;
    // Checks no bounds: the size computed above is what keeps the writes inside the buffer, so
    // anything more written per value has to be added to it.
    const auto put = [&out](const QByteArray& utf8) {
        for (const char c : utf8)
            *out++ = c;
    };
    record.utf8Ends.reserve(cols.size());
    // The ends in utf8Ends count bytes and cannot serve for the width check: É is one unit here
    // but two bytes there.
    thread_local std::vector<qsizetype> widths;  // each value's length in UTF-16 units
    widths.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
        ByteRange f = fields[static_cast<size_t>(source[i])];
        // Only the range shrinks. In a field of blanks the first loop runs up to the end, leaving
        // from == to.
        while (f.from < f.to && t.unit[static_cast<unsigned char>(bytes[f.from])] == u' ')
            ++f.from;
        while (f.to > f.from && t.unit[static_cast<unsigned char>(bytes[f.to - 1])] == u' ')
            --f.to;
        if (cols[i].width == 0) {
            for (qsizetype k = f.from; k < f.to; ++k) {
                const auto b = static_cast<unsigned char>(bytes[k]);
                // One byte in, two out, within the three allowed for each byte.
                if (t.unit[b] == kPlusMinus.unicode())
                    *out++ = '\r', *out++ = '\n';
                else
                    put(t.plain[b]);
            }
            // Only keeps widths in step with the columns; the width check passes over the notes.
            widths.push_back(0);
        } else if (f.from == f.to && cols[i].oneBlankWhenEmpty) {
            *out++ = ' ';
            widths.push_back(1);
        } else {
            for (qsizetype k = f.from; k < f.to; ++k)
                put(t.upper[static_cast<unsigned char>(bytes[k])]);
            // Upper-casing swaps one unit for one unit, so the number of bytes is also the length
            // of the stored value.
            widths.push_back(f.to - f.from);
        }
        // Pushed for empty values too, which repeat the end before them, so there is one end per
        // column.
        record.utf8Ends.push_back(out - start);
    }
    record.utf8.truncate(out - start);
    // Read back from the bytes just written, so both are already trimmed and in upper case.
    record.code = QString::fromUtf8(record.utf8Value(0));
    record.name = QString::fromUtf8(record.utf8Value(1));
    const bool company = kind == ImportKind::Company;
    if (record.code.isEmpty()) {
        parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because its company code is empty!");
        return parsed;
    }
    if (record.name.isEmpty()) {
        parsed.refusal = line(lineNumber) + (company ? QStringLiteral(" cannot be imported because its company name is empty!")
                                                     : QStringLiteral(" cannot be imported because its contact name is empty!"));
        return parsed;
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].width > 0 && widths[i] > cols[i].width) {
            const QString who = company ? QStringLiteral("Company #") + record.code
                                        : QStringLiteral("Company #") + record.code + QStringLiteral(", Name ") + record.name;
            parsed.refusal = who + QStringLiteral(" cannot be imported because its %1 is longer than %2 characters!")
                                       .arg(cols[i].name)
                                       .arg(cols[i].width);
            return parsed;
        }
    }
    parsed.record = std::move(record);
    return parsed;
}

}  // namespace

ParsedLine ParseImportBytes(ImportKind kind, QByteArrayView line, ImportEncoding encoding, qint64 lineNumber)
{
    // The text path serves UTF-8, and Windows-1252 too if the table is not usable. Both paths fill
    // utf8 but only the text path fills values, so a caller should rely on utf8.
    if (encoding == ImportEncoding::Windows1252 && byteTable().usable)
        return parse1252(kind, line, lineNumber);
    return ParseImportLine(kind, encoding == ImportEncoding::Utf8 ? ImportUtf8Text(line) : FromWindows1252(line), lineNumber);
}

// Takes just the number because the reader has dropped the line's bytes. The fixed English locale
// writes the limit as 1,048,576 whatever the user's settings.
ParsedLine TooLongLine(qint64 lineNumber)
{
    ParsedLine parsed;
    parsed.refusal = line(lineNumber) + QStringLiteral(" cannot be imported because it is longer than %1 bytes!")
                                            .arg(QLocale(QLocale::English).toString(kMaxImportLineBytes));
    return parsed;
}

QString CheckImportRecord(const ImportRecord& r, ImportStore& store)
{
    // The code is asked about first, so a company whose code and name both exist is refused for
    // its code.
    if (r.kind == ImportKind::Company) {
        if (store.companyCodeExists(r.code))
            return QStringLiteral("Company #") + r.code + QStringLiteral(" cannot be imported because company code already exists!");
        if (store.companyNameExists(r.name))
            return QStringLiteral("Company ") + r.name + QStringLiteral(" cannot be imported because the company name already exists!");
        return QString();
    }
    // The code check is turned round here: a contact needs its company to exist. Its name is
    // looked up together with the code, so two companies may each have a contact of the same name.
    if (!store.companyCodeExists(r.code))
        return QStringLiteral("Company #") + r.code + QStringLiteral(" cannot be imported because company code doesn't exist!");
    if (store.contactExists(r.code, r.name))
        return QStringLiteral("Company #") + r.code + QStringLiteral(", Name ") + r.name +
               QStringLiteral(" cannot be imported because the contact name already exists!");
    return QString();
}

// Code A1 and name ACME give: SUCCESS : Company Added (Company #A1, Name ACME). It uses no other
// values, so records from either path will do.
QString AddedStatus(const ImportRecord& r)
{
    return (r.kind == ImportKind::Company ? QStringLiteral("SUCCESS : Company Added (Company #")
                                          : QStringLiteral("SUCCESS : Contact Added (Company #")) +
           r.code + QStringLiteral(", Name ") + r.name + QLatin1Char(')');
}

// ---- the encoding ---------------------------------------------------------------------------------

ImportFileForm DetectImportForm(QIODevice& device)
{
    // These outlive a block because a block may end inside a character or between CR and LF. A C3
    // as its last byte leaves pending at 1, and the next block's first byte is checked against it.
    bool valid = true, beyondAscii = false;
    int pending = 0;                    // continuation bytes still owed by the current sequence
    unsigned char low = 0x80, high = 0xBF;  // the range the next continuation byte must fall in
    bool crLf = false, lastCr = false;
    qint64 lf = 0, cr = 0;
    QByteArray block(kChunk, Qt::Uninitialized);
    // Read until both are known: the encoding once the bytes are no UTF-8, the line end at a CR LF.
    while (valid || !crLf) {
        const qint64 got = device.read(block.data(), kChunk);
        // A failed read must not pass for the end of the file, or the form would be judged from a
        // part of it.
        if (got < 0)
            throw vb::RuntimeError(QStringLiteral("Pellorin"), 57, QStringLiteral("Device I/O error"));
        if (got == 0)
            break;
        const QByteArrayView bytes(block.constData(), got);
        if (!crLf) {
            // The first test finds a CR LF split over two blocks. The counts matter only for a
            // file without any CR LF, so they stop once one is found.
            crLf = (lastCr && bytes.front() == '\n') || bytes.indexOf("\r\n") >= 0;
            lf += std::count(bytes.begin(), bytes.end(), '\n');
            cr += std::count(bytes.begin(), bytes.end(), '\r');
            lastCr = bytes.back() == '\r';
        }
        // Ends at the first byte that is not UTF-8; later blocks are then read only for their line
        // ends.
        for (qint64 i = 0; i < got && valid; ++i) {
            const auto b = static_cast<unsigned char>(block[i]);
            if (pending > 0) {
                // A narrowed range holds for the second byte alone, so it is reset after each. E0
                // 80 fails because low is A0, while E2 82 AC passes and leaves pending at 0.
                valid = b >= low && b <= high;
                low = 0x80, high = 0xBF;
                --pending;
                continue;
            }
            if (b < 0x80)
                continue;
            beyondAscii = true;
            // The lead bytes and the second bytes that leave out overlong forms, surrogates and
            // anything past U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF)
                pending = 1;
            else if (b == 0xE0)
                pending = 2, low = 0xA0;
            else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
                pending = 2;
            else if (b == 0xED)
                pending = 2, high = 0x9F;
            else if (b == 0xF0)
                pending = 3, low = 0x90;
            else if (b >= 0xF1 && b <= 0xF3)
                pending = 3;
            else if (b == 0xF4)
                pending = 3, high = 0x8F;
            else
                valid = false;
        }
    }
    // The line reader starts where the device stands, so without this it would miss what was read
    // here.
    if (!device.seek(0))
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 57, QStringLiteral("Device I/O error"));
    ImportFileForm form;
    // A sequence cut off by the end of the file leaves pending above 0 and rules UTF-8 out. Pure
    // ASCII goes to Windows-1252, where those characters have the same bytes.
    form.encoding = valid && pending == 0 && beyondAscii ? ImportEncoding::Utf8 : ImportEncoding::Windows1252;
    // A file of CR LF lines may hold a lone LF or CR in its notes; only a file without any CR LF is
    // taken to end its lines otherwise, with the one of the two it holds more of (the other may be in
    // its notes).
    form.lineEnd = crLf || (lf == 0 && cr == 0) ? ImportLineEnd::CrLf : lf >= cr ? ImportLineEnd::Lf : ImportLineEnd::Cr;
    // Without a CR LF, 40 LF and 2 CR give Lf, and so does a tie. A file with neither gives CrLf
    // and is read as a single line.
    return form;
}

QString ImportUtf8Text(QByteArrayView bytes)
{
    // fromUtf8 would take a mark at the start for a byte-order mark and drop it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // The decoder is new for each call and keeps no half character for the next, so bytes has to
    // be a whole line.
    return decoder.decode(bytes);
}

// ---- the line reader ------------------------------------------------------------------------------

ImportLineReader::ImportLineReader(QIODevice& device, ImportEncoding encoding, ImportLineEnd lineEnd)
    : device_(device), encoding_(encoding),
      lineEnd_(lineEnd == ImportLineEnd::CrLf ? QByteArray("\r\n") : lineEnd == ImportLineEnd::Lf ? QByteArray("\n") : QByteArray("\r"))
{
}

// Lines can be decoded one by one because the bytes of CR and LF never occur inside a longer UTF-8
// sequence.
QString ImportLineReader::decode(QByteArrayView bytes) const
{
    return encoding_ == ImportEncoding::Utf8 ? ImportUtf8Text(bytes) : FromWindows1252(bytes);
}

// Adds up to one chunk behind the unread bytes. It moves the buffer's contents, so a view handed
// out by readBytes no longer holds after it.
bool ImportLineReader::fill()
{
    if (atEnd_)
        return false;
    // What the lines before took is dropped, so memory follows the longest line, not the file.
    if (start_ > 0) {
        buffer_.remove(0, start_);
        // Both are offsets into buffer_ and must move together; readBytes sees to it that scanned_
        // is not below start_ when it calls this.
        scanned_ -= start_;
        start_ = 0;
    }
    const qsizetype before = buffer_.size();
    buffer_.resize(before + kChunk);
    const qint64 got = device_.read(buffer_.data() + before, kChunk);
    if (got < 0) {
        // Takes back the room made for the read, whose bytes would otherwise count as part of the
        // file.
        buffer_.resize(before);
        throw vb::RuntimeError(QStringLiteral("Pellorin"), 57, QStringLiteral("Device I/O error"));
    }
    buffer_.resize(before + got);
    if (got == 0)
        atEnd_ = true;
    return got > 0;
}

bool ImportLineReader::readLine(QString& line)
{
    QByteArrayView bytes;
    if (!readBytes(bytes))
        return false;
    // Decoding makes a text of its own, so unlike the view from readBytes it outlives the next
    // read.
    line = tooLong_ ? QString() : decode(bytes);
    return true;
}

// Each round searches what the buffer holds and reads more if no line end is found. start_ is
// moved past the line before returning, so the next call begins at the next line.
bool ImportLineReader::readBytes(QByteArrayView& line)
{
    tooLong_ = false;
    bool skipping = false;  // the line is too long: its bytes are dropped as they come
    for (;;) {
        // Waits for three bytes or the end of the file, since the mark could arrive in pieces.
        // When it is there start_ becomes 3, and the test is not made again.
        if (atFileStart_ && (buffer_.size() - start_ >= kByteOrderMark.size() || atEnd_)) {
            atFileStart_ = false;
            if (QByteArrayView(buffer_).sliced(start_).startsWith(kByteOrderMark))
                start_ += kByteOrderMark.size();
        }
        // A CR at the end of what was read may be the first half of a CR LF still to come.
        const qsizetype from = std::max(start_, scanned_ - 1);
        const qsizetype at = atFileStart_ ? -1 : buffer_.indexOf(lineEnd_, from);
        if (at >= 0) {
            // Either earlier parts of the line were dropped already, or its end turned up in the
            // same chunk that took it over the limit.
            tooLong_ = skipping || at - start_ > kMaxImportLineBytes;
            line = tooLong_ ? QByteArrayView() : QByteArrayView(buffer_).sliced(start_, at - start_);
            start_ = at + lineEnd_.size();
            scanned_ = start_;
            return true;
        }
        scanned_ = atFileStart_ ? start_ : buffer_.size();  // nothing is searched before the start is known
        // Moving start_ lets fill drop all but the last byte, so the buffer holds no more than the
        // limit plus one chunk, 1,114,112 bytes.
        if (!atFileStart_ && (skipping || buffer_.size() - start_ > kMaxImportLineBytes)) {
            skipping = true;
            start_ = std::max(start_, scanned_ - 1);  // a last CR may begin the CR LF that ends the line
        }
        if (!fill()) {
            if (atFileStart_)
                continue;  // the end came before three bytes: look at them once more as the file's start
            // A file that ends with a line end gives no extra empty line after it. A line being
            // skipped must still be reported, so it does not end here.
            if (start_ >= buffer_.size() && !skipping)
                return false;
            // The last line has no line end, so it takes all that is left; the next call then
            // finds nothing and returns false.
            tooLong_ = skipping;
            line = tooLong_ ? QByteArrayView() : QByteArrayView(buffer_).sliced(start_);
            start_ = buffer_.size();
            scanned_ = start_;
            return true;
        }
    }
}

}  // namespace exchange
