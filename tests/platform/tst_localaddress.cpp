// The address rule for requests made for outside content: which addresses
// count as this computer's or its network's, and which listed entries let
// a host through.
#include "tests/common/HxTest.h"

#include "platform/LocalAddress.h"

// Each test runs once for every row of the function with the same name and _data at its end, and
// fetches the columns by name. The address rows come in pairs of a kind: a form that carries a
// local address and the same form carrying a public one, so that neither refusing nor accepting a
// whole form would pass.
class TestLocalAddress : public QObject {
    Q_OBJECT
private slots:
    void addressForms_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        // Loopback, unspecified, private, link-local.
        QTest::addRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::addRow("127.255.1.2") << "127.255.1.2" << true;
        QTest::addRow("0.0.0.0") << "0.0.0.0" << true;
        QTest::addRow("0.1.2.3") << "0.1.2.3" << true;
        QTest::addRow("10.1.2.3") << "10.1.2.3" << true;
        QTest::addRow("172.16.0.1") << "172.16.0.1" << true;
        // The last address of the private block, whose second number runs from 16 to 31. The row
        // with 172.32 further down is just past it.
        QTest::addRow("172.31.255.255") << "172.31.255.255" << true;
        QTest::addRow("192.168.0.1") << "192.168.0.1" << true;
        QTest::addRow("169.254.169.254") << "169.254.169.254" << true;
        // Carrier-grade NAT, its edges and just outside them.
        QTest::addRow("100.64.0.0") << "100.64.0.0" << true;
        // The block fixes the first ten bits, so the second number runs from 64 to 127; 63 and 128
        // below are outside.
        QTest::addRow("100.127.255.255") << "100.127.255.255" << true;
        QTest::addRow("100.63.255.255") << "100.63.255.255" << false;
        QTest::addRow("100.128.0.0") << "100.128.0.0" << false;
        // Multicast and broadcast.
        QTest::addRow("224.0.0.1") << "224.0.0.1" << true;
        QTest::addRow("239.255.255.250") << "239.255.255.250" << true;
        QTest::addRow("255.255.255.255") << "255.255.255.255" << true;
        QTest::addRow("ff02::1") << "ff02::1" << true;
        // Multicast is local whatever its scope: ff02 is the link, ff05 the site.
        QTest::addRow("ff05::c") << "ff05::c" << true;
        // IPv6 of this computer and its network.
        QTest::addRow("::1") << "::1" << true;
        QTest::addRow("::") << "::" << true;
        QTest::addRow("fe80::1") << "fe80::1" << true;
        QTest::addRow("fd12:3456::1") << "fd12:3456::1" << true;
        QTest::addRow("fec0::1") << "fec0::1" << true;
        // IPv4 carried in IPv6: mapped and compatible forms.
        QTest::addRow("::ffff:127.0.0.1") << "::ffff:127.0.0.1" << true;
        QTest::addRow("::ffff:10.0.0.1") << "::ffff:10.0.0.1" << true;
        QTest::addRow("::127.0.0.1") << "::127.0.0.1" << true;
        QTest::addRow("::192.168.1.1") << "::192.168.1.1" << true;
        // The same address as the dotted loopback row, written in hex: 7f is 127, 00 is 0, and the
        // last group gives 0 and 1.
        QTest::addRow("::7f00:1") << "::7f00:1" << true;
        QTest::addRow("::100.64.1.1") << "::100.64.1.1" << true;
        // The address inside decides, not the form that carries it.
        QTest::addRow("::ffff:8.8.8.8") << "::ffff:8.8.8.8" << false;
        QTest::addRow("::8.8.8.8") << "::8.8.8.8" << false;
        // Translated (SIIT): ::ffff:0:a.b.c.d.
        QTest::addRow("SIIT 127.0.0.1") << "::ffff:0:7f00:1" << true;
        QTest::addRow("SIIT 10.0.0.1") << "::ffff:0:10.0.0.1" << true;
        QTest::addRow("SIIT 8.8.8.8") << "::ffff:0:808:808" << false;
        // NAT64, the well-known prefix.
        QTest::addRow("NAT64 127.0.0.1") << "64:ff9b::7f00:1" << true;
        QTest::addRow("NAT64 192.168.1.1") << "64:ff9b::192.168.1.1" << true;
        QTest::addRow("NAT64 169.254.169.254") << "64:ff9b::a9fe:a9fe" << true;
        // 64 in hex is 100 and 40 is 64, so this falls in the carrier-grade block.
        QTest::addRow("NAT64 100.64.0.1") << "64:ff9b::6440:1" << true;
        QTest::addRow("NAT64 8.8.8.8") << "64:ff9b::808:808" << false;
        QTest::addRow("NAT64 93.184.216.34") << "64:ff9b::5db8:d822" << false;
        // NAT64 of local use: the IPv4 address where a translator's prefix
        // of 96, 64, 56 or 48 bits puts it.
        QTest::addRow("local NAT64/96 127.0.0.1") << "64:ff9b:1::7f00:1" << true;
        // The last 32 bits, 0a 00 00 01, are the address; the groups 2, 3 and 4 before them belong
        // to the prefix and must not hide it.
        QTest::addRow("local NAT64/96 in a subnet") << "64:ff9b:1:2:3:4:a00:1" << true;
        // After a 64-bit prefix comes one zero byte, then the address: the groups 00c0, a800 and
        // 0100 give 192, 168, 0 and 1.
        QTest::addRow("local NAT64/64 192.168.0.1") << "64:ff9b:1:0:c0:a800:100:0" << true;
        // Here the first byte, ac or 172, stands before the zero byte and the other three, 10, 00
        // and 01 in hex, after it.
        QTest::addRow("local NAT64/56 172.16.0.1") << "64:ff9b:1:ac:10:1::" << true;
        // Two bytes, 0a and 00, stand before the zero byte and two, 00 and 01, after it.
        QTest::addRow("local NAT64/48 10.0.0.1") << "64:ff9b:1:a00:0:100::" << true;
        // Read as if the prefix had 64 bits, this gives 0, 0, 0 and 8, which as an address of its
        // own would be local. A reading at the wrong place must therefore not decide the answer.
        QTest::addRow("local NAT64/96 8.8.8.8") << "64:ff9b:1::808:808" << false;
        QTest::addRow("local NAT64/64 8.8.8.8") << "64:ff9b:1:0:8:808:800:0" << false;
        // 6to4: 2002:a.b.c.d::/48.
        QTest::addRow("6to4 127.0.0.1") << "2002:7f00:1::" << true;
        // The address follows 2002 directly: c0 a8 is 192 and 168, and 0101 is 1 and 1.
        QTest::addRow("6to4 192.168.1.1") << "2002:c0a8:101::1" << true;
        QTest::addRow("6to4 10.1.2.3") << "2002:a01:203:1::5" << true;
        QTest::addRow("6to4 8.8.8.8") << "2002:808:808::1" << false;
        // Teredo: the client's address, its bits inverted, in the last 32
        // bits (the server 65.54.227.120 before it).
        QTest::addRow("Teredo 127.0.0.1") << "2001:0:4136:e378:8000:63bf:80ff:fffe" << true;
        // Inverting f5 ff ff fe gives 0a 00 00 01, a private address. Read without inverting, it
        // would begin with 245.
        QTest::addRow("Teredo 10.0.0.1") << "2001:0:4136:e378:8000:63bf:f5ff:fffe" << true;
        QTest::addRow("Teredo 192.168.1.1") << "2001:0:4136:e378:8000:63bf:3f57:fefe" << true;
        QTest::addRow("Teredo 169.254.169.254") << "2001:0:4136:e378:8000:63bf:5601:5601" << true;
        QTest::addRow("Teredo 8.8.8.8") << "2001:0:4136:e378:8000:63bf:f7f7:f7f7" << false;
        // Near misses that carry no IPv4 address.
        QTest::addRow("not Teredo: 2001:db8::/32") << "2001:db8::80ff:fffe" << false;
        // The end looks like loopback, but the third group is 2 and not 1, so the prefix is not
        // the one for local use.
        QTest::addRow("not NAT64: 64:ff9b:2::/48") << "64:ff9b:2::7f00:1" << false;
        QTest::addRow("not 6to4: 2003::/16") << "2003:7f00:1::" << false;
        // The web.
        QTest::addRow("8.8.8.8") << "8.8.8.8" << false;
        QTest::addRow("93.184.216.34") << "93.184.216.34" << false;
        QTest::addRow("172.32.0.1") << "172.32.0.1" << false;
        QTest::addRow("2606:4700::1111") << "2606:4700::1111" << false;
        QTest::addRow("2a00:1450::1") << "2a00:1450::1" << false;
    }
    void addressForms() {
        QFETCH(QString, address);
        QFETCH(bool, local);
        const QHostAddress parsed(address);
        // A mistyped row would parse to null, and null counts as local, so a row expecting true
        // would pass without testing its address.
        QVERIFY(!parsed.isNull());
        QCOMPARE(hxplatform::isLocalAddress(parsed), local);
    }

    // What could not be parsed gets the cautious answer, the same as an address of this computer.
    void nullIsLocal() { QVERIFY(hxplatform::isLocalAddress(QHostAddress())); }

    void webAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::addRow("http") << "http://example.com/a" << true;
        QTest::addRow("https") << "https://example.com" << true;
        QTest::addRow("upper-case scheme") << "HTTPS://example.com/" << true;
        // The right scheme is not enough: without slashes the rest is a path and the host is
        // empty.
        QTest::addRow("no host") << "http:relative" << false;
        QTest::addRow("file") << "file:///etc/passwd" << false;
        QTest::addRow("ftp") << "ftp://example.com/" << false;
        QTest::addRow("data") << "data:text/plain,x" << false;
        QTest::addRow("empty") << "" << false;
    }
    void webAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(hxplatform::isWebUrl(QUrl(url)), web);
    }

    void listedHosts_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("listed");
        // An entry without a port covers every port of its host; one with a port covers only that
        // port.
        QTest::addRow("host, any port") << "http://nas.local:8080/x" << "nas.local" << true;
        QTest::addRow("host:port, same port") << "http://127.0.0.1:8080/" << "127.0.0.1:8080" << true;
        QTest::addRow("host:port, other port") << "http://127.0.0.1:8081/" << "127.0.0.1:8080" << false;
        // The address names no port, so the one its scheme implies, 80 here and 443 for https, is
        // compared with the entry.
        QTest::addRow("default http port") << "http://box/" << "box:80" << true;
        QTest::addRow("default https port") << "https://box/" << "box:443" << true;
        QTest::addRow("https is not port 80") << "https://box/" << "box:80" << false;
        QTest::addRow("case") << "http://NAS.Local/" << "nas.LOCAL" << true;
        QTest::addRow("scheme and path ignored") << "http://box:81/a" << "https://box:81/path" << true;
        // The brackets show where the address ends and the port begins. Without them, as in the
        // bare row below, the whole entry is the host and any port matches.
        QTest::addRow("bracketed v6 with port") << "http://[fd00::1]:80/" << "[fd00::1]:80" << true;
        QTest::addRow("bracketed v6, other port") << "http://[fd00::1]:81/" << "[fd00::1]:80" << false;
        QTest::addRow("bare v6") << "http://[fd00::1]:81/" << "fd00::1" << true;
        // Commas, spaces and semicolons all separate entries; the match is the middle one, b:2.
        QTest::addRow("several, separated") << "http://b:2/" << "a:1, b:2;c" << true;
        QTest::addRow("another host") << "http://other/" << "box" << false;
        QTest::addRow("no entries") << "http://box/" << "" << false;
    }
    void listedHosts() {
        QFETCH(QString, url);
        QFETCH(QString, entries);
        QFETCH(bool, listed);
        QCOMPARE(hxplatform::isListedHost(QUrl(url), hxplatform::hostEntries(entries)), listed);
    }

    // The entry made for an address lists that address and no other port.
    void entryOfAnAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("entry");
        QTest::addRow("port given") << "http://127.0.0.1:8080/x" << "127.0.0.1:8080";
        // The host comes out in lower case and the port is always written, even when the address
        // leaves it to the scheme.
        QTest::addRow("http default") << "http://Box/x" << "box:80";
        QTest::addRow("https default") << "https://box" << "box:443";
        QTest::addRow("IPv6") << "http://[::1]:81/" << "[::1]:81";
        // Without a host there is nothing to list, and the entry is empty.
        QTest::addRow("no host") << "file:///tmp/x" << "";
    }
    void entryOfAnAddress() {
        QFETCH(QString, url);
        QFETCH(QString, entry);
        QCOMPARE(hxplatform::hostEntry(QUrl(url)), entry);
        if (!entry.isEmpty()) {
            // The entry is fed back to the matching, so the two functions have to agree on how a
            // host and port are written, brackets included.
            QVERIFY(hxplatform::isListedHost(QUrl(url), {entry}));
            QUrl other(url);
            // No row uses port 9, so this differs from the listed address in its port alone.
            other.setPort(9);
            QVERIFY(!hxplatform::isListedHost(other, {entry}));
        }
    }
};

HX_TEST(TestLocalAddress)
#include "tst_localaddress.moc"
