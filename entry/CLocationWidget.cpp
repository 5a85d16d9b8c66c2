#include "entry/CLocationWidget.h"

#include "platform/DesktopServices.h"
#include "entry/EditorStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CLineEdit.h"
#include "widgets/LocationUrl.h"
#include "widgets/MassEdit.h"

#include <QLocale>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// A coordinate typed by the user: the C locale first, then the user's.
QString coordinateText(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok) {
        value = QLocale().toDouble(trimmed, &ok);
    }
    return ok ? QString::number(value, 'g', 6) : QString();
}

} // namespace

CLocationWidget::CLocationWidget(bool* keyFlag, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), m_pSettings(settings), m_pKeyFlag(keyFlag ? keyFlag : &m_ownKeyFlag) {
    m_pActionButton = new QPushButton(QStringLiteral("m"), this);
    m_pActionButton->setToolTip(StaticTranslate::t(QStringLiteral("Show Map")));
    connect(m_pActionButton, &QPushButton::clicked, this, &CLocationWidget::OnViewLocation);

    m_pLatEdit = new CLineEdit(this, m_pKeyFlag, nullptr);
    m_pLonEdit = new CLineEdit(this, m_pKeyFlag, nullptr);
    for (CLineEdit* edit : {m_pLatEdit, m_pLonEdit}) {
        connect(edit, &QLineEdit::textEdited, edit, &CLineEdit::slotEditText);
        connect(edit, &CLineEdit::signalMouseClickEv, this, &CLocationWidget::slotEditedEvent);
    }
    EditorStyle::apply(m_pSettings, m_pActionButton, DLG_TOOL, WT_BUTTON);
    EditorStyle::apply(m_pSettings, m_pLatEdit, DLG_TOOL, WT_EDIT);
    EditorStyle::apply(m_pSettings, m_pLonEdit, DLG_TOOL, WT_EDIT);
    m_urlOpener = [](const QUrl& url) { hxplatform::openUrl(url); };
}

QString CLocationWidget::genLocationURL(double latitude, double longitude) {
    return ::genLocationURL(latitude, longitude);
}

QString CLocationWidget::genLocationURL(const QString& latitude, const QString& longitude) {
    return ::genLocationURL(latitude, longitude);
}

QUrl CLocationWidget::mapUrlForTexts(const QString& latitude, const QString& longitude) {
    const QString lat = coordinateText(latitude);
    const QString lon = coordinateText(longitude);
    QUrl url(genLocationURL(lat, lon));
    // The query is set item by item, so it stays well formed whatever the
    // host setting holds.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("f"), QStringLiteral("q"));
    query.addQueryItem(QStringLiteral("q"), lat + QLatin1Char(',') + lon);
    url.setQuery(query);
    return url;
}

void CLocationWidget::OnViewLocation() {
    if (m_urlOpener) {
        m_urlOpener(mapUrlForTexts(m_pLatEdit->text(), m_pLonEdit->text()));
    }
}

void CLocationWidget::slotEditedEvent() {
    if (!MassEdit::inMassEdit(this)) {
        return;
    }
    // Each coordinate keeps its own mark, so a mass edit writes only the
    // coordinates the user changed. The sending edit has marked itself;
    // with Ctrl/Cmd held it is reset instead. Called without a sender, both
    // edits follow.
    auto* edit = qobject_cast<CLineEdit*>(sender());
    const QString value = *m_pKeyFlag ? QStringLiteral("true") : QStringLiteral("true|edited");
    if (edit == m_pLatEdit || edit == m_pLonEdit) {
        MassEdit::mark(edit, value);
    } else {
        MassEdit::mark(m_pLatEdit, value);
        MassEdit::mark(m_pLonEdit, value);
    }
    // The widget carries the mark the form reads; it is not restyled itself.
    const bool anyEdited = latitudeEdited() || longitudeEdited();
    setProperty("isMassEdit", anyEdited ? QStringLiteral("true|edited") : QStringLiteral("true"));
}

bool CLocationWidget::latitudeEdited() const {
    return m_pLatEdit->property("isMassEdit").toString() == QLatin1String("true|edited");
}

bool CLocationWidget::longitudeEdited() const {
    return m_pLonEdit->property("isMassEdit").toString() == QLatin1String("true|edited");
}

void CLocationWidget::ready() {
    const QString value = MassEdit::inMassEdit(this) ? QStringLiteral("true") : QStringLiteral("false");
    MassEdit::mark(m_pLatEdit, value);
    MassEdit::mark(m_pLonEdit, value);
}

void CLocationWidget::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    QWidget::focusOutEvent(event);
}

void CLocationWidget::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    const int c = (w - 22) / 2;
    m_pLatEdit->setGeometry(0, 0, c, h);
    m_pLonEdit->setGeometry(c + 3, 0, c, h);
    m_pActionButton->setGeometry(w - 16, 0, 16, h);
    QWidget::resizeEvent(event);
}
