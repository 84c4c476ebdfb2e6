/*
 * Reads and writes the host profile, a text file of sections with one name = value line per item.
 * The five name lists fix both which names the file may hold and where an item sits: its value has
 * the same index as its name. load() finds section and index through these lists, and save()
 * writes the items in their order. quoted() and unquoted() undo each other, so blanks at the ends
 * of a value survive the round trip.
 */
#include "site/host_profile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

// load() tells the sections apart by the address of the returned list, so this must hand back the
// static lists themselves, not copies. An unknown section gets none, whose address matches no
// section.
const QStringList& namesOf(const QString& section)
{
    static const QStringList none;
    if (section.compare(QLatin1String("R_PATH"), Qt::CaseInsensitive) == 0)
        return HostProfile::pathNames();
    if (section.compare(QLatin1String("R_USER"), Qt::CaseInsensitive) == 0)
        return HostProfile::userNames();
    if (section.compare(QLatin1String("R_FLAG"), Qt::CaseInsensitive) == 0)
        return HostProfile::flagNames();
    if (section.compare(QLatin1String("MAIL"), Qt::CaseInsensitive) == 0)
        return HostProfile::mailNames();
    if (section.compare(QLatin1String("SIBLINGS"), Qt::CaseInsensitive) == 0)
        return HostProfile::siblingNames();
    return none;
}

// A value with blanks at either end, or none at all, is written in double quotes.
QString quoted(const QString& value)
{
    // A value that begins with a quote is wrapped as well, because unquoted() takes off one outer
    // pair: a value that is itself in quotes would otherwise come back without them.
    if (value.isEmpty() || value.trimmed() != value || value.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString unquoted(const QString& raw)
{
    const QString value = raw.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

bool failWith(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

// One empty entry per name, so that an index found in a name list is also valid in the value list;
// load() writes by such an index without a further check.
HostProfile::HostProfile()
{
    for (int i = 0; i < pathNames().size(); ++i)
        path << QString();
    for (int i = 0; i < userNames().size(); ++i)
        user << QString();
    for (int i = 0; i < flagNames().size(); ++i)
        flag << QString();
    for (int i = 0; i < mailNames().size(); ++i)
        mail << QString();
    for (int i = 0; i < siblingNames().size(); ++i)
        siblings << QString();
}

// The order is part of the meaning: defaultProfile() and create() in site.cpp set items by number,
// so moving a name here would put their values under another name.
const QStringList& HostProfile::pathNames()
{
    static const QStringList names = {
        "strPathItem1", "strAlertPath", "strMailPath", "strLogPath",
        "strUserDbPath", "strSystemDbPath", "strCompanyInfoPath", "strSiteOverridePath",
    };
    return names;
}

const QStringList& HostProfile::userNames()
{
    static const QStringList names = {
        "strUserAccount", "strUserFullName", "strUserTitle", "strUserClass", "strUserItem5", "strUserItem6",
        "strUserItem7", "strUserItem8", "strUserItem9", "strUserItem10", "strUserItem11", "strUserWorkPhone",
        "strUserCellPager", "strAccessLevel", "dtmUserItem15", "strUserEmail", "strAllowMultiInstance",
    };
    return names;
}

const QStringList& HostProfile::flagNames()
{
    static const QStringList names = {
        "strFlagItem1", "strFlagItem2", "strFlagItem3", "strFlagItem4", "bytRemindersDisabled",
        "bytReadOnlyReminders", "bytCalendarMode", "strReminderLeadDays", "strFlagItem9", "strDateFormat",
        "strSiteName",
    };
    return names;
}

const QStringList& HostProfile::mailNames()
{
    static const QStringList names = {"wistralInstalled", "smtpRelay", "smtpAllowPlain"};
    return names;
}

const QStringList& HostProfile::siblingNames()
{
    static const QStringList names = {"Tobrisk", "Kesmund", "Orlavex", "Fenwary"};
    return names;
}

QString HostProfile::siblingFolder(const QString& progId) const
{
    // Only the part before the first dot counts, in upper or lower case: Tobrisk.clsMain asks for
    // Tobrisk. An unknown name and a sibling without a folder both give an empty text.
    const QString name = progId.section(QLatin1Char('.'), 0, 0);
    for (qsizetype i = 0; i < siblingNames().size(); ++i)
        if (siblingNames()[i].compare(name, Qt::CaseInsensitive) == 0)
            return siblings.value(i).trimmed();
    return QString();
}

// error is written only on failure, and the profile returned then is empty. A caller that must
// tell a failure from an empty file has to pass error and clear it beforehand.
HostProfile HostProfile::load(const QString& file, QString* error)
{
    HostProfile profile;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        failWith(error, QStringLiteral("cannot read %1").arg(file));
        return profile;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QStringList* items = nullptr;
    const QStringList* names = nullptr;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            names = &namesOf(section);
            items = names == &pathNames() ? &profile.path
                  : names == &userNames() ? &profile.user
                  : names == &flagNames() ? &profile.flag
                  : names == &mailNames() ? &profile.mail
                  : names == &siblingNames() ? &profile.siblings
                                          : nullptr;
            if (!items) {
                failWith(error, QStringLiteral("%1:%2: unknown section [%3]").arg(file).arg(lineNo).arg(section));
                return HostProfile();
            }
            continue;
        }
        // The first equals sign divides the line, so a value may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!items || eq < 0) {
            failWith(error, QStringLiteral("%1:%2: expected name = value inside a section").arg(file).arg(lineNo));
            return HostProfile();
        }
        // A name that comes twice in a section is not refused: the later line overwrites the
        // earlier.
        const QString name = line.left(eq).trimmed();
        qsizetype index = -1;
        for (qsizetype i = 0; i < names->size(); ++i)
            if (names->at(i).compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            failWith(error, QStringLiteral("%1:%2: unknown item %3").arg(file).arg(lineNo).arg(name));
            return HostProfile();
        }
        (*items)[index] = unquoted(line.mid(eq + 1));
    }
    return profile;
}

bool HostProfile::save(const QString& file, QString* error) const
{
    // The text goes to a temporary file that takes the profile's place at commit(), so a failed
    // save leaves the old profile as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return failWith(error, QStringLiteral("cannot write %1").arg(file));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << "# Host profile of a Pellorin site: what the stand-in host hands the add-in, item by item.\n";
    auto section = [&](const char* title, const QStringList& names, const QStringList& items) {
        out << '\n' << '[' << title << "]\n";
        // A list shorter than its names is filled up with empty values, and entries beyond the
        // names are not written.
        for (qsizetype i = 0; i < names.size(); ++i)
            out << names[i] << " = " << quoted(i < items.size() ? items[i] : QString()) << '\n';
    };
    section("R_PATH", pathNames(), path);
    section("R_USER", userNames(), user);
    section("R_FLAG", flagNames(), flag);
    section("MAIL", mailNames(), mail);
    section("SIBLINGS", siblingNames(), siblings);
    // The stream holds text in a buffer of its own; without the flush, commit() could put an
    // incomplete file in place.
    out.flush();
    if (!f.commit())
        return failWith(error, QStringLiteral("cannot write %1").arg(file));
    return true;
}
