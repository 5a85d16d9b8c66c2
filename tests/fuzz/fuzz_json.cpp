// Feeds arbitrary text to the cloud client's JSON reader, which reads every
// reply of the cloud service. The reader must take exactly the texts that
// are JSON objects or arrays nested no deeper than its limit, as judged by
// the independent check below, and refuse everything else (never a crash, a
// hang or a deep recursion). What it accepts must be written back as JSON
// that reads back to the same entries and the same text.
#include "sync/QDropboxJson.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The judge: RFC 8259 over the UTF-8 bytes, with an explicit stack of open
// containers instead of recursion, written apart from the reader.
struct Verdict {
    bool json = false;
    char outer = 0; // '{', '[' or 0 for a scalar
    size_t depth = 0; // the deepest nesting of containers
};

class Judge {
public:
    explicit Judge(const std::string& bytes) : b(bytes) {}

    Verdict run() {
        Verdict verdict;
        enum State { Value, ValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd } state = Value;
        std::vector<char> open;
        for (;;) {
            blanks();
            if (state == CommaOrEnd && open.empty()) {
                verdict.json = at == b.size();
                return verdict;
            }
            if (at >= b.size()) {
                return verdict;
            }
            const char c = b[at];
            switch (state) {
            case ValueOrEnd:
                if (c == ']') {
                    ++at;
                    open.pop_back();
                    state = CommaOrEnd;
                    continue;
                }
                [[fallthrough]];
            case Value:
                if (c == '{' || c == '[') {
                    if (open.empty()) {
                        verdict.outer = c; // only the outermost value is met with nothing open
                    }
                    open.push_back(c);
                    verdict.depth = std::max(verdict.depth, open.size());
                    ++at;
                    state = c == '{' ? KeyOrEnd : ValueOrEnd;
                    continue;
                }
                if (!scalar()) {
                    return verdict;
                }
                state = CommaOrEnd;
                continue;
            case KeyOrEnd:
                if (c == '}') {
                    ++at;
                    open.pop_back();
                    state = CommaOrEnd;
                    continue;
                }
                [[fallthrough]];
            case Key:
                if (c != '"' || !string()) {
                    return verdict;
                }
                state = Colon;
                continue;
            case Colon:
                if (c != ':') {
                    return verdict;
                }
                ++at;
                state = Value;
                continue;
            case CommaOrEnd:
                if (c == ',') {
                    ++at;
                    state = open.back() == '{' ? Key : Value;
                } else if ((c == '}' && open.back() == '{') || (c == ']' && open.back() == '[')) {
                    ++at;
                    open.pop_back();
                } else {
                    return verdict;
                }
                continue;
            }
        }
    }

private:
    void blanks() {
        while (at < b.size() && (b[at] == ' ' || b[at] == '\t' || b[at] == '\n' || b[at] == '\r')) {
            ++at;
        }
    }

    bool scalar() {
        const char c = b[at];
        if (c == '"') {
            return string();
        }
        for (const char* word : {"true", "false", "null"}) {
            if (b.compare(at, std::strlen(word), word) == 0) {
                at += std::strlen(word);
                return true;
            }
        }
        return number();
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number() {
        size_t i = at;
        if (i < b.size() && b[i] == '-') {
            ++i;
        }
        if (i < b.size() && b[i] == '0') {
            ++i;
        } else if (i < b.size() && b[i] >= '1' && b[i] <= '9') {
            while (i < b.size() && digit(b[i])) {
                ++i;
            }
        } else {
            return false;
        }
        if (i < b.size() && b[i] == '.') {
            if (++i >= b.size() || !digit(b[i])) {
                return false;
            }
            while (i < b.size() && digit(b[i])) {
                ++i;
            }
        }
        if (i < b.size() && (b[i] == 'e' || b[i] == 'E')) {
            ++i;
            if (i < b.size() && (b[i] == '+' || b[i] == '-')) {
                ++i;
            }
            if (i >= b.size() || !digit(b[i])) {
                return false;
            }
            while (i < b.size() && digit(b[i])) {
                ++i;
            }
        }
        at = i;
        return true;
    }

    // A string literal: escapes JSON has, no control characters, and
    // well-formed UTF-8 (no overlong forms, no surrogates, nothing past
    // U+10FFFF).
    bool string() {
        ++at;
        while (at < b.size()) {
            const auto c = static_cast<unsigned char>(b[at]);
            if (c == '"') {
                ++at;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (++at >= b.size()) {
                    return false;
                }
                const char e = b[at];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k) {
                        if (at + k >= b.size() || !std::isxdigit(static_cast<unsigned char>(b[at + k]))) {
                            return false;
                        }
                    }
                    at += 5;
                } else if (std::strchr("\"\\/bfnrt", e) && e != 0) {
                    ++at;
                } else {
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                ++at;
                continue;
            }
            if (!utf8()) {
                return false;
            }
        }
        return false;
    }

    bool utf8() {
        const auto c = static_cast<unsigned char>(b[at]);
        int more = 0;
        uint32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (at + k >= b.size() || (static_cast<unsigned char>(b[at + k]) & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (static_cast<unsigned char>(b[at + k]) & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        at += size_t(more) + 1;
        return true;
    }

    const std::string& b;
    size_t at = 0;
};

Verdict judge(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string bytes(utf8.constData(), size_t(utf8.size()));
    return Judge(bytes).run();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const Verdict verdict = judge(text);
    const bool readable = verdict.json && verdict.outer != 0 && verdict.depth <= size_t(QDropboxJson::maxDepth);
    QDropboxJson json(text);
    if (json.isValid() != readable) {
        std::abort(); // took a text that is not JSON, or refused one that is
    }
    if (!json.isValid()) {
        return 0;
    }
    const QString written = json.strContent();
    if (!judge(written).json) {
        std::abort(); // wrote a text that is not JSON
    }
    QDropboxJson again(written);
    if (!again.isValid() || again.compare(json) != 0 || again.strContent() != written) {
        std::abort(); // what it wrote does not read back the same
    }
    return 0;
}
