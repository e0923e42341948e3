// Outside text (a file's name, a line of a keys file) inside a message: a byte that a terminal
// would take as a control, or that is not part of well-formed UTF-8, could retitle or clear the
// terminal the message is read in, so it is written as \xHH instead (the keys file's own escape
// form), and a backslash as \\.
#pragma once

#include <string>
#include <string_view>

std::string Printable(std::string_view bytes);
