// Outside text (a file's name, a line of a keys file) inside a message: a byte that a terminal
// would take as a control, or that is not part of well-formed UTF-8, could retitle or clear the
// terminal the message is read in, so it is written as \xHH instead (the keys file's own escape
// form), and a backslash as \\.
#pragma once

#include <string>
#include <string_view>

std::string Printable(std::string_view bytes);

// value in base 10 or 16 (capital letters), with leading zeros to at least width digits: printf's
// %0*u and %0*X, without the formatting machinery that the web page would carry for them.
std::string ZeroPadded(unsigned long long value, std::size_t width, unsigned base = 10);
