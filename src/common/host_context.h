#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

// The host context: what the host hands over through R_PATH, R_USER and R_FLAG (and SetOverride),
// plus the alert target of M_ExecAlert. One instance for the process; empty at start.
struct HostContext {
    // R_PATH
    QString strPathItem1;
    QString strAlertPath;
    QString strMailPath;
    QString strLogPath;
    QString strUserDbPath;
    QString strSystemDbPath;
    QString strCompanyInfoPath;
    QString strSiteOverridePath;

    // R_USER
    QString strUserAccount;
    QString strUserFullName;
    QString strUserTitle;
    QString strUserClass;
    QString strUserItem5, strUserItem6, strUserItem7, strUserItem8, strUserItem9, strUserItem10, strUserItem11;
    QString strUserWorkPhone;
    QString strUserCellPager;
    QString strAccessLevel;
    QDateTime dtmUserItem15;
    QString strUserEmail;
    QString strAllowMultiInstance;

    // R_FLAG
    QString strFlagItem1, strFlagItem2, strFlagItem3, strFlagItem4;
    uint8_t bytRemindersDisabled = 0;
    uint8_t bytReadOnlyReminders = 0;
    uint8_t bytCalendarMode = 0;
    QString strReminderLeadDays;
    QString strFlagItem9;
    QString strDateFormat;
    QString strSiteName;

    // M_ExecAlert
    QString strAlertTarget;
};

HostContext& Host();       // the process's host context
void ResetHostContext();   // back to the empty start state (tests)
