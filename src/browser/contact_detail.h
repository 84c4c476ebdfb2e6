#pragma once
#include "platform/dao/dao.h"

// Inside the main window's module: the company's load selects its first person through the connection
// it holds.

// The connection the company's load holds while it selects the first person, so that the person's
// detail is read through it; null at other times.
dao::Database*& CompanyLoadConnection();
