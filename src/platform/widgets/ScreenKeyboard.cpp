#include "platform/widgets/ScreenKeyboard.h"

#include "platform/widgets/Guarded.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isEnter(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A reader types a whole frame in a few milliseconds; a frame still unfinished after this long
// was not a reader's, or lost its end, and ends as it is.
constexpr int FrameLimitMs = 1000;
// How often held keys are offered to what should take them.
constexpr int DeliveryMs = 5;

} // namespace

ScreenKeyboard::ScreenKeyboard(QWidget* screen) : QObject(screen), m_screen(screen) {
    m_frameLimit.setSingleShot(true);
    m_frameLimit.setInterval(FrameLimitMs);
    connect(&m_frameLimit, &QTimer::timeout, this, [this] { endFrame(false); });
}

ScreenKeyboard::~ScreenKeyboard() = default;

void ScreenKeyboard::setReader(const QString& prefix, QChar end, int length,
                               std::function<void(const QString&)> onFrame) {
    m_prefix = prefix;
    m_end = end;
    m_length = length;
    m_onFrame = std::move(onFrame);
}

bool ScreenKeyboard::busy() const {
    return guardedDepth() > m_baseDepth;
}

QWidget* ScreenKeyboard::questionOver() const {
    if (!m_screen->isVisible())
        return nullptr;
    // The screen is modal: another modal window shown meanwhile was opened over it. Messages
    // are shown without blocking (see Dialogs) and belong to the window they were opened over.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_screen)
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == m_screen || !w->isVisible() || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
            continue;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == m_screen)
                return w;
    }
    return nullptr;
}

bool ScreenKeyboard::filter(QWidget* receiver, QKeyEvent* key) {
    if (key == m_replaying)
        return false;
    const bool onScreen = receiver->window() == m_screen;
    if (!onScreen && !(questionOver() && receiver->window() == questionOver()))
        return false;
    const bool press = key->type() == QEvent::KeyPress;
    if (m_onFrame && press) {
        if (m_inFrame) {
            if (isEnter(key)) {
                endFrame(false);
                return true;
            }
            m_frame += key->text();
            m_frameLimit.start();
            if (key->text() == QString(m_end) || m_frame.size() >= m_length)
                endFrame(true);
            return true;
        }
        if (m_enterEndsFrame) {
            m_enterEndsFrame = false;
            if (isEnter(key))
                return true;
        }
        if (!m_prefix.isEmpty() && key->text() == m_prefix.left(1)) {
            m_inFrame = true;
            m_frame = key->text();
            m_frameLimit.start();
            return true;
        }
    }
    if (m_inFrame)
        return true; // the releases of a frame's keys
    if (!m_held.empty() || (busy() && onScreen)) {
        hold({std::unique_ptr<QKeyEvent>(key->clone()), {}});
        return true;
    }
    return false;
}

void ScreenKeyboard::endFrame(bool swallowEnter) {
    m_frameLimit.stop();
    if (!m_inFrame)
        return;
    m_inFrame = false;
    m_enterEndsFrame = swallowEnter;
    const QString frame = m_frame;
    m_frame.clear();
    inTurn([this, frame] { m_onFrame(frame); });
}

void ScreenKeyboard::inTurn(std::function<void()> action) {
    if (m_held.empty() && !busy() && !questionOver())
        guarded(action);
    else
        hold({nullptr, std::move(action)});
}

void ScreenKeyboard::hold(Item item) {
    m_held.push_back(std::move(item));
    scheduleDelivery();
}

void ScreenKeyboard::scheduleDelivery() {
    // A timer of its own each time: a question opened by a key being delivered runs its own
    // loop, where the next keys must still be offered, and a timer never fires again while its
    // own slot runs.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(DeliveryMs, this, [this] {
        m_scheduled = false;
        deliver();
    });
}

void ScreenKeyboard::offerRestMeanwhile() {
    // What is delivered now may open a question, whose loop must be offered the keys after it.
    if (!m_held.empty())
        scheduleDelivery();
}

void ScreenKeyboard::deliver() {
    while (!m_held.empty()) {
        QWidget* question = questionOver();
        const bool free = !busy() && !question;
        Item& next = m_held.front();
        // A frame goes to the screen, a key to the screen or to a question the screen asks.
        if (!next.key) {
            if (!free)
                return scheduleDelivery();
            const std::function<void()> action = std::move(next.action);
            m_held.pop_front();
            offerRestMeanwhile();
            guarded(action);
            continue;
        }
        if (!free && !question)
            return scheduleDelivery();
        const std::unique_ptr<QKeyEvent> key = std::move(next.key);
        m_held.pop_front();
        offerRestMeanwhile();
        // The focused widget; while the window system has not yet made the window it is in
        // active again (a message just closed), the one that window will focus.
        QWidget* window = question ? question : m_screen;
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window->focusWidget() ? window->focusWidget() : window;
        const QKeyEvent* outer = m_replaying;
        m_replaying = key.get();
        QCoreApplication::sendEvent(target, key.get());
        m_replaying = outer;
    }
}
