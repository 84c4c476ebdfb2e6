#include "common/site_secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>

namespace site_secrets {
namespace {

struct Secrets {
    QString password;
    QString overrideCode;
    Status status = Status::Missing;
};

std::optional<Secrets>& cache()
{
    static std::optional<Secrets> c;
    return c;
}

const Secrets& secrets()
{
    auto& c = cache();
    if (!c) {
        c = Secrets{};
        QFile f(filePath());
        if (!f.exists()) {
            c->status = Status::Missing;
        } else if (!f.open(QIODevice::ReadOnly)) {
            c->status = Status::Unreadable;
        } else {
            const QByteArray text = f.readAll();
            const bool whole = f.error() == QFileDevice::NoError;
            c->status = whole ? Status::NoPassword : Status::Unreadable;
            for (const QByteArray& raw : text.split('\n')) {
                const QByteArray line = raw.trimmed();
                const qsizetype eq = line.indexOf('=');
                if (line.startsWith('#') || eq < 0)
                    continue;
                const QByteArray key = line.left(eq).trimmed();
                const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
                if (key == "database_password") {
                    c->password = value;
                    if (whole)
                        c->status = Status::Read;
                } else if (key == "override_code")
                    c->overrideCode = value;
            }
        }
    }
    return *c;
}

}  // namespace

QString filePath()
{
    const QByteArray env = qgetenv("PELLORIN_SECRETS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pellorin/site.secrets");
}

QString databasePassword() { return secrets().password; }
Status status() { return secrets().status; }
QString overrideCode() { return secrets().overrideCode; }
QString connectString() { return QStringLiteral("MS Access;PWD=") + databasePassword(); }

bool write(const QString& databasePassword, const QString& overrideCode, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("# Pellorin site secrets: keep this file private (mode 0600).\n");
    f.write("database_password=" + databasePassword.toUtf8() + "\n");
    f.write("override_code=" + overrideCode.toUtf8() + "\n");
    if (!f.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    reload();
    return true;
}

void reload() { cache().reset(); }

}  // namespace site_secrets
