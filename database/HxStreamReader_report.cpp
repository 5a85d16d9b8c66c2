// The Qt geometry and style types of the report files, read in their
// stream-version-12 form with every number checked. Colours and fonts are
// collected as bytes first and handed to Qt's own readers only once they are
// known to be whole and sane.
#include "database/HxStreamReader.h"

#include <QBuffer>

#include <cmath>

namespace {

// QColor: a spec byte, then alpha, red, green, blue and a padding word.
constexpr int kColorBytes = 11;
// QFont after its family name: point size (double), pixel size (int32),
// style hint, style strategy, character set, weight, style bits (bytes),
// stretch (quint16), extended bits (byte), letter and word spacing (int32).
constexpr int kFontTailBytes = 28;
// QPainterPath element: type (int32), x and y (doubles).
constexpr int kPathElementBytes = 20;

// The highest colour spec a version-12 stream holds (HSL).
constexpr qint8 kLastColorSpec = 4;

template <typename T>
bool decode(const QByteArray& bytes, T& value) {
    QDataStream in(bytes);
    in.setVersion(12);
    in >> value;
    return in.status() == QDataStream::Ok;
}

} // namespace

double HxStreamReader::finite() {
    const double v = float64();
    if (!std::isfinite(v)) {
        fail();
        return 0.0;
    }
    return v;
}

QSizeF HxStreamReader::sizeF() {
    const double w = finite();
    const double h = finite();
    return QSizeF(w, h);
}

QColor HxStreamReader::color() {
    const QByteArray bytes = raw(kColorBytes);
    if (!ok()) {
        return QColor();
    }
    const qint8 spec = qint8(bytes.at(0));
    QColor c;
    if (spec < 0 || spec > kLastColorSpec || !decode(bytes, c)) {
        fail();
        return QColor();
    }
    return c;
}

QTransform HxStreamReader::transform() {
    double m[9];
    for (double& v : m) {
        v = finite();
    }
    if (!ok()) {
        return QTransform();
    }
    // Items are placed by affine transforms that can be inverted: moves
    // and pointer positions are divided through them. A projective one, or
    // one that squeezes an axis to nothing, is no item's.
    const double determinant = m[0] * m[4] - m[1] * m[3];
    if (m[2] != 0 || m[5] != 0 || m[8] != 1 || !std::isnormal(determinant)) {
        fail();
        return QTransform();
    }
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

QPainterPath HxStreamReader::painterPath() {
    QPainterPath path;
    // An empty path is the count 0 alone; any other ends with the start of
    // its last subpath and its fill rule.
    const int n = count(kPathElementBytes);
    if (!ok() || n == 0) {
        return path;
    }
    struct Element {
        qint32 type;
        double x;
        double y;
    };
    QVector<Element> elements;
    elements.reserve(n);
    for (int i = 0; i < n && ok(); ++i) {
        const qint32 t = int32();
        const double x = finite();
        const double y = finite();
        elements.append({t, x, y});
    }
    int32();
    const qint32 fillRule = int32();
    if (!ok()) {
        return QPainterPath();
    }
    for (int i = 0; i < elements.size(); ++i) {
        const Element& e = elements.at(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            path.moveTo(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            path.lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            // A curve is its first control point followed by two data
            // elements: the second control point and the end point.
            if (i + 2 >= elements.size() || elements.at(i + 1).type != QPainterPath::CurveToDataElement ||
                elements.at(i + 2).type != QPainterPath::CurveToDataElement) {
                fail();
                return QPainterPath();
            }
            const Element& c2 = elements.at(i + 1);
            const Element& end = elements.at(i + 2);
            path.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        default:
            fail();
            return QPainterPath();
        }
    }
    path.setFillRule(fillRule == Qt::WindingFill ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

QFont HxStreamReader::font() {
    const QString family = string();
    const QByteArray tail = raw(kFontTailBytes);
    if (!ok()) {
        return QFont();
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << family;
    }
    bytes += tail;
    double pointSize = 0;
    qint32 pixelSize = 0;
    {
        QDataStream sizes(tail);
        sizes.setVersion(12);
        sizes >> pointSize >> pixelSize;
    }
    QFont f;
    if (!std::isfinite(pointSize) || std::fabs(pointSize) > maxFontSize || pixelSize > maxFontSize ||
        !decode(bytes, f)) {
        fail();
        return QFont();
    }
    return f;
}
