#pragma once
// The log category of the online look-ups ("hx.online"). Its lines go to
// the program's log; they name parsers, steps and addresses, never script
// texts.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOnline)
