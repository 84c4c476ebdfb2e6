/*
 * Turns values into Windows-1252 page bytes and copies a template into a page with its tags
 * replaced. The escaping functions prepare the values, TagTable holds them as bytes or as writers,
 * and WritePage cuts the template into lines and sends each through TagTable::apply. What apply
 * produces goes to one sink that gathers blocks for the output file, so large values pass through
 * piece by piece. Tags are matched within one line, and the table must be filled before WritePage
 * is called.
 */
#include "output/print_page.h"

#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QFile>
#include <cstring>

namespace {

[[noreturn]] void fileError(long number, const QString& description, const QString& file)
{
    throw vb::RuntimeError(QStringLiteral("Pellorin"), number, QStringLiteral("%1: '%2'").arg(description, file));
}

bool inCodePage(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    static const QString extra = vb::fromWindows1252(QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                                                                "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"));
    // The range test comes before the cast, which would otherwise cut U+120AC to U+20AC and take
    // it for the euro sign.
    return c <= 0xFFFF && extra.contains(QChar(static_cast<char16_t>(c)));
}

}  // namespace

QString HtmlEscape(const QString& value)
{
    QString out;
    out.reserve(value.size() + value.size() / 8);
    // Whole code points are needed here: U+1F600 is two UTF-16 units but must become the single
    // reference &#128512;.
    for (const char32_t c : QStringView(value).toUcs4()) {
        switch (c) {
        case U'&': out += QLatin1String("&amp;"); break;
        case U'<': out += QLatin1String("&lt;"); break;
        case U'>': out += QLatin1String("&gt;"); break;
        case U'"': out += QLatin1String("&quot;"); break;
        case U'\'': out += QLatin1String("&#39;"); break;
        default:
            if (inCodePage(c))
                out += QString::fromUcs4(&c, 1);
            else
                out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
        }
    }
    return out;
}

QString HtmlEscapeLines(const QString& value)
{
    // Escaping comes first, since the angle brackets of an inserted line break would otherwise be
    // escaped too.
    QString out = HtmlEscape(value);
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return out;
}

TagTable::Entry& TagTable::entry(const QString& tag)
{
    const QByteArray bytes = vb::toWindows1252(tag);
    for (Entry& e : entries_)
        if (e.tag == bytes)
            return e;
    // New tags go to the end, so the table keeps the order of first setting, which apply uses to
    // choose between tags. The reference returned holds until another entry is added, as the
    // vector may then move.
    return entries_.emplace_back(Entry{bytes, {}, {}});
}

void AppendHtmlEscaped(QByteArray& out, const QString& value, bool lines)
{
    const qsizetype start = out.size();
    const QChar* p = value.constData();
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80) {  // beyond ASCII the code page decides: the long way for the whole value
            // Only the part added by this call is dropped; what the caller already had in out
            // stays.
            out.truncate(start);
            out += vb::toWindows1252(lines ? HtmlEscapeLines(value) : HtmlEscape(value));
            return;
        }
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\'': out += "&#39;"; break;
        case u'\r':
            // With lines set, a CR LF gives one break and the LF is skipped; a lone CR falls
            // through and is copied.
            if (lines && i + 1 < n && p[i + 1] == u'\n') {
                out += "<br>";
                ++i;
                break;
            }
            [[fallthrough]];
        default: out += char(c);
        }
    }
}

void TagTable::set(const QString& tag, const QString& value)
{
    Entry& e = entry(tag);
    e.value = vb::toWindows1252(value);
    // apply looks at the writer before the value, so one left from setWriter would hide the new
    // value.
    e.writer = nullptr;
}

void TagTable::setWriter(const QString& tag, std::function<void(const PageSink&)> writer)
{
    Entry& e = entry(tag);
    e.value.clear();
    e.writer = std::move(writer);
}

bool TagTable::has(const QString& tag) const
{
    const QByteArray bytes = vb::toWindows1252(tag);
    for (const Entry& e : entries_)
        if (e.tag == bytes)
            return true;
    return false;
}

