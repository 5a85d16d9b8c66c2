/*
 * Draws one item of a template page, a caption or a picture of a sample editor, and keeps eight
 * resize grips around it. setType() builds the sample from the stored style text, alignment and
 * colour and renders it into m_sampleImage, which painting then uses. Those values must be set
 * before setType(), since their setters do not rebuild the sample. A resize renders the picture
 * again, while a move just repositions the grips. The grips are siblings of the item, so
 * selection, visibility and position have to be passed on to them explicitly.
 */
#include "structure/CTEPageItem.h"

#include "database/CDataFile.h"
#include "entry/CCategoryManager.h"
#include "entry/CDateEdit.h"
#include "entry/CFormulaWidget.h"
#include "entry/CLocationWidget.h"
#include "entry/CRatingWidget.h"
#include "entry/CSLManager.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "structure/CTEPageItemHandle.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CComboBox.h"
#include "widgets/CEListWidget.h"
#include "widgets/CLineEdit.h"
#include "widgets/CheckBoxCEListWidget.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {

// The docType for which createWidgetFromType() makes an Authors sample; for other kinds it returns
// null.
constexpr int kBooksKind = 100;

// Widget kind of each sample, as the entry form styles its editors.
WidgetType sampleKind(int type) {
    switch (type) {
    case CDataFile::etImageList:
    case CDataFile::etAuthors:
        return WT_MANAGER;
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        return WT_COMBO;
    case CDataFile::etTags:
        return WT_LIST;
    case CDataFile::etRating:
        return WT_RATING;
    default:
        return WT_EDIT;
    }
}

QLineEdit* lineEditSample(const char* text) {
    auto* edit = new QLineEdit;
    edit->setText(QString::fromLatin1(text));
    return edit;
}

} // namespace

CTEPageItem::CTEPageItem(QWidget* parent, CAppSettings* settings, CDataFile* dataFile, bool isCaption)
    : QWidget(parent), m_pSettings(settings), m_pDataFile(dataFile), m_bCaption(isCaption) {
    for (int i = 0; i < 8; ++i) {
        // The index doubles as the grip's type, so the order of CTEPageItemHandle::Type has to
        // match the places listed in updateGeometry().
        m_handles[i] = new CTEPageItemHandle(this, CTEPageItemHandle::Type(i));
    }
}

CTEPageItem::~CTEPageItem() {
    for (CTEPageItemHandle*& handle : m_handles) {
        // The grips belong to the item's parent and not to the item, so Qt would not delete them
        // along with it.
        delete handle;
        handle = nullptr;
    }
    deleteWidgetByType(m_pSample, m_nType);
}

void CTEPageItem::setType(int type) {
    if (type == m_nType) {
        return;
    }
    if (m_nType >= 0) {
        // The old sample must go before m_nType changes, because deletion depends on the type it
        // was made for. A type of -1 means that no sample was ever built.
        deleteWidgetByType(m_pSample, m_nType);
    }
    m_pSample = nullptr;
    m_sampleImage = QImage();
    m_nType = type;
    // The type is recorded even when no sample comes back; the item then paints its caption
    // without a picture.
    m_pSample = createWidgetFromType(type);
    if (!m_pSample) {
        return;
    }
    QString sheet = m_pSample->styleSheet();
    // The placeholder comes with the sheet that createWidgetFromType() has set, so it can be
    // replaced only after that call. A sheet without it stays unchanged.
    sheet.replace(QStringLiteral("/*STYLE_MOD*/"), m_styleText);
    m_pSample->setStyleSheet(sheet);
    const Qt::Alignment align(m_nAlignment);
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
        static_cast<QLineEdit*>(m_pSample)->setAlignment(align);
        break;
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        // A combo box has a line edit only while it is editable, hence the test.
        if (QLineEdit* edit = static_cast<QComboBox*>(m_pSample)->lineEdit()) {
            edit->setAlignment(align);
        }
        break;
    case CDataFile::etFormula:
        static_cast<CFormulaWidget*>(m_pSample)->m_pValueEdit->setAlignment(align);
        break;
    case CDataFile::etTime:
        static_cast<QTimeEdit*>(m_pSample)->setAlignment(align);
        break;
    default:
        break;
    }
    // Rendering comes last so that the picture includes the style text and the alignment.
    m_sampleImage = genWidgetPreview(m_pSample, type);
}

void CTEPageItem::styleSample(QWidget* sample, int type) {
    if (m_pSettings && m_pSettings->style) {
        m_pSettings->style->setWidgetStyle(sample, DLG_EDITOR, sampleKind(type));
    }
}

