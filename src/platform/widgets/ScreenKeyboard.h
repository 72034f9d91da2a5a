#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

// The keyboard of one working screen as operators with a reader use it, at the speed the keys
// come, typed ahead of what the screen shows.
//
// A reader that types sends each read as a burst of keys: its prefix, the read, an end character
// and often Enter. Such a frame is taken wherever the focus is on the screen (or on a message
// over it), kept whole from the focused box, and handed to the screen; the Enter right after
// it goes with it.
//
// Keys that arrive while one of the screen's actions runs (a question open, a save under way)
// are held and given, in the order they came, to what takes them next: the buttons of a
// question the action opens, or, once the action ended, the box that has the focus then. A
// frame is given to the screen only when no action runs and no message is open.
class ScreenKeyboard : public QObject {
public:
    explicit ScreenKeyboard(QWidget* screen);
    ~ScreenKeyboard() override;

    // Frames begin with `prefix` and end with `end`, at `length` characters or with Enter.
    void setReader(const QString& prefix, QChar end, int length,
                   std::function<void(const QString& frame)> onFrame);
    // The screen was shown while `depth` guarded actions ran: above it, the screen is busy.
    void setBaseDepth(int depth) { m_baseDepth = depth; }
    // A key event on its way to `receiver`, the focused widget; true when it was taken here.
    bool filter(QWidget* receiver, QKeyEvent* key);
    // Runs `action` for the screen in its turn: now when nothing is held and the screen is free,
    // else after what came before it (a frame read by a device that is not a keyboard).
    void inTurn(std::function<void()> action);
    // Whether keys are held, waiting for the screen or a question.
    bool holding() const { return !m_held.empty(); }

private:
    struct Item {
        std::unique_ptr<QKeyEvent> key; // a key, or
        std::function<void()> action;   // what a whole frame does
    };
    bool busy() const;
    QWidget* questionOver() const;
    void hold(Item item);
    void deliver();
    void scheduleDelivery();
    void offerRestMeanwhile();
    void endFrame(bool swallowEnter);

    QWidget* m_screen;
    int m_baseDepth = 0;
    QString m_prefix;
    QChar m_end;
    int m_length = 0;
    std::function<void(const QString&)> m_onFrame;
    // The frame being read, while a reader's burst comes.
    bool m_inFrame = false;
    QString m_frame;
    QTimer m_frameLimit;
    bool m_enterEndsFrame = false;
    std::deque<Item> m_held;
    bool m_scheduled = false;
    const QKeyEvent* m_replaying = nullptr;
};
