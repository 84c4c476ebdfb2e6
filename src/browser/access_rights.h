#pragma once

// Turns the signed-in user's access level and the security flags into the enabled and visible state
// of the main window's command buttons and contact pictures. Touches no database; a control that
// cannot be set is skipped.
void ApplyAccessRights();

// The rights behind the add and copy, edit and delete buttons, for the handlers that test them again.
bool MayAddCompanies();
bool MayEditCompanies();
bool MayDeleteCompanies();
// The right behind the people list's add and delete pictures: adding, changing and deleting people.
bool MayChangePeople();
