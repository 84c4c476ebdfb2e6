#pragma once
#include <QString>
#include <QStringList>

// What the stand-in host hands the add-in: the 8 R_PATH, 17 R_USER and 11 R_FLAG items, kept in a
// small INI-like file (host.profile in the site folder), one "name = value" line per item. Its [MAIL]
// section says whether the host's e-mail add-in is installed and which SMTP relay it sends through; its
// [SIBLINGS] section gives each installed sibling add-in's data folder (empty: not installed).
struct HostProfile {
    QStringList path;  // R_PATH items 1..8
    QStringList user;  // R_USER items 1..17
    QStringList flag;  // R_FLAG items 1..11
    QStringList mail;  // wistralInstalled ("1" installed), smtpRelay (smtp://host:port, empty: none),
                       // smtpAllowPlain ("1": a relay elsewhere may be used without encryption)
    QStringList siblings;  // Tobrisk, Kesmund, Orlavex, Fenwary: data folders

    static const QStringList& pathNames();
    static const QStringList& userNames();
    static const QStringList& flagNames();
    static const QStringList& mailNames();
    static const QStringList& siblingNames();

    bool mailAddInInstalled() const { return mail.value(0).trimmed() == QLatin1String("1"); }
    QString smtpRelay() const { return mail.value(1).trimmed(); }
    bool smtpAllowPlain() const { return mail.value(2).trimmed() == QLatin1String("1"); }
    // The data folder of the sibling named by its ProgID ("Tobrisk.clsMain"); empty: not installed.
    QString siblingFolder(const QString& progId) const;

    // Unknown names and sections are refused; items not named stay empty.
    static HostProfile load(const QString& file, QString* error = nullptr);
    bool save(const QString& file, QString* error = nullptr) const;

    HostProfile();  // every item empty
};
