// File-open requests of the desktop and their repeat guard.
#include "mainwindow/CURIEventFilter.h"
#include "tests/common/HxTest.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEngineView>

namespace {

bool sendFileOpen(const QUrl& url) {
    QFileOpenEvent event(url);
    return QCoreApplication::sendEvent(qApp, &event);
}

} // namespace

class TestUriFilter : public QObject {
    Q_OBJECT
private slots:
    void guardIsFiveSeconds() {
        CURIEventFilter filter;
        QCOMPARE(filter.repeatGuardInterval(), 5000);
        QVERIFY(filter.lastUrl.isEmpty());
    }

    // A second request while the guard runs is ignored; once it has run out
    // the next one is taken. The guard is shortened so the test need not
    // wait five seconds.
    void repeatsWithinTheGuardAreIgnored() {
        CURIEventFilter filter;
        filter.setRepeatGuardInterval(300);
        qApp->installEventFilter(&filter);
        QSignalSpy opened(&filter, &CURIEventFilter::uriOpened);

        sendFileOpen(QUrl::fromLocalFile("/x/First.hx"));
        QCOMPARE(filter.lastUrl, QString("file:///x/First.hx"));
        QVERIFY(filter.isRepeatGuardActive());
        sendFileOpen(QUrl::fromLocalFile("/x/Second.hx"));
        QCOMPARE(filter.lastUrl, QString("file:///x/First.hx"));
        QCOMPARE(opened.count(), 1);

        QTRY_VERIFY(!filter.isRepeatGuardActive());
        sendFileOpen(QUrl::fromLocalFile("/x/Third.hx"));
        QCOMPARE(filter.lastUrl, QString("file:///x/Third.hx"));
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.last().first().toString(), QString("file:///x/Third.hx"));
        qApp->removeEventFilter(&filter);
    }

    // An empty request changes nothing but still starts the guard.
    void emptyUrlStartsGuard() {
        CURIEventFilter filter;
        qApp->installEventFilter(&filter);
        QSignalSpy opened(&filter, &CURIEventFilter::uriOpened);
        sendFileOpen(QUrl());
        QVERIFY(filter.lastUrl.isEmpty());
        QVERIFY(filter.isRepeatGuardActive());
        QCOMPARE(opened.count(), 0);
        qApp->removeEventFilter(&filter);
    }

    // Wheel turns over ordinary widgets are not taken.
    void ordinaryWheelPasses() {
        CURIEventFilter filter;
        QWidget widget;
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QVERIFY(!filter.eventFilter(&widget, &wheel));
    }

    // A wheel turn over a web page whose view names a scroll area goes to
    // that area's vertical bar, and the page does not get it.
    void webPageWheelScrollsTheArea() {
        QScrollArea area;
        auto* content = new QWidget;
        content->setMinimumSize(300, 3000);
        area.setWidget(content);
        area.resize(300, 200);
        auto* view = new QWebEngineView(content);
        view->resize(280, 150);
        view->setProperty("ParentScrollArea", QVariant::fromValue<QScrollArea*>(&area));
        view->setHtml("<html><body><p>page</p></body></html>");
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QWidget* render = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((render = view->focusProxy()) != nullptr, 20000);
        QVERIFY(QByteArray(render->metaObject()->className()).contains("RenderWidgetHostViewQtDelegateWidge"));

        CURIEventFilter filter;
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        QVERIFY(filter.eventFilter(render, &wheel));
        QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->value() > 0, 10000);

        // Without the property the page keeps its wheel turns.
        view->setProperty("ParentScrollArea", QVariant());
        QVERIFY(!filter.eventFilter(render, &wheel));
    }
};
HX_TEST(TestUriFilter)
#include "tst_urifilter.moc"
