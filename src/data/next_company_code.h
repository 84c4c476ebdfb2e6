#pragma once

// Reads again only what a new company's save can change, gSecurity's NextNum, into the
// administration screen's next company code, as LoadSecuritySettings reads it. Reports its own
// failure (PL321).
void LoadNextCompanyCode();
