#pragma once
// Records the addresses the program asks the desktop to open, instead of
// opening them, while it lives. Tests that use it link hx_platform.

#include "platform/DesktopServices.h"

#include <QList>
#include <QUrl>

namespace hxtest {

class UrlOpenRecorder {
public:
    UrlOpenRecorder() {
        m_previous = hxplatform::setUrlOpener([this](const QUrl& url) {
            m_urls << url;
            return true;
        });
    }
    ~UrlOpenRecorder() { hxplatform::setUrlOpener(std::move(m_previous)); }
    UrlOpenRecorder(const UrlOpenRecorder&) = delete;
    UrlOpenRecorder& operator=(const UrlOpenRecorder&) = delete;

    const QList<QUrl>& urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

private:
    hxplatform::UrlOpener m_previous;
    QList<QUrl> m_urls;
};

} // namespace hxtest
