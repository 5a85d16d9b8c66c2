// The wizard's icon list: refilled at every kind change, the template's icon
// in mode 1, "Show All" and icons of the user's own.
#include "database/CDataFile.h"
#include "settings/StaticTranslate.h"
#include "structure/CNewFileDlg.h"
#include "structure/CollectionIconSets.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QDataStream>
#include <QPushButton>

namespace {

constexpr int kWizardIconSide = 96;

void selectFirst(QListWidget* list) {
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
}

} // namespace

// Mode 1 has no kinds to choose from, so idx is ignored there and the template supplies the single
// icon.
void CNewFileDlg::OnColTypeChanged(int idx) {
    if (m_nMode == 1) {
        fillForTemplate();
        return;
    }
    // Without an entry at idx (for example -1 while the combo is empty) the data does not convert
    // to a number, and the icon list stays as it was.
    bool ok = false;
    const int kind = m_pKindCombo->itemData(idx, Qt::UserRole).toInt(&ok);
    if (!ok) {
        return;
    }
    // Each icon's label is this word plus the number appendIcons passes, so n = 3 under kind 23
    // gives the translated "Stamps" followed by 3. For the other kinds idx also indexes m_kinds,
    // so the combo's rows must keep the order of m_kinds.
    QString word;
    if (kind == 23) {
        word = StaticTranslate::t(QStringLiteral("Stamps"));
    } else if (kind == 100) {
        word = StaticTranslate::t(QStringLiteral("Books"));
    } else if (idx >= 0 && idx < m_kinds.size()) {
        word = m_kinds.at(idx).second;
    }
    m_pIconList->clear();
    CollectionIconSets::appendIcons(m_pIconList, imagesFolder(), CollectionIconSets::namesForKind(kind),
                                    [&word](int n) { return word + QLatin1Char(' ') + QString::number(n); });
    selectFirst(m_pIconList);
}

// Mode 1: the template database's own icon and number of preview images.
void CNewFileDlg::fillForTemplate() {
    CDataFile document(nullptr, nullptr, false);
    if (m_pTemplateBytes) {
        QDataStream in(m_pTemplateBytes, QIODevice::ReadOnly);
        // Set before load, because the stream version decides how Qt types are decoded.
        in.setVersion(QDataStream::Qt_4_8);
        document.load(in, QString(), QString(), nullptr);
    }
    // Row 0 stands for one preview image, and the bounds keep the row within 0 to 2: a count of 3
    // gives row 2, 0 gives -1 and so row 0, 7 gives 6 and so row 2.
    m_pPreviewImagesCombo->setCurrentIndex(qBound(0, int(document.doc.thumbCount) - 1, 2));
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(document.doc.icon)), QString());
    item->setSizeHint(m_pIconList->iconSize());
    m_pIconList->addItem(item);
    selectFirst(m_pIconList);
}

// Disables its button first, as the full list needs filling only once. The template's own icon is
// added before the others, so selectFirst keeps it as the choice.
void CNewFileDlg::slotShowAllIcon() {
    m_pShowAllButton->setEnabled(false);
    const int kind = currentKind();
    const QStringList names = kind == 23    ? CollectionIconSets::stampsList()
                              : kind == 100 ? CollectionIconSets::booksList()
                                            : CollectionIconSets::shortGeneralList();
    m_pIconList->clear();
    CDataFile::sDBFile header;
    if (m_pTemplateBytes) {
        CDataFile::loadDBPreview(QString(), header, imagesFolder() + QStringLiteral("noimage.png"), m_pTemplateBytes);
    }
    m_pIconList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(header.icon)), QString()));
    CollectionIconSets::appendIcons(m_pIconList, imagesFolder(), names, [](int n) {
        return QStringLiteral("Custom ") + QString::number(n);
    });
    selectFirst(m_pIconList);
}

void CNewFileDlg::OnCustomIcon() {
    const QString filter =
        StaticTranslate::t(QStringLiteral("Image Files")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)");
    const QString path = m_imageFileFunction(this, StaticTranslate::t(QStringLiteral("Open Image")), filter);
    // A cancelled chooser gives an empty text, which ends here.
    if (path.size() < 4) {
        return;
    }
    const QImage image(path);
    if (image.isNull()) {
        return;
    }
    // The aspect ratio is dropped to get a square: a 200 x 100 picture is squeezed to 96 x 96.
    const QImage icon = image.scaled(kWizardIconSide, kWizardIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The count is taken before the item is added, so a list of 12 icons gets "Custom 13".
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(icon)),
                                     QStringLiteral("Custom ") + QString::number(m_pIconList->count() + 1));
    m_pIconList->addItem(item);
    m_pIconList->setCurrentItem(item);
}
