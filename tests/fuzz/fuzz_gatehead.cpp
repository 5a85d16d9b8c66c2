// Feeds arbitrary bytes to the connection gate's reading of a request head,
// as a client of the gate could send them. A reading of its own below says
// what each head asks for (method, host, port, credentials), and the gate's
// reading must agree: the gate must never tunnel or forward to another host
// or port than the one the head names, take credentials the head does not
// carry, or forward a head whose lines could be read differently by the
// server (a carriage return or zero byte inside a line, a header line that
// is not a name and a colon).
#include "platform/GateHead.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gh = hxplatform::gatehead;

namespace {

// Names the broken rule on standard error, then aborts so that the fuzzer records a crash for the
// input. It never returns, so the code after a check can rely on what was checked.
[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "gate head finding: %s\n", what);
    std::abort();
}

// Carriage return counts as blank, so lines cut at the line feed alone lose the one before it when
// stripped. The set is spelled out so that neither the locale nor a negative char matters.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string strip(const std::string& s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && blank(s[a])) {
        ++a;
    }
    while (b > a && blank(s[b - 1])) {
        --b;
    }
    return s.substr(a, b - a);
}

// Changes ASCII letters only; bytes of 0x80 and above stay as they are, whatever the locale.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return s;
}

// Strict base64 (padding optional at the end only); false for anything else.
bool base64(const std::string& text, std::string& out) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string body = text;
    while (!body.empty() && body.back() == '=') {
        body.pop_back();
    }
    // At most two padding signs are taken. A remainder of one character carries only six bits, too
    // few for a byte, so no such text is valid.
    if (text.size() - body.size() > 2 || body.size() % 4 == 1) {
        return false;
    }
    uint32_t bits = 0;
    int count = 0;
    for (const char c : body) {
        const size_t v = alphabet.find(c);
        if (v == std::string::npos) {
            return false;
        }
        // Six bits enter per character and a byte leaves once eight are waiting: "YTpi" gives the
        // values 24, 19, 41 and 34, which come out as "a:b". Older bits shifted off the top of the
        // word have already been written, and bits left over at the end are dropped.
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xff));
        }
    }
    return true;
}

bool ascii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool digitsOnly(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A plain name: letters, digits, dashes and dots, starting with a letter.
bool plainName(const std::string& s) {
    // Expects a name already in lower case. Names with "xn--" or a leading digit are left out,
    // because such hosts can have more than one spelling and the caller demands an exact match.
    if (s.empty() || !(s[0] >= 'a' && s[0] <= 'z') || s.find("xn--") != std::string::npos) {
        return false;
    }
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) {
            return false;
        }
    }
    return s.find("..") == std::string::npos && s.back() != '.' && s.back() != '-';
}

// What the harness itself finds in a head, to be held against the gate's result. The method and
// target are filled only when line is true, the user and password only when credentials is true.
struct Reading {
    bool line = false; // a request line of three parts, HTTP/1.0 or 1.1
    std::string method;
    std::string target;
    bool credentials = false; // Basic credentials that decode strictly (else unknown)
    // Set when a Basic value is not strict base64 or decodes to bytes outside ASCII. Readers may
    // differ on those, so the caller then compares no credentials at all.
    bool credentialsUnknown = false;
    std::string user;
    std::string password;
};

