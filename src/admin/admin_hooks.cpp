/*
 * Holds the one set of hooks that every caller shares.
 */
#include "admin/admin_hooks.h"

AdminNeighbours& AdminHooks()
{
    static AdminNeighbours hooks;
    return hooks;
}
