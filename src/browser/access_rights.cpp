#include "browser/access_rights.h"

#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"

#include <optional>

namespace {

// The company entry form belongs to another window module; it is found among the loaded forms.
bool entryFormShowing()
{
    for (const forms::Form* form : forms::loadedForms())
        if (form->formName() == QLatin1String("frmAddEntry") && form->visible())
            return true;
    return false;
}

}  // namespace

namespace {

// Level 2 always; level 1 when the administrator's flag is 1; nobody else.
bool mayChange(uint8_t regularFlag)
{
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    return level == 2 || (level == 1 && regularFlag == 1);
}

}  // namespace

bool MayAddCompanies() { return mayChange(AppSettings().bytRegAdd); }
bool MayEditCompanies() { return mayChange(AppSettings().bytRegEdit); }
bool MayDeleteCompanies() { return mayChange(AppSettings().bytRegDel); }

bool MayChangePeople()
{
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    return level == 2 || (level == 1 && AppSettings().bytAddNotes != 0);
}

void ApplyAccessRights()
{
    frmMain& main = forms::get<frmMain>();
    const Settings& st = AppSettings();
    // Read once: a text that is not exactly a level gets no right that depends on the level.
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    const bool administrator = level == 2;
    const bool regular = level == 1;

    resume([&] { main.Command5.setEnabled(true); });
    resume([&] { main.Command19.setEnabled(true); });
    resume([&] {
        const bool add = MayAddCompanies();
        main.Command14.setEnabled(add);
        main.Command19.setEnabled(add);
    });
    resume([&] { main.Command12.setEnabled(MayEditCompanies()); });
    resume([&] { main.Command13.setEnabled(MayDeleteCompanies()); });
    resume([&] {
        if (!administrator) {
            main.Command7.setVisible(false);
        } else if (!entryFormShowing()) {
            main.Command7.setEnabled(true);
            main.Command7.setVisible(true);
        }
    });
    resume([&] { main.Command10.setEnabled(true); });
    resume([&] { main.Command11.setEnabled(true); });
    resume([&] { main.Command20.setEnabled(true); });
    resume([&] { main.Command8.setEnabled(st.bytNextWasEnabled == 1); });
    resume([&] { main.Command9.setEnabled(st.bytPrevWasEnabled == 1); });
    resume([&] {
        // read-only accounts print only with the flag; a text that is no level does not print
        const bool print = administrator || regular || (level == 0 && st.bytROPrint != 0);
        main.Command10.setEnabled(print);
        main.Command3.setEnabled(print);
    });
    resume([&] {
        const bool contacts = MayChangePeople();
        main.Picture6.setVisible(contacts);
        main.Picture7.setVisible(contacts);
        main.Picture14.setVisible(contacts);
    });
    resume([&] {
        main.Command21.setEnabled(st.bytXLinks != 0);
        if (administrator)
            main.Command21.setEnabled(true);
    });
}
