/*
 * Defines the logging category that the online look-ups' messages go through.
 */
#include "online/OnlineLog.h"

Q_LOGGING_CATEGORY(lcOnline, "hx.online")