// Simple types leave the switch with a break and share the sizing and styling at the end. The
// others need steps of their own around the styling, such as styling an inner list, and return
// from their case. The samples take the item's current size, so that the first picture already
// fits.
QWidget* CTEPageItem::createWidgetFromType(int type) {
    const CAppStyle* style = m_pSettings ? m_pSettings->style.get() : nullptr;
    // The cast gives null when the file's storage is of another class, and that null is handed on
    // to the image and author samples.
    auto* storage = m_pDataFile ? dynamic_cast<CStorage*>(m_pDataFile->storage) : nullptr;
    QWidget* sample = nullptr;
    switch (type) {
    case CDataFile::etNumber:
        sample = lineEditSample("1.1");
        break;
    case CDataFile::etInteger:
        sample = lineEditSample("1");
        break;
    case CDataFile::etString:
        sample = lineEditSample("Text");
        break;
    case CDataFile::etDate: {
        auto* date = new CDateEdit(m_pSettings ? m_pSettings->resourcesPath : QString());
        if (m_pDataFile) {
            // The sample shows its date in the format set in the open file; without a file the
            // widget's own format stays.
            date->setDisplayFormat(m_pDataFile->doc.curSettings.dateFormat);
        }
        sample = date;
        break;
    }
    case CDataFile::etText: {
        auto* text = new AweasomePlainTextEdit(m_pSettings, QString());
        text->insertPlainText(QStringLiteral("Multiline text\r\nWith external hyperlinks"));
        sample = text;
        break;
    }
    case CDataFile::etImageList: {
        auto* images = new CImageManager(nullptr, nullptr, 50, storage, m_pSettings, nullptr, 1.0);
        styleSample(images, type);
        if (style) {
            style->setWidgetStyle(images->m_pImgList, DLG_EDITOR, WT_LIST_VIEW);
        }
        images->restyleImgList();
        images->resize(size());
        return images;
    }
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory: {
        auto* combo = new CComboBox(false, QStringLiteral("CTmplEditor"), m_pSettings, nullptr);
        combo->setEditText(QStringLiteral("Category"));
        if (combo->lineEdit()) {
            combo->lineEdit()->setText(QStringLiteral("Category"));
        }
        combo->resize(size());
        styleSample(combo, type);
        combo->updateStyle();
        return combo;
    }
    case CDataFile::etTags: {
        auto* tags = new CCategoryManager(nullptr, m_pDataFile, m_pSettings, -1, nullptr, 1.0);
        const QString tag = StaticTranslate::t(QStringLiteral("Tag"));
        tags->setCategories({tag + QStringLiteral(" 1"), tag + QStringLiteral(" 2"), tag + QStringLiteral(" 3")},
                            {0, 2}, false);
        tags->resize(size());
        styleSample(tags, type);
        if (style) {
            style->setWidgetStyle(tags->m_pListWidget, DLG_EDITOR, WT_CHECK_LIST);
        }
        tags->m_pListWidget->addDefaultStylesheet();
        return tags;
    }
    case CDataFile::etRating: {
        auto* rating = new CRatingWidget(nullptr);
        // Colour and no-colour flag are copied at creation, so a later setColor() or setNoColor()
        // does not reach an existing sample.
        rating->m_starColor = m_color;
        rating->m_bDefaultColor = m_bNoColor;
        rating->m_nRating = 10;
        rating->resize(size());
        styleSample(rating, type);
        rating->setStyleSheet(rating->getDefaultStyle());
        rating->update();
        return rating;
    }
    case CDataFile::etAuthors: {
        if (!m_pDataFile || m_pDataFile->doc.docType != kBooksKind) {
            return nullptr;
        }
        auto* authors = new CSLManager(nullptr, nullptr, 16, storage, m_pSettings, nullptr, 1.0);
        authors->resize(size());
        styleSample(authors, type);
        if (style) {
            style->setWidgetStyle(authors->m_pList, DLG_EDITOR, WT_LIST);
        }
        return authors;
    }
    case CDataFile::etFormula:
        sample = new CFormulaWidget(nullptr, m_pDataFile, m_pSettings, nullptr, -1);
        break;
    case CDataFile::etLocation:
        sample = new CLocationWidget(nullptr, m_pSettings, nullptr);
        break;
    case CDataFile::etTime: {
        auto* time = new AweasomeTimeEdit(QString(), nullptr, m_pSettings);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->resize(size());
        styleSample(time, type);
        time->setStyleSheet(time->getDefaultStyle());
        return time;
    }
    default:
        return nullptr;
    }
    sample->resize(size());
    styleSample(sample, type);
    return sample;
}

// The type must be the one the widget was created for: a type not listed here leaves the widget
// undeleted. The cases match those of createWidgetFromType(), so a new sample type has to be added
// to both.
void CTEPageItem::deleteWidgetByType(QWidget* widget, int type) {
    if (!widget) {
        return;
    }
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
    case CDataFile::etDate:
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etImageList:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
    case CDataFile::etTags:
    case CDataFile::etRating:
    case CDataFile::etAuthors:
    case CDataFile::etFormula:
    case CDataFile::etLocation:
    case CDataFile::etTime:
        delete widget;
        break;
    default:
        break;
    }
}

