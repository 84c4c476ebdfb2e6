#include "admin/admin_neighbours.h"


AdminNeighbourWindows& AdminNeighbours()
{
    static AdminNeighbourWindows windows;
    return windows;
}
