/*
 * Keeps one set of openers, handed out by reference.
 */
#include "admin/admin_neighbours.h"


AdminNeighbours& AdminHooks()
{
    static AdminNeighbours windows;
    return windows;
}
