// The icon font engine shares the one registration of the icon font.
#include "tests/common/HxTest.h"
#include "widgets/IconEngine.h"
#include "widgets/IconFont.h"
#include "widgets/QtAwesome.h"

class TestIconEngine : public QObject {
    Q_OBJECT
private slots:
    void textOfCircle() {
        QCOMPARE(IconEngine::text(0xF111), QString(QChar(0xF111)));
        QVERIFY(!IconEngine::getFontName().isEmpty());
    }

    void getFontLoads() {
        const QFont font = IconEngine::getFont(false);
        QVERIFY(!font.family().isEmpty());
        QCOMPARE(font.family(), IconEngine::getFontName());
    }

    // A reload asks the shared registration again: same font, no second
    // registration, and the same family as QtAwesome's.
    void reloadUsesSharedRegistration() {
        QtAwesome awesome;
        QVERIFY(awesome.initFontAwesome());
        const int id = IconFont::fontId();
        QVERIFY(id >= 0);
        QCOMPARE(IconEngine::text(fa::cog, true), QString(QChar(0xF013)));
        QCOMPARE(IconFont::fontId(), id);
        QCOMPARE(IconEngine::getFontName(), awesome.fontName());
        IconEngine::getFont(true);
        QCOMPARE(IconFont::fontId(), id);
    }

    void noGlyph() {
        QVERIFY(IconEngine::text(fa::noGlyph).isEmpty());
    }
};
HX_TEST(TestIconEngine)
#include "tst_iconengine.moc"