Reading read(const std::string& head) {
    Reading r;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Lines are cut at the line feed alone, so a bare one also starts a new line. The last
        // piece is kept even when empty, which means lines[0] always exists.
        const size_t end = head.find('\n', start);
        lines.push_back(head.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const std::string first = strip(lines[0]);
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        // Each single space separates, so two in a row produce an empty part and the count is no
        // longer three.
        const size_t space = first.find(' ', from);
        parts.push_back(first.substr(from, space == std::string::npos ? std::string::npos : space - from));
        if (space == std::string::npos) {
            break;
        }
        from = space + 1;
    }
    r.line = parts.size() == 3 && (parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0");
    if (r.line) {
        r.method = parts[0];
        r.target = parts[1];
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string l = strip(lines[i]);
        const size_t colon = l.find(':');
        // The name is compared without regard to case or surrounding blanks. Only the first line
        // of this name counts: every path below leaves the loop.
        if (colon == std::string::npos || lower(strip(l.substr(0, colon))) != "proxy-authorization") {
            continue;
        }
        const std::string value = strip(l.substr(colon + 1));
        // The value is already stripped, so a bare "Basic" with nothing after it lacks the sixth
        // character and counts as no credentials.
        if (lower(value.substr(0, 6)) != "basic ") {
            break;
        }
        std::string pair;
        if (!base64(strip(value.substr(6)), pair)) {
            r.credentialsUnknown = true;
            break;
        }
        // The first colon divides the pair, so a password may contain colons: "a:b:c" is user "a"
        // with password "b:c".
        const size_t split = pair.find(':');
        if (split == std::string::npos) {
            break;
        }
        if (!ascii(pair)) {
            r.credentialsUnknown = true;
            break;
        }
        r.credentials = true;
        r.user = pair.substr(0, split);
        r.password = pair.substr(split + 1);
        break;
    }
    return r;
}

// host and port of a CONNECT target; false when it is not host:port.
bool authority(const std::string& target, std::string& host, long& port) {
    std::string portText;
    if (!target.empty() && target[0] == '[') {
        const size_t close = target.find(']');
        if (close == std::string::npos || close + 1 >= target.size() || target[close + 1] != ':') {
            return false;
        }
        // The brackets are dropped: for "[::1]:443" the closing one is at 4, so the host is the
        // three characters "::1" and the port text starts at 6.
        host = target.substr(1, close - 1);
        portText = target.substr(close + 2);
    } else {
        const size_t colon = target.rfind(':');
        if (colon == std::string::npos) {
            return false;
        }
        host = target.substr(0, colon);
        portText = target.substr(colon + 1);
        // With a second colon outside brackets it would be unclear where the host ends, so the
        // target is refused.
        if (host.find(':') != std::string::npos) {
            return false;
        }
    }
    // Five digits at most keep the conversion below from overflowing; the range check then removes
    // 0 and anything from 65536 to 99999.
    if (!digitsOnly(portText) || portText.size() > 5) {
        return false;
    }
    port = std::strtol(portText.c_str(), nullptr, 10);
    return !host.empty() && port >= 1 && port <= 65535;
}

bool hostIsSafe(const std::string& host) {
    for (const char c : host) {
        // Refuses blanks, control characters, non-ASCII bytes and the marks that delimit parts of
        // an address. A colon is allowed, since an IPv6 host arrives here without its brackets.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '/' || c == '@' || c == '\\' || c == '[' ||
            c == ']') {
            return false;
        }
    }
    return !host.empty();
}

