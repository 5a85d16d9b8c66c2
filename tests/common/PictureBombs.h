#pragma once
// Pictures that are small files and huge in pixels, for the tests of the
// decoding budgets (HxHostileServer.h measures what they cost).

#include <QByteArray>
#include <QtGlobal>

namespace hxtest {

// The PNG file of a flat black 8-bit RGB picture of width x height pixels,
// compressed row by row so its pixels are never held: about 800 KB for
// 16384 x 16384. Made once per size and process.
QByteArray flatPng(int width, int height);

} // namespace hxtest
