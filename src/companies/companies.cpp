/*
 * Holds the module's state and its hooks in function-local statics, built on first use.
 */
#include "companies/companies.h"

CompanyState& Companies()
{
    static CompanyState state;
    return state;
}

void ResetCompanyState() { Companies() = CompanyState{}; }

CompanyNeighbours& CompanyHooks()
{
    static CompanyNeighbours neighbours;
    return neighbours;
}
