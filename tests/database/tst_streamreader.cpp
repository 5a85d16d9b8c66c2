// The reader's read-ahead: the values it takes from its block are those
// QDataStream reads from the same bytes, across the block's edges and past
// them; a length the file cannot hold or a file cut short fails the reader;
// ending the read-ahead or asking for the stream leaves the device at the
// first byte not taken.
#include "tests/common/HxTest.h"

#include "database/HxStreamReader.h"

#include <QBuffer>

namespace {

// One value of each form the read-ahead takes, then a marker after them.
struct Values {
    qint8 small = -5;
    bool flag = true;
    qint32 number = -123456;
    quint32 count = 0xfedcba98u;
    qint64 id = -0x123456789abcLL;
    double real = -1.0 / 3.0;
    QString text;
    QString nullText;
    QString emptyText = QString(QLatin1String(""));
    QByteArray rawBytes = QByteArrayLiteral("\x01\x02\x03");
};

QByteArray written(const QByteArray& padding, const Values& v, int repeats) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out.writeRawData(padding.constData(), padding.size());
    for (int i = 0; i < repeats; ++i) {
        out << v.small << v.flag << v.number << v.count << v.id << v.real << v.text << v.nullText << v.emptyText;
        out.writeRawData(v.rawBytes.constData(), v.rawBytes.size());
    }
    out << qint32(0x4d41524b); // "MARK"
    return bytes;
}

// Bytes read as a file is: from a device of known size, through a
// version-12 stream.
struct Source {
    explicit Source(const QByteArray& data) : bytes(data), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
        stream.setVersion(12);
    }
    QByteArray bytes;
    QBuffer buffer;
    QDataStream stream;
};

bool readsBack(HxStreamReader& in, const Values& v) {
    return in.int8() == v.small && in.boolean() == v.flag && in.int32() == v.number && in.uint32() == v.count &&
           in.int64() == v.id && in.float64() == v.real && in.string() == v.text && in.string().isNull() &&
           [&] {
               const QString empty = in.string();
               return empty.isEmpty() && !empty.isNull();
           }() &&
           in.raw(v.rawBytes.size()) == v.rawBytes && in.ok();
}

} // namespace

class TestStreamReader : public QObject {
    Q_OBJECT
private slots:
    // Short and long texts, with the values placed so that some straddle the
    // block's edge, and a text longer than a block.
    void readAheadReadsWhatTheStreamReads_data() {
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("repeats");
        QTest::addRow("short values, many blocks") << 0 << 7 << 5000;
        QTest::addRow("every offset over a block's edge") << 3 << 11 << 4000;
        QTest::addRow("text of a block's size") << 1 << 32 * 1024 << 3;
        QTest::addRow("texts longer than a block") << 5 << 100000 << 3;
    }
    void readAheadReadsWhatTheStreamReads() {
        QFETCH(int, padding);
        QFETCH(int, textLength);
        QFETCH(int, repeats);
        Values v;
        v.text = QStringLiteral("Zürich \u4e2d\u6587 ").repeated(textLength / 10 + 1).left(textLength);
        Source source(written(QByteArray(padding, 'p'), v, repeats));
        QDataStream& stream = source.stream;
        {
            HxStreamReader in(stream);
            QCOMPARE(in.raw(padding), QByteArray(padding, 'p'));
            const HxStreamReader::ReadAhead ahead(in);
            for (int i = 0; i < repeats; ++i) {
                QVERIFY2(readsBack(in, v), qPrintable(QString::number(i)));
            }
            QCOMPARE(in.left(), qint64(4));
            QVERIFY(!in.atEnd());
        }
        // The reader's end gave back what it had read ahead.
        qint32 mark = 0;
        stream >> mark;
        QCOMPARE(mark, qint32(0x4d41524b));
        QCOMPARE(stream.status(), QDataStream::Ok);
    }

    // The stream asked for in the middle of a read-ahead is where the reader
    // stopped; the reader reads on from there without reading ahead.
    void streamAskedForIsWhereTheReaderStopped() {
        Values v;
        v.text = QStringLiteral("title");
        Source source(written(QByteArray(), v, 100));
        HxStreamReader in(source.stream);
        const HxStreamReader::ReadAhead ahead(in);
        QVERIFY(readsBack(in, v));
        qint8 small = 0;
        in.stream() >> small;
        QCOMPARE(small, v.small);
        QCOMPARE(in.boolean(), v.flag);
        in.beginReadAhead();
        QCOMPARE(in.int32(), v.number);
        in.stream() >> v.count;
        QCOMPARE(v.count, 0xfedcba98u);
        QVERIFY(in.ok());
    }

    // A text longer than the bytes left, an odd byte count and a file cut in
    // the middle of a value fail the reader, which then hands out zeros.
    void damagedValuesFailTheReader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray longText;
        {
            QDataStream out(&longText, QIODevice::WriteOnly);
            out << quint32(1000) << qint32(1) << qint32(2);
        }
        QByteArray oddText;
        {
            QDataStream out(&oddText, QIODevice::WriteOnly);
            out << quint32(3) << qint32(1) << qint32(2);
        }
        QTest::addRow("text longer than the file") << longText;
        QTest::addRow("odd byte count") << oddText;
        QTest::addRow("cut inside the length") << QByteArray("\x00\x00", 2);
        QTest::addRow("cut inside the text") << QByteArray("\x00\x00\x00\x08\x00\x41\x00", 7);
    }
    void damagedValuesFailTheReader() {
        QFETCH(QByteArray, bytes);
        Source source(bytes);
        HxStreamReader in(source.stream);
        const HxStreamReader::ReadAhead ahead(in);
        QVERIFY(in.string().isNull());
        QVERIFY(!in.ok());
        QCOMPARE(in.int32(), 0);
        QCOMPARE(in.int64(), qint64(0));
    }
};
HX_TEST(TestStreamReader)
#include "tst_streamreader.moc"
