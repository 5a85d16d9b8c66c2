/*
 * Builds two icon strips, one above the other, with a row of three small buttons under each. The
 * constructor creates the children and starts a timer; each tick hands both strips the widget
 * found as drag layer. Positions are set in resizeEvent alone, so a new child also needs a place
 * there.
 */
#include "reports/CReportPEPages.h"

#include "reports/CIconList.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/IconEngine.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimerEvent>

namespace {

constexpr int kPollMs = 30;
constexpr int kPlus = 0xF067;
constexpr int kMinus = 0xF068;
constexpr int kCog = 0xF013;

} // namespace

CReportPEPages::CReportPEPages(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QWidget(parent), dataFile(dataFile), settings(settings) {
    pagesList = new CIconList(dataFile, settings, this);
    blocksList = new CIconList(dataFile, settings, this);
    pagesList->resize(100, 300);
    blocksList->resize(100, 300);
    // Each row holds the address of a member pointer, so the loop below can create the button and
    // store it in the right member.
    const struct {
        QPushButton** button;
        int glyph;
        const char* tip;
    } buttons[] = {
        {&addBlockButton, kPlus, "Add Block"},      {&deleteBlockButton, kMinus, "Delete Block"},
        {&blockPropertiesButton, kCog, "Block Properties"}, {&addPagesButton, kPlus, "Add Pages"},
        {&deletePagesButton, kMinus, "Delete Pages"}, {&pagesPropertiesButton, kCog, "Pages Properties"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(IconEngine::text(b.glyph, false), this);
        button->resize(20, 20);
        button->setToolTip(StaticTranslate::t(QString::fromLatin1(b.tip)));
        if (settings && settings->style) {
            settings->style->setWidgetStyle(button, DLG_EDITOR, WT_BUTTON);
        }
        button->setProperty("reload_font", true);
        button->setFont(IconEngine::getFont(false));
        // The icon font is named in the sheet as well, because a style sheet font wins over
        // setFont. The selector matches the reload_font property, which is therefore set first.
        button->setStyleSheet(styleSheet() +
                              QStringLiteral("CReportPEPages QPushButton[reload_font=true] { font-family: '") +
                              IconEngine::getFontName() +
                              QStringLiteral("'; font-size: 14pt; padding-top: 2px;  }"));
        *b.button = button;
    }
    // Climbs from the parent to its parent, and dragLayer is one level above that. With fewer
    // levels it stays null, and processItems is then called with null.
    QWidget* up = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : nullptr;
    dragLayer = up ? up->parentWidget() : nullptr;
    pollTimerId = startTimer(kPollMs);
}

CReportPEPages::~CReportPEPages() {
    killTimer(pollTimerId);
}

void CReportPEPages::timerEvent(QTimerEvent* event) {
    if (event->timerId() != pollTimerId) {
        return;
    }
    pagesList->processItems(dragLayer);
    blocksList->processItems(dragLayer);
}

void CReportPEPages::resizeEvent(QResizeEvent*) {
    const int W = width();
    // Each half of the height gives 35 pixels to its button row. At height 600, s is 265: pages
    // strip 0 to 265, buttons at 270, blocks strip 300 to 565, buttons at 570.
    const int s = height() / 2 - 35;
    pagesList->setGeometry(0, 0, W, s);
    addPagesButton->move(0, s + 5);
    deletePagesButton->move(25, s + 5);
    pagesPropertiesButton->move(50, s + 5);
    blocksList->setGeometry(0, s + 35, W, s);
    addBlockButton->move(0, 2 * s + 40);
    deleteBlockButton->move(25, 2 * s + 40);
    blockPropertiesButton->move(50, 2 * s + 40);
}

// A QWidget subclass must draw PE_Widget itself for a style sheet background to show.
void CReportPEPages::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
