/*
 * Keeps one shared contact form state, built on first use.
 */
#include "contacts/contact_state.h"

ContactFormState& ContactState()
{
    static ContactFormState state;
    return state;
}

void ResetContactState() { ContactState() = ContactFormState{}; }
