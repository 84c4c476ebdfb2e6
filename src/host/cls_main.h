#pragma once
#include "common/hook.h"
#include "platform/vb/variant.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>

// An automation collection as the host hands it over: items read by position (Item(1) is first()).
using Collection = QList<vb::Variant>;

// The add-in's one public class, ProgID "PELLORIN.clsMain". It keeps no state of its own: every
// member reads or writes the process-wide host context, so two objects see the same state.
// Apart from DLOC, ELOC and RRP every member passes over its own runtime errors.
class clsMain {
public:
    QString Identify() const;
    Collection Author() const;
    QString coLogPic() const;
    void Drop() const;
    Collection Register() const;
    void M_Execute() const;
    void M_ExecAlert(const QString& strOX) const;
    void R_PATH(const Collection& gPaths) const;
    void R_USER(const Collection& strUinfo) const;
    void R_FLAG(const Collection& strFlag) const;
    QString CLOC() const;
    QString DLOC() const;
    QString ELOC() const;
    int16_t RRP() const;
    QString Cert() const;
    QString CertDet() const;
    QString Ping() const;
    uint8_t cView(const QString& strCID, const QString& strCName) const;
    void SetOverride(const QString& strSitePath, const QString& strKey) const;
};

struct ClsMainNeighbours {
    // What the host's start and view commands lead to. The main window and the company view set
    // these when they exist; until then M_Execute and M_ExecAlert only record the alert target and
    // cView finds nothing (0).
    Hook<void()> startup;                                                 // enables frmMain.Timer1
    Hook<uint8_t(const QString& code, const QString& name)> companyView;  // ShowCompanyView
    // How EndProcessAtOnce ends the process: unset, std::_Exit(0); tests replace it.
    Hook<void()> endProcess{[] { std::_Exit(0); }};
};
ClsMainNeighbours& ClsMainHooks();

// Ends the process at once, saving and asking nothing (Drop; the start-up's hard stops).
void EndProcessAtOnce();
