#pragma once
// Drives modal boxes from tests: once a modal window of the wanted type is
// up, the given function runs on it (from the box's own event loop), so
// exec() never blocks a test.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace hxtest {

// The watch ends once it ran, after timeoutMs (counted in its 10 ms ticks),
// or when `owner` goes: a test that only guards against a box gives an
// owner of its own, so that its watch cannot take a later test's box.
template <class Box>
void whenModal(std::function<void(Box*)> action, int timeoutMs = 5000, QObject* owner = nullptr) {
    auto* timer = new QTimer(owner ? owner : qApp);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, elapsed, timeoutMs] {
        *elapsed += 10;
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            timer->deleteLater();
            timer->stop();
            action(box);
        } else if (*elapsed > timeoutMs) {
            timer->deleteLater();
            timer->stop();
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
    timer->start(10);
}

// The push button among the widget's descendants that reads text.
inline QPushButton* buttonWithText(QWidget* root, const QString& text) {
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

} // namespace hxtest