void TagTable::apply(QByteArrayView line, const PageSink& sink) const
{
    // Which first bytes begin a tag, to pass over the rest of the line quickly.
    bool starts[256] = {};
    for (const Entry& e : entries_)
        if (!e.tag.isEmpty())
            starts[static_cast<unsigned char>(e.tag[0])] = true;

    const qsizetype n = line.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        if (!starts[static_cast<unsigned char>(line[i])]) {
            ++i;
            continue;
        }
        const Entry* hit = nullptr;
        // The first entry that matches wins, so of two tags where one begins the other, the one
        // set earlier is used. The length test keeps memcmp inside the line.
        for (const Entry& e : entries_) {
            if (!e.tag.isEmpty() && e.tag.size() <= n - i && std::memcmp(line.data() + i, e.tag.constData(),
                                                                           static_cast<size_t>(e.tag.size())) == 0) {
                hit = &e;
                break;
            }
        }
        if (!hit) {
            ++i;
            continue;
        }
        // For the line A_F01!B with the value x, the sink gets A, then x, then B. An empty value
        // sends nothing, and the tag simply vanishes.
        if (i > copied)
            sink(line.sliced(copied, i - copied));
        if (hit->writer)
            hit->writer(sink);
        else if (!hit->value.isEmpty())
            sink(hit->value);
        i += hit->tag.size();
        copied = i;
    }
    if (n > copied)
        sink(line.sliced(copied));
}

QByteArray TagTable::apply(const QByteArray& line) const
{
    QByteArray out;
    out.reserve(line.size() + 64);
    apply(QByteArrayView(line), [&](QByteArrayView bytes) { out.append(bytes); });
    return out;
}

void WritePage(const QString& templateFile, const QString& pageFile, const TagTable& tags)
{
    QFile in(templateFile);
    if (!in.exists())
        fileError(53, QStringLiteral("File not found"), templateFile);
    if (!in.open(QIODevice::ReadOnly))
        fileError(75, QStringLiteral("Path/File access error"), templateFile);
    QFile out(pageFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fileError(75, QStringLiteral("Path/File access error"), pageFile);

    // The page goes out in blocks, whatever the size of the pieces the tags hand over.
    QByteArray pending;
    constexpr qsizetype kBlock = 1 << 16;
    pending.reserve(kBlock * 2);
    auto flushPending = [&] {
        if (!pending.isEmpty() && out.write(pending) != pending.size())
            fileError(61, QStringLiteral("Disk full"), pageFile);
        pending.resize(0);  // keeps the block allocated
    };
    const PageSink sink = [&](QByteArrayView bytes) {
        // The bytes are copied at once, so a writer may reuse its buffer as soon as the sink
        // returns.
        pending.append(bytes);
        if (pending.size() >= kBlock)
            flushPending();
    };
    auto writeLine = [&](const QByteArray& line) {
        tags.apply(QByteArrayView(line), sink);
        sink(QByteArrayView("\r\n", 2));
    };

    // Read in blocks; a line may run across blocks, and a CR at a block's end may be the start of CR LF.
    QByteArray line;
    bool pendingCr = false;
    char block[16384];
    for (;;) {
        const qint64 got = in.read(block, sizeof block);
        if (got < 0)
            fileError(75, QStringLiteral("Path/File access error"), templateFile);
        if (got == 0)
            break;
        qint64 start = 0;
        // The line before this CR is already written, so a leading LF is just the rest of its
        // ending; any other byte begins a new line.
        if (pendingCr) {
            pendingCr = false;
            if (block[0] == '\n')
                start = 1;
        }
        qint64 from = start;
        for (qint64 i = start; i < got; ++i) {
            if (block[i] != '\r')
                continue;
            // The line may already hold its beginning from earlier blocks; this adds the rest up
            // to the CR.
            line.append(block + from, i - from);
            writeLine(line);
            line.clear();
            if (i + 1 < got) {
                if (block[i + 1] == '\n')
                    ++i;
            } else {
                pendingCr = true;
            }
            from = i + 1;
        }
        line.append(block + from, got - from);
    }
    // A last line without an ending is written too; a template that ends with one has no empty line after it.
    if (!line.isEmpty())
        writeLine(line);
    flushPending();
    // QFile buffers its writes, so a disk that fills late may show up only here, before close.
    if (!out.flush())
        fileError(61, QStringLiteral("Disk full"), pageFile);
    out.close();
}
