#pragma once
#include <QString>
#include <cstdint>

// The settings in memory that the settings load fills (gSecurity, Keys and the user's notes font
// size); 0, false or empty when the process starts. The data folder lives with the retry state.
struct Settings {
    // gSecurity flags, 1 = on
    uint8_t bytAutoInc = 0;
    uint8_t bytDispInfo = 0;
    uint8_t bytRegAdd = 0;
    uint8_t bytRegEdit = 0;
    uint8_t bytRegDel = 0;
    uint8_t bytLookup = 0;
    uint8_t bytROPrint = 0;
    uint8_t bytWebLinks = 0;
    uint8_t bytAddNotes = 0;
    uint8_t bytMaxScreen = 0;
    uint8_t bytConAssoc = 0;
    uint8_t bytXLinks = 0;
    uint8_t bytCatBK = 0;
    uint8_t bytCatTrans = 0;
    uint8_t bytPPreview = 0;
    uint8_t bytModRate = 0;
    uint8_t bytRepCreate = 0;
    uint8_t bytSysClose = 0;  // 0 to 255
    bool sysCloseRead = false;  // whether the latest load got as far as SysClose; the gate refuses when not

    // display and report values
    int16_t intWMark = 0;
    int16_t intNoteFontSize = 0;  // the user's PL_FntSz, 0 while the user has none
    int32_t lngCallBG = 0;
    int32_t lngCallFG = 0;
    QString strStCat;
    QString strNoteFont;
    QString strStCountry;
    QString strOutBG;
    QString strRepBG;
    QString strOutBG2;
    QString strOutFG;
    QString strOutFG2;
    QString strOutFont;
    QString strOutCellWidth;

    // Keys settings
    QString strPrintBgColor;
    QString strDefMapPV;
    QString strMapSS;
    bool blnUseMaps = false;
    bool blnBypassConfirm = false;  // success boxes are skipped (BCONF = "1")
    bool blnUseConstraints = false;
    bool blnDisableMail = false;
    bool blnDisableMailSupp = false;
    bool blnDisableMailAcct = false;
    bool blnDisableMailFree = false;
    bool blnAllowRegMail = false;
    bool blnAllowROMail = false;
    bool blnMailDefAccount = false;
    bool blnMailDefFree = false;
    bool blnMailDefHtml = false;
    bool blnMailDefAttach = false;

    // start-up and the administrator's menu
    QString strMonthFirst;          // "True" when the regional short date begins with the month
    uint8_t bytNextWasEnabled = 0;  // frmMain's Next and Previous buttons when the admin menu opened
    uint8_t bytPrevWasEnabled = 0;
};

Settings& AppSettings();  // the process's settings
void ResetSettings();     // back to the start state (tests)