// Works on a widget that is never shown, since render() paints it straight into the image. It also
// changes the widget itself, whose background settings stay altered afterwards. A null widget
// gives a null image.
QImage CTEPageItem::genWidgetPreview(QWidget* widget, int type) {
    if (!widget) {
        return QImage();
    }
    // The Text editor keeps its own background: its text reads on it.
    if (type != CDataFile::etText) {
        widget->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    widget->setAutoFillBackground(false);
    QImage picture(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the widget is drawn over it.
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

// Grips are placed in the parent's coordinates, clockwise from the top left. Subtracting 4, half a
// grip's size, centres them on the item's border: an item at (20, 30) of 100 by 40 has its top
// grip at (66, 26) and its bottom right one at (116, 66). This hides QWidget::updateGeometry(),
// which serves layouts and is not called here.
void CTEPageItem::updateGeometry() {
    const int l = x();
    const int t = y();
    const int w = width();
    const int h = height();
    const QPoint places[8] = {
        {l - 4, t - 4},         {l + w / 2 - 4, t - 4},     {l + w - 4, t - 4},     {l + w - 4, t + h / 2 - 4},
        {l + w - 4, t + h - 4}, {l + w / 2 - 4, t + h - 4}, {l - 4, t + h - 4},     {l - 4, t + h / 2 - 4},
    };
    for (int i = 0; i < 8; ++i) {
        if (m_handles[i]) {
            m_handles[i]->move(places[i]);
        }
    }
}

void CTEPageItem::drawItem(QPainter* p, bool drawFrame, bool dragImage) {
    const int w = width();
    const int h = height();
    // An unselected caption sets no pen, so its text takes the colour the painter came with.
    if (m_bSelected) {
        p->setPen(QColor(255, 50, 50));
    } else if (!m_bCaption) {
        p->setPen(QColor(50, 50, 255));
    }
    if (m_pSample) {
        p->drawImage(0, 0, m_sampleImage);
    }
    if (drawFrame && m_bSelected) {
        // An outline drawn with a one-pixel pen reaches one pixel beyond the given size, so w - 2
        // keeps its right side at column w - 2, inside the item.
        p->drawRect(0, 0, w - 2, h - 2);
    }
    const QRect inner(1, 1, w - 2, h - 2);
    if (m_bCaption) {
        if (dragImage) {
            p->fillRect(0, 0, w, h, QColor(255, 255, 255));
        }
        p->drawText(inner, int(Qt::Alignment(m_nAlignment) | Qt::AlignVCenter), m_caption);
        return;
    }
    const int textWidth = p->fontMetrics().horizontalAdvance(m_caption);
    QPainterPath pill;
    // The backing is centred and leaves 4 pixels either side of the text: for an item of 200 by 40
    // and a text 60 wide it starts at (66, 12) and measures 68 by 16. A text wider than the item
    // makes the start negative, and the widget's edge cuts it off.
    pill.addRoundedRect(QRectF((w - textWidth) / 2 - 4, h / 2 - 8, textWidth + 8, 16), 4, 4);
    p->fillPath(pill, QColor(220, 220, 255, 200));
    p->drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
}

void CTEPageItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawItem(&painter, true, false);
}

void CTEPageItem::setSelected(bool selected) {
    if (selected == m_bSelected) {
        return;
    }
    m_bSelected = selected;
    repaint();
    if (selected) {
        // The grips are put in place before they become visible, so they do not appear at an old
        // position first.
        updateGeometry();
    }
    for (CTEPageItemHandle* handle : m_handles) {
        handle->setVisible(selected);
        if (selected) {
            // Raising puts the grips above the item and its siblings on the page, where they can
            // be seen and grasped.
            handle->raise();
        }
    }
}

// Hiding the item does not hide its grips, as they are not its children. m_bSelected is left
// alone, so a selected item gets its grips back when shown again.
void CTEPageItem::setItemShown(bool shown) {
    if (!shown) {
        for (CTEPageItemHandle* handle : m_handles) {
            handle->hide();
        }
        hide();
        return;
    }
    show();
    if (m_bSelected) {
        for (CTEPageItemHandle* handle : m_handles) {
            handle->show();
            handle->raise();
        }
    }
}

void CTEPageItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pSample) {
        if (m_nType == CDataFile::etImageList) {
            // QWidget::resize() is not virtual, so the pointer's static type decides which
            // resize() is called; the cast selects the one that applies to CImageManager.
            static_cast<CImageManager*>(m_pSample)->resize(event->size());
        } else {
            m_pSample->resize(event->size());
        }
        // The picture is drawn unscaled at the item's origin, so it has to be rendered anew for
        // the new size.
        m_sampleImage = genWidgetPreview(m_pSample, m_nType);
    }
    updateGeometry();
}

void CTEPageItem::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    updateGeometry();
}
