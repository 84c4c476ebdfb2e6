// The stand-in host's library "vuruvod.clsMorv": the host log, alerts and reminders, the site's
// company details and web/mail links, as the add-in calls them. Loaded by the add-in per object.
#include "platform/automation/automation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

namespace {

[[noreturn]] void fail(long number, const QString& description)
{
    throw vb::RuntimeError(QStringLiteral("vuruvod.clsMorv"), number, description);
}

// The host's own date formats ("MM/DD/YYYY", "DD/MM/YYYY", "YYYY/MM/DD", any case) as Qt pictures.
QString qtDatePicture(const QString& hostFormat)
{
    QString picture;
    for (const QChar c : hostFormat) {
        const QChar u = c.toUpper();
        picture += u == QLatin1Char('Y') ? QLatin1Char('y') : u == QLatin1Char('D') ? QLatin1Char('d') : u == QLatin1Char('M') ? QLatin1Char('M') : c;
    }
    return picture.isEmpty() ? QStringLiteral("MM/dd/yyyy") : picture;
}

// One line appended in one write, so lines of several processes never interleave.
void appendLine(const QString& folder, const QString& fileName, const QString& line)
{
    if (folder.trimmed().isEmpty() || !QDir(folder).exists())
        fail(76, QStringLiteral("Path not found: '%1'").arg(folder));
    QFile f(QDir(folder).filePath(fileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(75, QStringLiteral("Path/File access error: '%1'").arg(f.fileName()));
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (f.write(bytes) != bytes.size())
        fail(75, QStringLiteral("Path/File access error: '%1'").arg(f.fileName()));
}

QString flat(const vb::Variant& v)
{
    QString s = v.textOrEmpty();
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

class clsMorv : public automation::Object {
public:
    vb::Variant call(const QString& member, const automation::Args& args) override
    {
        const QString m = member.toLower();  // late binding ignores case
        if (m == QLatin1String("compinfo"))
            return detail(args, {"CompanyName", "Address1", "Address2", "City", "State", "ZipCode", "Telephone", "Fax",
                                 "WebSite"});
        if (m == QLatin1String("gsupport"))
            return detail(args, {"AdminName", "AdminPhone", "SupportNumber", "SupportEmail"});
        if (m == QLatin1String("setdtformat")) {
            dateFormat_ = text(args);
        } else if (m == QLatin1String("morvpath")) {
            folder_ = text(args);
        } else if (m == QLatin1String("curdate")) {
            expect(args, 1);
            curDate_ = args[0].toDate();
        } else if (m == QLatin1String("noclick")) {
            expect(args, 1);
            noClick_ = args[0].toInt();
        } else if (m == QLatin1String("writelog")) {
            writeLog(args);
        } else if (m == QLatin1String("calert")) {
            store(QStringLiteral("ALERT"), args, 11, 0);
        } else if (m == QLatin1String("remcreate")) {
            store(QStringLiteral("REMINDER"), args, 10, 9);
        } else if (m == QLatin1String("detuser")) {
            expect(args, 4);
        } else if (m == QLatin1String("gloadcal")) {
            calendar(args);
        } else if (m == QLatin1String("gbrowser")) {
            browse(args);
        } else {
            fail(438, QStringLiteral("Object doesn't support this property or method: %1").arg(member));
        }
        return {};
    }

private:
    static void expect(const automation::Args& args, qsizetype count)
    {
        if (args.size() != count)
            fail(450, QStringLiteral("Wrong number of arguments or invalid property assignment"));
    }

    static QString text(const automation::Args& args)
    {
        expect(args, 1);
        return args[0].textOrEmpty();
    }

    QString stamp() const
    {
        const QDateTime now = QDateTime::currentDateTime();
        return now.toString(qtDatePicture(dateFormat_)) + QLatin1Char('\t') + now.toString(QStringLiteral("HH:mm:ss"));
    }

    // date, time, user, line: one line of the host log per call.
    void writeLog(const automation::Args& args) const
    {
        expect(args, 2);
        appendLine(folder_, QStringLiteral("morv.log"), stamp() + QLatin1Char('\t') + flat(args[1]) + QLatin1Char('\t') + flat(args[0]));
    }

    // Alerts and reminders go to the host's store in the folder the caller names.
    void store(const QString& kind, const automation::Args& args, qsizetype count, qsizetype folderArg) const
    {
        expect(args, count);
        QStringList fields{stamp(), kind};
        for (const vb::Variant& a : args)
            fields << flat(a);
        appendLine(args[folderArg].textOrEmpty(), QStringLiteral("alerts.txt"), fields.join(QLatin1Char('\t')));
    }

    // The stand-in host has no calendar window: the call is kept in the host's store beside the
    // reminders, when the host named its store to the add-in.
    void calendar(const automation::Args& args) const
    {
        expect(args, 1);
        const QString store = qEnvironmentVariable("MORV_HOST_STORE");
        if (store.isEmpty())
            return;
        const QStringList fields{stamp(), QStringLiteral("CALENDAR"), flat(args[0]), QString::number(noClick_),
                                 curDate_.isValid() ? curDate_.toString(qtDatePicture(dateFormat_)) : QString()};
        appendLine(store, QStringLiteral("alerts.txt"), fields.join(QLatin1Char('\t')));
    }

    static void browse(const automation::Args& args)
    {
        expect(args, 3);
        const QString address = args[0].textOrEmpty().trimmed();
        // an argument list, never a shell; and nothing the opener could take for an option
        if (address.isEmpty() || address.startsWith(QLatin1Char('-')) ||
            !QProcess::startDetached(QStringLiteral("xdg-open"), {address}))
            fail(5, QStringLiteral("Invalid procedure call or argument"));
    }

    // The site's company and support details, from company.ini in the MorvPath folder.
    vb::Variant detail(const automation::Args& args, const QStringList& keys) const
    {
        expect(args, 1);
        const int index = args[0].toInt();
        if (index < 1 || index > keys.size())
            fail(9, QStringLiteral("Subscript out of range"));
        QFile f(QDir(folder_).filePath(QStringLiteral("company.ini")));
        if (folder_.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
            fail(53, QStringLiteral("File not found: '%1'").arg(f.fileName()));
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(keys[index - 1], Qt::CaseInsensitive) == 0)
                return vb::Variant(line.mid(eq + 1).trimmed());
        }
        return vb::Variant(QString());
    }

    QString dateFormat_;
    QString folder_;
    QDateTime curDate_;
    int noClick_ = 0;
};

}  // namespace

PELLORIN_AUTOMATION_PLUGIN("vuruvod.clsMorv", clsMorv)
