/*
 * Holds the process's single host context, built at first use; a reset assigns fresh values in
 * place, so references already taken see them.
 */
#include "common/host_context.h"

HostContext& Host()
{
    static HostContext context;
    return context;
}

void ResetHostContext() { Host() = HostContext{}; }
