/*
 * Linear search over growing prefixes, each measured with the dots attached.
 */
#include "widgets/TextCut.h"

#include <QFontMetrics>

QString cutToLength(const QString& text, int maxWidth, const QFont& font) {
    if (text.isEmpty()) {
        return QString();
    }
    const QFontMetrics metrics(font);
    const QString dots = QStringLiteral("...");
    int k = text.size();
    for (int i = 0; i < text.size(); ++i) {
        if (metrics.horizontalAdvance(text.left(i) + dots) > maxWidth) {
            k = i;
            break;
        }
    }
    // Of 4 characters, k = 2 keeps two plus dots, k = 3 returns all four.
    return k + 1 < text.size() ? text.left(k) + dots : text;
}
