// Precompiled Qt headers shared by every target of the project; each module
// is taken only where the target links it.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#if __has_include(<QtGui>)
#include <QtGui>
#endif
#if __has_include(<QtWidgets>)
#include <QtWidgets>
#endif
#endif
