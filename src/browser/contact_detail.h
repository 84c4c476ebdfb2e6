#pragma once
#include "platform/dao/dao.h"

#include <QString>
#include <optional>

// Inside the main window's module: a person's detail as the people list shows it, shared by the
// list's selection and the company's load.

struct ContactDetail {
    QString picturePath;
    QString title;
    QString notes;
};

// Person `name` of company `code`, read through `db`, or through a connection of its own when `db` is
// null; nothing when the row or the database cannot be read.
std::optional<ContactDetail> ReadContactDetail(dao::Database* db, const QString& code, const QString& name);

// The person's photo as the people list shows it (while the list has the focus), or none.
void ShowContactPhoto(const std::optional<ContactDetail>& person);

// The connection the company's load holds while it selects the first person, so that the person's
// detail is read through it; null at other times.
dao::Database*& CompanyLoadConnection();
