#pragma once
// The bounds of the add-on downloads: the add-on and template lists, the
// parser files and item templates from the add-on host, and the template
// gallery's images and databases.

#include "platform/BoundedReply.h"

#include <QString>

class CAppSettings;

// The settings key of the byte limit of one add-on download: "addOnMaxBytes".
QString addOnMaxBytesKey();

// The add-on kind's bounds, with the byte limit the setting gives where it
// holds a positive number of bytes.
hxplatform::ReplyBounds addOnReplyBounds(const CAppSettings* settings);
