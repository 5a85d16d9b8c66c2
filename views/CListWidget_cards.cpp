// The active card layout of the card list and the stored card scales.
//
// The database keeps its card layouts (doc.cardSettings, one card layout
// file each) and two card settings (doc.viewSettings): entry 0 the active
// layout's position ("-1" the built-in default card), entry 1 the scales in
// percent joined by "[,]", scale 0 for the default card and scale k + 1 for
// layout k.

#include "views/CListWidget.h"

#include "views/CListView.h"
#include "views/CThumbnailSetting.h"
#include "views/ICardDesigner.h"

#include <QDebug>
#include <QLabel>
#include <QSlider>

namespace {

const QString kScaleSeparator = QStringLiteral("[,]");
constexpr double kUnitsPerPixel = 1.334; // layout units per screen pixel

QStringList scalesOf(const CDataFile* file) {
    return file->doc.viewSettings.size() < 2 ? QStringList()
                                             : file->doc.viewSettings.at(1).split(kScaleSeparator);
}

// The field the built-in card shows above the title: field 1, where the
// templates keep the record's picture. A database whose field 1 holds no
// picture (fields moved, or made elsewhere) shows its first Icon field, else
// its first Image List field, and field 1 only when it has neither.
int defaultCardPictureField(const CDataFile* file) {
    const auto& fields = file->doc.docHeader;
    const auto isPicture = [&](int n, int type) { return n < fields.size() && fields.at(n).type == type; };
    if (isPicture(1, CDataFile::etIcon) || isPicture(1, CDataFile::etImageList)) {
        return 1;
    }
    for (const int type : {int(CDataFile::etIcon), int(CDataFile::etImageList)}) {
        for (int n = 0; n < fields.size(); ++n) {
            if (isPicture(n, type)) {
                return n;
            }
        }
    }
    return 1;
}

// The built-in card: the picture field (field 1 in the templates) above
// field 0 on a 150 x 150 page.
void buildDefaultCard(ICardDesigner* designer, CDataFile* file) {
    designer->setPageSize(QSizeF(150, 150));
    designer->setReportName(QStringLiteral("Cards"));
    designer->setDefaultCard(true);
    const QPointF origin = designer->docViewTranslate();
    CThumbnailSetting::addField(QPoint(int(origin.x() + 2), int(origin.y() + 2)), defaultCardPictureField(file),
                                designer, file, QSize(144, 75), {-1, 1});
    CThumbnailSetting::addField(QPoint(int(origin.x() + 2), int(origin.y() + 60)), 0, designer, file,
                                QSize(144, 60), {-1, 4});
}

} // namespace

int CListWidget::activeCardIndex(const CDataFile* file) {
    if (!file || file->doc.viewSettings.isEmpty()) {
        return -2;
    }
    bool ok = false;
    const int p = file->doc.viewSettings.at(0).trimmed().toInt(&ok);
    return ok && p >= -1 && p < file->doc.cardSettings.size() ? p : -1;
}

int CListWidget::getScaled(int cardIndex, CDataFile* file) {
    if (!file) {
        return 100;
    }
    const QStringList scales = scalesOf(file);
    const int at = cardIndex + 1;
    if (at < 0 || at >= scales.size()) {
        return 100;
    }
    bool ok = false;
    const int percent = scales.at(at).toInt(&ok);
    return ok ? percent : 100;
}

void CListWidget::saveScaled(int cardIndex, int percent, CDataFile* file) {
    if (!file) {
        return;
    }
    QStringList& settings = file->doc.viewSettings;
    if (settings.isEmpty()) {
        settings << QStringLiteral("-1");
    }
    const int wanted = file->doc.cardSettings.size() + 1;
    QStringList scales = scalesOf(file);
    while (scales.size() < wanted) {
        scales << QStringLiteral("100");
    }
    const int at = cardIndex + 1;
    if (at >= 0 && at < scales.size()) {
        scales[at] = QString::number(percent);
    }
    if (settings.size() < 2) {
        settings << scales.join(kScaleSeparator);
    } else {
        settings[1] = scales.join(kScaleSeparator);
    }
}

void CListWidget::updateThumbs(CDataFile* file) {
    qDebug() << "CListWidget::updateThumbs(CDataFile *cdata) ";
    if (!file) {
        qDebug() << " ERR 234776443 cdata == NULL";
        return;
    }
    if (!cardList) {
        qDebug() << " ERR 23477647543 thumbview == NULL";
        return;
    }
    setDataFile(file);
    if (file->isDocEmpty()) {
        return;
    }
    const int p = activeCardIndex(file);
    const bool stored = p >= 0;

    const int percent = getScaled(p, file);
    {
        // Showing the stored scale is no change of it.
        const QSignalBlocker blocker(cardScaleSlider);
        cardScaleSlider->setValue(percent);
    }
    cardScaleLabel->setText(QString::number(percent) + QStringLiteral("%"));
    cardScale = percent / 100.0;
    cardViewParam = CThumbnailSetting::loadSettings(file);

    cardDesigner.reset();
    cardDesigner = ICardDesigner::create(file, file->settings, nullptr, 1);
    if (!cardDesigner) {
        qDebug() << " ERR 23477647544 no card designer";
        cardWidth = cardHeight = 0;
        relayoutCards();
        return;
    }
    if (!stored || !cardDesigner->load(file->doc.cardSettings.at(p))) {
        if (stored) {
            qDebug() << " ERR 23477647545 card layout" << p << "does not read";
        }
        buildDefaultCard(cardDesigner.get(), file);
    }
    const QSizeF page = cardDesigner->hasCurrentPage() ? cardDesigner->pageSize() : QSizeF();
    cardWidth = int(page.width() / kUnitsPerPixel);
    cardHeight = int(page.height() / kUnitsPerPixel);
    relayoutCards();
}

void CListWidget::relayoutCards() {
    // Uniform item sizes keep the first card's size until the next layout;
    // a reset would also clear the selection the grid shares.
    cardList->doItemsLayout();
    cardList->viewport()->update();
}