std::string text(const QString& s) {
    return s.toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray received(reinterpret_cast<const char*>(data), int(size));
    const int end = gh::headEnd(received);
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const size_t oracleEnd = raw.find("\r\n\r\n");
    // Both searches must fail together or give the same offset. The two "not found" values differ,
    // -1 and npos, so they are compared as conditions first.
    if ((end < 0) != (oracleEnd == std::string::npos) || (end >= 0 && size_t(end) != oracleEnd)) {
        finding("the head ends elsewhere");
    }
    const QByteArray head = end >= 0 ? received.left(end) : received;
    // Built with an explicit length so that zero bytes stay in the text and the checks below can
    // see them.
    const std::string headText(head.constData(), size_t(head.size()));
    const gh::Request request = gh::parse(head);
    const Reading r = read(headText);

    // Credentials: as the head carries them.
    if (!r.credentialsUnknown) {
        // Checked before the status is looked at, so the credentials must be right even for a head
        // the gate refuses.
        if (request.hasCredentials != r.credentials) {
            finding("credentials read where there are none, or missed");
        }
        if (r.credentials && (text(request.user) != r.user || text(request.password) != r.password)) {
            finding("other credentials than the head's");
        }
    }

    // A bare carriage return or a zero byte inside a line is never served.
    bool clean = true;
    {
        size_t from = 0;
        for (;;) {
            const size_t nl = headText.find('\n', from);
            std::string l = headText.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
            // Only the one carriage return that belongs to the line ending is removed; any other
            // left in the line makes the head unclean.
            if (!l.empty() && l.back() == '\r') {
                l.pop_back();
            }
            if (l.find('\r') != std::string::npos || l.find('\0') != std::string::npos) {
                clean = false;
            }
            // After the request line: a name of letters, digits and marks, then a colon.
            if (from > 0) {
                const size_t colon = l.find(':');
                // An empty line inside the head has no colon and fails here too.
                if (colon == 0 || colon == std::string::npos) {
                    clean = false;
                } else {
                    for (size_t i = 0; i < colon; ++i) {
                        const char c = l[i];
                        // A blank is not among the marks, so "Host : x" and a continuation line
                        // starting with a space are unclean. The separate test for zero is needed
                        // because strchr also finds the string's terminator.
                        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              std::strchr("!#$%&'*+-.^_`|~", c) != nullptr) || c == '\0') {
                            clean = false;
                        }
                    }
                }
            }
            if (nl == std::string::npos) {
                break;
            }
            from = nl + 1;
        }
    }
    // A refusal ends the run without a finding, whatever the head was. The checks below therefore
    // bind only the heads the gate serves.
    if (request.status != 0) {
        return 0;
    }
    if (!clean) {
        finding("a head with a carriage return or zero byte inside a line, or a header without a name, was served");
    }
    if (!r.line) {
        finding("served without a request line of three parts and HTTP/1.x");
    }
    for (const char c : r.target) {
        if (c < 0x21 || c > 0x7e) {
            finding("served a target that is not printable ASCII");
        }
    }
    if (text(QString::fromLatin1(request.method)) != r.method || r.method.empty()) {
        finding("another method than the head's");
    }
    if (request.port == 0 || !hostIsSafe(text(request.host))) {
        finding("served with no port or an unsafe host");
    }
    if (r.method == "CONNECT") {
        std::string host;
        long port = 0;
        if (!request.tunnel || !authority(r.target, host, port) || !hostIsSafe(host)) {
            finding("a tunnel the head does not ask for");
        }
        // The host must match the target exactly, with no change of case allowed for.
        if (text(request.host) != host || long(request.port) != port) {
            finding("a tunnel to another host or port");
        }
        return 0;
    }
    if (request.tunnel) {
        finding("a tunnel for a request that is not CONNECT");
    }
    // An http address: scheme, then the authority up to the path.
    const std::string target = r.target;
    if (lower(target.substr(0, 7)) != "http://") {
        finding("served an address that is not http");
    }
    const std::string rest = target.substr(7);
    // The authority ends at the first slash, question mark or hash, or at the end of the target if
    // there is none.
    const std::string auth = rest.substr(0, rest.find_first_of("/?#"));
    if (auth.find('@') != std::string::npos) {
        finding("served an address with credentials in it");
    }
    std::string host = auth;
    long port = 80;
    const size_t close = auth.rfind(']');
    const size_t colon = auth.rfind(':');
    // A colon before the closing bracket belongs to an IPv6 address: in "[::1]" the last colon is
    // at 2 and the bracket at 4, so the port stays 80. An empty port, as in "host:", also leaves
    // 80.
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        host = auth.substr(0, colon);
        const std::string portText = auth.substr(colon + 1);
        if (!portText.empty()) {
            if (!digitsOnly(portText)) {
                finding("served an address whose port is not a number");
            }
            // More than six digits become 999999, which lies above every valid port and spares the
            // conversion an overflow.
            port = portText.size() > 6 ? 999999 : std::strtol(portText.c_str(), nullptr, 10);
        }
    }
    if (long(request.port) != port) {
        finding("forwarded to another port than the address's");
    }
    // Hosts that are not plain names are not compared here; for them only the earlier safety check
    // on the host applies.
    if (plainName(lower(host)) && text(request.host) != lower(host)) {
        finding("forwarded to another host than the address's");
    }
    // The forwarded head: one request line, the head's other lines less the
    // gate's, and the close, with no line that ends elsewhere.
    const QByteArray forward = gh::forwardHead(request);
    const std::string f(forward.constData(), size_t(forward.size()));
    if (f.compare(0, r.method.size() + 2, r.method + " /") != 0) {
        finding("the forwarded request line is not the method and a path");
    }
    const std::string closing = "\r\nConnection: close\r\n\r\n";
    const size_t blankLine = f.find("\r\n\r\n");
    // The first blank line must also be the last four bytes, so nothing can follow the head. If
    // there is none, npos + 4 wraps round to 3, and the length test refuses a text that short.
    // That test must also precede the compare, whose start offset would otherwise wrap.
    if (blankLine + 4 != f.size() || f.size() < closing.size() ||
        f.compare(f.size() - closing.size(), closing.size(), closing) != 0) {
        finding("the forwarded head does not end once, with the close");
    }
    for (size_t i = 0; i < f.size(); ++i) {
        // Checked in both directions: each carriage return needs a line feed after it, and each
        // line feed a carriage return before it.
        if ((f[i] == '\r' && (i + 1 >= f.size() || f[i + 1] != '\n')) || (f[i] == '\n' && (i == 0 || f[i - 1] != '\r')) ||
            f[i] == '\0') {
            finding("a line of the forwarded head ends other than with CRLF");
        }
    }
    // The leading line break ties the search to the start of a line, so the same words inside
    // another header's value are no finding.
    if (lower(f).find("\r\nproxy-authorization:") != std::string::npos) {
        finding("the gate's credentials forwarded");
    }
    return 0;
}
