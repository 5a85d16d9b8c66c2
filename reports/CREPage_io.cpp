// The page record of the report file: size, from version 258 the name and
// the page-sequence count, from 259 the background, then the frames, each
// followed by a byte that says whether its content record follows.
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"

#include "database/HxStreamReader.h"

#include <QDataStream>

namespace {

// The least bytes an item record takes (every field at its smallest), so a
// frame count is bounded by what the file can still hold.
constexpr int kLeastItemBytes = 238;

// A page is drawn scaled into its target by the target's side over its
// own: one less than a page unit (a quarter of a millimetre) wide would be
// scaled past any number.
bool validSide(double side) {
    return side >= 1 && side <= CREPage::kMaxSide;
}

} // namespace

void CREPage::save(QDataStream& s) {
    s.setVersion(12);
    s << width << height << name << qint32(repeatCount) << qint32(spareInt) << bgColor << bgMode << bgImage
      << qint32(items.size());
    for (CREPageItem* frame : qAsConst(items)) {
        frame->save(s);
        s << qint8(frame->content ? 1 : 0);
        if (frame->content) {
            frame->content->save(s);
        }
    }
}

bool CREPage::load(HxStreamReader& r, int version, QString* why) {
    r.stream().setVersion(12);
    width = r.finite();
    height = r.finite();
    if (version >= 258) {
        name = r.string();
        repeatCount = r.int32();
        spareInt = r.int32();
    }
    if (version >= 259) {
        bgColor = r.color();
        bgMode = r.int8();
        bgImage = r.image();
    }
    if (!r.ok()) {
        return false;
    }
    if (!validSide(width) || !validSide(height)) {
        if (why) {
            *why = QStringLiteral("a page of %1 x %2, where a page is 1 to %3 a side")
                       .arg(QString::number(width, 'g', 6), QString::number(height, 'g', 6))
                       .arg(CREPage::kMaxSide);
        }
        r.fail();
        return false;
    }
    const int n = r.count(kLeastItemBytes);
    for (int i = 0; i < n && r.ok(); ++i) {
        auto* frame = new CREPageItem(dataFile);
        items.append(frame);
        if (!frame->load(r, version, why)) {
            return false;
        }
        if (r.int8() == 1) {
            auto* content = new CREPageItem(dataFile);
            frame->content = content;
            content->parent = frame;
            if (!content->load(r, version, why)) {
                return false;
            }
        }
    }
    return r.ok();
}
