#pragma once

#include <QString>

// Map-search links of a stored position: "https://" + host + "/maps?f=q&q=" +
// latitude + "," + longitude. The host is a setting of the program; the
// location editor and the record texts both use these functions.

// Each coordinate is written with six significant digits.
QString genLocationURL(double latitude, double longitude);
// The texts are used as they stand: nothing is escaped or tested.
QString genLocationURL(const QString& latitude, const QString& longitude);

// Host of the map search page; "maps.google.com" until the program sets it.
QString locationUrlHost();
void setLocationUrlHost(const QString& host);
