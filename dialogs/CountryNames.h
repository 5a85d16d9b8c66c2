#pragma once
// The country names the Authors Manager offers, in alphabetical order.

#include <QStringList>

const QStringList& builtInCountries();
