#pragma once
#include <QString>
#include <optional>

// The addresses a link hands the host library's browser, whichever window the link is in.

// A web address as it may be opened: http or https with a host; a bare host gets "http://". Anything
// else (another scheme, blanks or control characters inside) is nullopt.
std::optional<QString> WebPageAddress(const QString& text);

// "mailto:" and one plain address (trimmed), percent-encoded but for the "@"; nullopt for anything that
// is not one address: several, a header section or another separator ("," ";" "?" "&" and the like),
// a second "@" or none, nothing before or after it, blanks or control characters.
std::optional<QString> MailtoAddress(const QString& text);
